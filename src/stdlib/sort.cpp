#include "stdlib/sort.h"

#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"

namespace {

struct Sorter {
  VmState* s;
  int t;
  int cmp;

  void get(int i) { vm_raw_get_index(s, t, i); }
  void set(int i) { vm_raw_set_index(s, t, i); }  // pops the value

  // Pops a and b (b on the top): whether a goes before b.
  bool before()
  {
    bool r;
    if (cmp) {
      vm_push_value(s, cmp);
      vm_push_value(s, -3);
      vm_push_value(s, -3);
      vm_call(s, 2, 1);
      r = number_to_i32(vm_to_number(s, -1)) != 0;
      vm_set_top(s, -4);
    } else {
      r = vm_less_than(s, -2, -1, 0) != 0;
      vm_set_top(s, -3);
    }
    return r;
  }
  bool before(int i, int j)
  {
    get(i);
    get(j);
    return before();
  }
  void swap(int i, int j)
  {
    get(i);
    get(j);
    set(i);
    set(j);
  }

  ErrorCode run(int lo, int hi)
  {
    while (lo < hi) {
      if (before(hi, lo)) swap(lo, hi);
      if (hi - lo == 1) break;
      int mid = lo + (hi - lo) / 2;
      if (before(mid, lo)) swap(mid, lo);
      else if (before(hi, mid)) swap(mid, hi);
      if (hi - lo == 2) break;
      get(mid);  // the pivot stays on the stack while the part is split
      swap(mid, hi - 1);
      int i = lo, j = hi - 1;
      while (true) {
        while (true) {
          if (++i > hi) return fail();
          get(i);
          vm_push_value(s, -2);
          if (!before()) break;
        }
        while (true) {
          if (--j < lo) return fail();
          vm_push_value(s, -1);
          get(j);
          if (!before()) break;
        }
        if (j < i) break;
        swap(i, j);
      }
      vm_set_top(s, -2);  // the pivot
      swap(hi - 1, i);
      ErrorCode code;
      if (i - lo >= hi - i) {
        if ((code = run(i + 1, hi)) != ERR_NONE) return code;
        hi = i - 1;
      } else {
        if ((code = run(lo, i - 1)) != ERR_NONE) return code;
        lo = i + 1;
      }
    }
    return ERR_NONE;
  }

  ErrorCode fail()
  {
    vm_set_top(s, -2);
    return ERR_SORTFUNC;
  }
};

}  // namespace

int sort_count_items(VmState* s, int table, int stop_at_empty)
{
  int n = 0;
  while (true) {
    vm_raw_get_index(s, table, n);
    int type = vm_type(s, -1);
    bool end = type == VM_TNIL || (stop_at_empty && type == VM_TSTRING && vm_strlen(s, -1) == 0);
    vm_set_top(s, -2);
    if (end) return n;
    n++;
  }
}

ErrorCode sort_quick(VmState* s, int table, int lo, int hi, int cmp)
{
  if (!vm_check_stack(s, 40)) return ERR_STACK;
  return Sorter{s, table, cmp}.run(lo, hi);
}
