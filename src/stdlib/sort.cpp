#include "stdlib/sort.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"

namespace {

// The quicksort over any sequence that offers the comparisons and moves it
// needs. Seq: before(i, j) (t[i] goes before t[j]), take_pivot(i), drop_pivot(),
// before_pivot(i) (t[i] before the pivot), pivot_before(j), swap(i, j).
template <class Seq>
ErrorCode quicksort(Seq& q, int lo, int hi)
{
  while (lo < hi) {
    if (q.before(hi, lo)) q.swap(lo, hi);
    if (hi - lo == 1) break;
    int mid = lo + (hi - lo) / 2;
    if (q.before(mid, lo)) q.swap(mid, lo);
    else if (q.before(hi, mid)) q.swap(mid, hi);
    if (hi - lo == 2) break;
    q.take_pivot(mid);
    q.swap(mid, hi - 1);
    int i = lo, j = hi - 1;
    while (true) {
      while (true) {
        if (++i > hi) return q.fail();
        if (!q.before_pivot(i)) break;
      }
      while (true) {
        if (--j < lo) return q.fail();
        if (!q.pivot_before(j)) break;
      }
      if (j < i) break;
      q.swap(i, j);
    }
    q.drop_pivot();
    q.swap(hi - 1, i);
    ErrorCode code;
    if (i - lo >= hi - i) {
      if ((code = quicksort(q, i + 1, hi)) != ERR_NONE) return code;
      hi = i - 1;
    } else {
      if ((code = quicksort(q, lo, i - 1)) != ERR_NONE) return code;
      lo = i + 1;
    }
  }
  return ERR_NONE;
}

// The items in the table itself, compared by the order function or by the
// machine's less-than (which may run metamethods). The pivot waits in one
// stack slot while a part is split.
struct TableSeq {
  VmState* s;
  int t;
  int cmp;
  int pivot = 0;

  void get(int i) { vm_raw_get_index(s, t, i); }
  void set(int i) { vm_raw_set_index(s, t, i); }  // pops the value

  // With the two values pushed (after the function when there is one): the
  // answer, with everything pushed popped.
  bool answer()
  {
    if (!cmp) {
      bool r = vm_less_than(s, -2, -1, 0) != 0;
      vm_set_top(s, -3);
      return r;
    }
    vm_call(s, 2, 1);
    bool r = number_to_i32(vm_to_number(s, -1)) != 0;
    vm_set_top(s, -2);
    return r;
  }
  void start()
  {
    if (cmp) vm_push_value(s, cmp);
  }
  bool before(int i, int j)
  {
    start();
    get(i);
    get(j);
    return answer();
  }
  void take_pivot(int i)
  {
    get(i);
    pivot = vm_get_top(s);
  }
  void drop_pivot() { vm_set_top(s, -2); }
  bool before_pivot(int i)
  {
    start();
    get(i);
    vm_push_value(s, pivot);
    return answer();
  }
  bool pivot_before(int j)
  {
    start();
    vm_push_value(s, pivot);
    get(j);
    return answer();
  }
  void swap(int i, int j)
  {
    get(i);
    get(j);
    set(i);
    set(j);
  }
  ErrorCode fail()
  {
    drop_pivot();
    return ERR_SORTFUNC;
  }
};

// Items copied out of the table, compared as the machine compares numbers
// (or strings by their bytes); `at` maps each place to the item it holds.
template <class T>
struct ArraySeq {
  std::vector<T> v;
  T pivot{};

  bool before(int i, int j) const { return v[i] < v[j]; }
  void take_pivot(int i) { pivot = v[i]; }
  void drop_pivot() {}
  bool before_pivot(int i) const { return v[i] < pivot; }
  bool pivot_before(int j) const { return pivot < v[j]; }
  void swap(int i, int j) { std::swap(v[i], v[j]); }
  ErrorCode fail() const { return ERR_SORTFUNC; }
};

// A string of the list with the place it came from.
struct Text {
  std::string_view bytes;
  int from;
  bool operator<(const Text& o) const { return bytes < o.bytes; }  // unsigned byte order, prefixes first
};

// The items' common type when it is number or string, else VM_TNONE.
int common_type(VmState* s, int t, int lo, int hi)
{
  int type = VM_TNONE;
  for (int i = lo; i <= hi; i++) {
    vm_raw_get_index(s, t, i);
    int here = vm_type(s, -1);
    vm_set_top(s, -2);
    if (here != VM_TNUMBER && here != VM_TSTRING) return VM_TNONE;
    if (type != VM_TNONE && here != type) return VM_TNONE;
    type = here;
  }
  return type;
}

// Lists of numbers alone or of strings alone meet no metamethod and no
// script code, so they are sorted outside the table by the very same
// algorithm (the same comparisons, the same result and the same failure)
// and written back.
ErrorCode sort_plain(VmState* s, int t, int lo, int hi, int type)
{
  int n = hi - lo + 1;
  ErrorCode code;
  if (type == VM_TNUMBER) {
    ArraySeq<double> q;
    q.v.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
      vm_raw_get_index(s, t, lo + i);
      q.v[static_cast<size_t>(i)] = vm_to_number(s, -1);
      vm_set_top(s, -2);
    }
    code = quicksort(q, 0, n - 1);
    for (int i = 0; i < n; i++) {
      vm_push_number(s, q.v[static_cast<size_t>(i)]);
      vm_raw_set_index(s, t, lo + i);
    }
    return code;
  }
  // The strings stay referenced by a table of their own while their bytes
  // are compared and the table is rewritten.
  vm_create_table(s, n, 0);
  int keep = vm_get_top(s);
  ArraySeq<Text> q;
  q.v.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    vm_raw_get_index(s, t, lo + i);
    q.v[static_cast<size_t>(i)] = Text{std::string_view(vm_to_string(s, -1), vm_strlen(s, -1)), i};
    vm_raw_set_index(s, keep, i);
  }
  code = quicksort(q, 0, n - 1);
  for (int i = 0; i < n; i++) {
    vm_raw_get_index(s, keep, q.v[static_cast<size_t>(i)].from);
    vm_raw_set_index(s, t, lo + i);
  }
  vm_set_top(s, keep - 1);
  return code;
}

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
  if (!cmp && hi - lo > 8) {
    int type = common_type(s, table, lo, hi);
    if (type != VM_TNONE) return sort_plain(s, table, lo, hi, type);
  }
  TableSeq q{s, table, cmp};
  return quicksort(q, lo, hi);
}
