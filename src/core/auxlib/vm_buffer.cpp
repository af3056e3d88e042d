// The string builder: bytes collect in the caller's 1024-byte area; a full
// area becomes a string piece on the stack. Pieces are merged so that few
// remain, ordered by decreasing length, which keeps building a long string
// linear in its length.
#include <algorithm>
#include <cstring>

#include "core/auxlib/auxlib.h"

namespace {

constexpr int PIECE_LIMIT = 10;

size_t used(const VmBuffer* b) { return static_cast<size_t>(b->next - b->area); }
size_t free_bytes(const VmBuffer* b) { return VM_BUFFER_SIZE - used(b); }

// Pushes the area's bytes as a new piece; 0 when it was empty.
int flush_area(VmBuffer* b) {
  size_t n = used(b);
  if (n == 0) return 0;
  vm_push_lstring(b->state, b->area, n);
  b->next = b->area;
  b->pieces++;
  return 1;
}

// Concatenates the top piece with those below it while that keeps the pieces
// ordered by decreasing length, or while too many pieces remain.
void merge_pieces(VmBuffer* b) {
  if (b->pieces <= 1) return;
  VmState* s = b->state;
  int take = 1;
  size_t top_length = vm_strlen(s, -1);
  do {
    size_t l = vm_strlen(s, -(take + 1));
    if (b->pieces - take + 1 >= PIECE_LIMIT || top_length > l) {
      top_length += l;
      take++;
    } else {
      break;
    }
  } while (take < b->pieces);
  vm_concat(s, take);
  b->pieces = b->pieces - take + 1;
}

}  // namespace

void vm_buffer_init(VmState* s, VmBuffer* b) {
  b->state = s;
  b->next = b->area;
  b->pieces = 0;
}

char* vm_buffer_prepare(VmBuffer* b) {
  if (flush_area(b)) merge_pieces(b);
  return b->area;
}

void vm_buffer_add_size(VmBuffer* b, size_t n) { b->next += std::min(n, free_bytes(b)); }

void vm_buffer_add_bytes(VmBuffer* b, const char* bytes, size_t length) {
  while (length > 0) {
    if (free_bytes(b) == 0) vm_buffer_prepare(b);
    size_t n = std::min(length, free_bytes(b));
    std::memcpy(b->next, bytes, n);
    b->next += n;
    bytes += n;
    length -= n;
  }
}

void vm_buffer_add_string(VmBuffer* b, const char* text) {
  vm_buffer_add_bytes(b, text, std::strlen(text));
}

void vm_buffer_add_value(VmBuffer* b) {
  VmState* s = b->state;
  size_t length = vm_strlen(s, -1);
  if (length <= free_bytes(b)) {
    const char* text = vm_to_string(s, -1);
    if (length) std::memcpy(b->next, text, length);
    b->next += length;
    vm_set_top(s, -2);
  } else {
    if (flush_area(b)) vm_insert(s, -2);  // the area's piece goes below the value
    b->pieces++;
    merge_pieces(b);
  }
}

void vm_buffer_push_result(VmBuffer* b) {
  flush_area(b);
  vm_concat(b->state, b->pieces);
  b->pieces = 1;
}
