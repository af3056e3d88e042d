// The list quicksort on a real machine: orders of every size, a comparison
// function, and an order function that contradicts itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/vm/vm.h"
#include "stdlib/sort.h"

namespace {

// Sorts number lists inside a real machine and compares them with std::sort. The native functions
// receive only the machine state, so input, comparison kind, result and error code travel through
// these globals: a test sets g_in and g_cmp_kind, calls run_sort, then reads g_out and g_code.
std::vector<double> g_in, g_out;
int g_cmp_kind = 0;  // 0 less-than, 1 greater-than function, 2 always 1
ErrorCode g_code = ERR_NONE;

int greater(VmState* s)
{
  // Kind 2 answers 1 whichever way round the two items come, so each claims to precede the other.
  vm_push_number(s, g_cmp_kind == 2 ? 1 : vm_to_number(s, 1) > vm_to_number(s, 2));
  return 1;
}

int body(VmState* s)
{
  vm_new_table(s);
  int t = vm_get_top(s);
  for (size_t i = 0; i < g_in.size(); i++) {
    vm_push_number(s, g_in[i]);
    vm_raw_set_index(s, t, static_cast<int>(i));
  }
  // Index 0 stands for no comparison function, which gives the built-in ascending order.
  int cmp = 0;
  if (g_cmp_kind) {
    vm_push_native_closure(s, greater, 0);
    cmp = vm_get_top(s);
  }
  int n = sort_count_items(s, t, 0);
  // Both bounds are inclusive; an empty list therefore passes 0 and -1.
  g_code = sort_quick(s, t, 0, n - 1, cmp);
  g_out.clear();
  // The items are read back even after an error, so the contradictory case can check that none was
  // lost.
  for (int i = 0; i < n; i++) {
    vm_raw_get_index(s, t, i);
    g_out.push_back(vm_to_number(s, -1));
    // Drops the value just read, keeping the stack level across up to 1000 rounds.
    vm_set_top(s, -2);
  }
  return 0;
}

void run_sort()
{
  VmState* s = vm_open();
  ASSERT_NE(s, nullptr);
  vm_push_native_closure(s, body, 0);
  ASSERT_EQ(vm_pcall(s, 0, 0, 0), ERR_NONE);
  vm_close(s);
}

TEST(SortQuick, OrdersListsOfEverySize)
{
  for (int cmp : {0, 1}) {
    g_cmp_kind = cmp;
    for (int n : {0, 1, 2, 3, 4, 5, 17, 100, 1000}) {
      g_in.clear();
      uint32_t x = 12345u + static_cast<uint32_t>(n);
      for (int i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        // Only 50 different values occur, so lists of 100 and 1000 must contain equal items.
        g_in.push_back((x >> 16) % 50);  // with repeats
      }
      run_sort();
      EXPECT_EQ(g_code, ERR_NONE);
      std::vector<double> expected = g_in;
      if (cmp) std::sort(expected.begin(), expected.end(), std::greater<>());
      else std::sort(expected.begin(), expected.end());
      EXPECT_EQ(g_out, expected) << n << " items, function " << cmp;
    }
  }
}

TEST(SortQuick, AContradictoryOrderFails)
{
  g_cmp_kind = 2;
  g_in = {3, 1, 2, 5, 4};
  run_sort();
  EXPECT_EQ(g_code, ERR_SORTFUNC);
  // The order after a failure is left open; sorting a copy compares just the set of items.
  std::vector<double> seen = g_out;
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4, 5})) << "items are moved, never lost";
}

}  // namespace
