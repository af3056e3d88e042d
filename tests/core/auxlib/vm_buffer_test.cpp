// The string builder: results equal the plain concatenation, and the pieces
// it keeps on the stack stay few however much is added.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/auxlib/auxlib.h"
#include "core/auxlib/vm_test_util.h"

namespace {

class VmBufferTest : public vmtest::VmTest {};

std::string top_string(VmState* s) {
  size_t n = vm_strlen(s, -1);
  return std::string(vm_to_string(s, -1), n);
}

TEST_F(VmBufferTest, MixedAdditionsGiveTheConcatenation) {
  VmBuffer b;
  vm_buffer_init(vm, &b);
  std::string expected;
  int max_height = 0;
  for (int i = 0; i < 400; ++i) {
    std::string piece(static_cast<size_t>(i * 7 % 1500), static_cast<char>('a' + i % 26));
    switch (i % 3) {
      case 0: vm_buffer_add_bytes(&b, piece.data(), piece.size()); break;
      case 1:
        vm_push_lstring(vm, piece.data(), piece.size());
        vm_buffer_add_value(&b);
        break;
      case 2: {
        // Written straight into the prepared area.
        char* area = vm_buffer_prepare(&b);
        size_t n = piece.size() < VM_BUFFER_SIZE ? piece.size() : VM_BUFFER_SIZE;
        piece.resize(n);
        memcpy(area, piece.data(), n);
        vm_buffer_add_size(&b, n);
        break;
      }
    }
    expected += piece;
    max_height = std::max(max_height, vm_get_top(vm));
  }
  vm_buffer_add_string(&b, "end\0ignored");
  expected += "end";
  vm_buffer_push_result(&b);
  EXPECT_EQ(vm_get_top(vm), 1);
  EXPECT_EQ(top_string(vm), expected);
  // Pieces are merged: far fewer than the 400 additions stay on the stack.
  EXPECT_LE(max_height, 24);
}

TEST_F(VmBufferTest, EmptyBufferGivesEmptyString) {
  VmBuffer b;
  vm_buffer_init(vm, &b);
  vm_buffer_push_result(&b);
  ASSERT_EQ(vm_get_top(vm), 1);
  EXPECT_EQ(top_string(vm), "");
}

TEST_F(VmBufferTest, NumbersAddedAsValuesBecomeText) {
  VmBuffer b;
  vm_buffer_init(vm, &b);
  vm_push_number(vm, 2.5);
  vm_buffer_add_value(&b);
  vm_buffer_add_bytes(&b, "x", 1);
  vm_buffer_push_result(&b);
  EXPECT_EQ(top_string(vm), "2.5x");
}

}  // namespace
