// Value operations shared by the interpreter and the stack interface:
// conversions, arithmetic fallbacks, equality, order and concatenation, with
// the script's rules for nil.
#include <cmath>
#include <cstring>

#include "base/text_encoding.h"
#include "core/vm/vm_object.h"

// Compares without events or conversions. NaN differs from itself, 0 equals -0, and strings
// compare by address, which suffices because they are interned.
bool value_raw_equal(const VmValue* a, const VmValue* b) {
  if (a->tt != b->tt) return false;
  switch (a->tt) {
    case VM_TNIL: return true;
    case VM_TNUMBER: return a->v.n == b->v.n;
    case VM_TBOOLEAN: return a->v.b == b->v.b;
    case VM_TLIGHTUSERDATA: return a->v.p == b->v.p;
    default: return a->v.gc == b->v.gc;
  }
}

// Answers o itself, the filled scratch, or null when there is no number. The operand is never
// changed, and scratch must outlive the use of the result.
const VmValue* value_to_number(const VmValue* o, VmValue* scratch) {
  double n;
  switch (o->tt) {
    case VM_TNUMBER: return o;
    case VM_TNIL: val_set_number(scratch, 0); return scratch;
    case VM_TSTRING:
      if (vm_str_to_number(vmstr_data(val_str(o)), val_str(o)->len, &n)) {
        val_set_number(scratch, n);
        return scratch;
      }
      return nullptr;
    default: return nullptr;
  }
}

// Converts in place: the slot itself becomes a string. On 0 it is left as it was, so the caller
// can still look for an event.
int value_to_string(VmState* s, VmValue* slot) {
  switch (slot->tt) {
    case VM_TSTRING: return 1;
    case VM_TNUMBER: {
      char buf[32];
      int n = vm_number_to_text(slot->v.n, buf);
      val_set_string(slot, vmstr_new(s, buf, static_cast<size_t>(n)));
      return 1;
    }
    case VM_TNIL: val_set_string(slot, vmstr_new(s, "", 0)); return 1;
    default: return 0;
  }
}

// Returns false only for a zero divisor and leaves raising the error to the caller. The unary
// operations ignore b.
bool vm_arith_num(int ev, double a, double b, double* r) {
  switch (ev) {
    case VM_EV_ADD: *r = a + b; return true;
    case VM_EV_SUB: *r = a - b; return true;
    case VM_EV_MUL: *r = a * b; return true;
    case VM_EV_DIV:
      if (b == 0) return false;
      *r = a / b;
      return true;
    case VM_EV_DIVINT:
    case VM_EV_MOD: {
      int64_t d = vm_trunc32(b);
      // Tested after the conversion, since a divisor that is not zero as a double can still become
      // 0 as an integer.
      if (d == 0) return false;
      int64_t n = vm_trunc32(a);  // 64-bit: -2^31 / -1 stays defined
      *r = static_cast<double>(ev == VM_EV_DIVINT ? n / d : n % d);
      return true;
    }
    // The count is reduced to 0..31, because shifting a 32-bit value by 32 or more is undefined;
    // 33 shifts by 1.
    case VM_EV_LSH: *r = static_cast<double>(vm_u32(a) << (vm_trunc32(b) & 31)); return true;
    case VM_EV_RSH: *r = static_cast<double>(vm_u32(a) >> (vm_trunc32(b) & 31)); return true;
    case VM_EV_OR: *r = static_cast<double>(vm_u32(a) | vm_u32(b)); return true;
    case VM_EV_AND: *r = static_cast<double>(vm_u32(a) & vm_u32(b)); return true;
    case VM_EV_XOR: *r = static_cast<double>(vm_u32(a) ^ vm_u32(b)); return true;
    case VM_EV_POW: *r = std::pow(a, b); return true;
    case VM_EV_UNM: *r = -a; return true;
    case VM_EV_NOT: *r = static_cast<double>(~vm_u32(a)); return true;
    default: *r = 0; return true;
  }
}

// Numbers, numeric strings and nil are computed directly; events are tried only when an operand
// has no number. The sum is stored after both operands are read, so on that path result may be one
// of them.
void value_arith(VmState* s, VmValue* result, const VmValue* a, const VmValue* b, int event) {
  VmValue sa, sb;
  const VmValue* na = value_to_number(a, &sa);
  const VmValue* nb = value_to_number(b, &sb);
  if (na && nb) {
    double r;
    if (!vm_arith_num(event, val_num(na), val_num(nb), &r)) vm_raise_error(s, ERR_ZERODIVISION);
    val_set_number(result, r);
    return;
  }
  // The left operand's event wins; the right one is asked only if the left has none.
  const VmValue* tm = meta_event_of(s, a, event);
  if (!tm) tm = meta_event_of(s, b, event);
  if (!tm || !val_is_function(tm)) vm_raise_error(s, ERR_WRONGOP);
  meta_call_result(s, result, tm, a, b);
}

namespace {

// The result of __eq, __lt, __le: nil and the number 0 are false.
bool event_truth(const VmValue* v) { return !(val_is_nil(v) || (val_is_number(v) && val_num(v) == 0)); }

bool call_truth(VmState* s, const VmValue* tm, const VmValue* a, const VmValue* b) {
  VmValue r;
  meta_call_result(s, &r, tm, a, b);
  return event_truth(&r);
}

[[noreturn]] void raise_mismatch(VmState* s, const VmValue* a, const VmValue* b) {
  bool ns = (val_is_number(a) && val_is_string(b)) || (val_is_string(a) && val_is_number(b));
  vm_raise_error(s, ns ? ERR_NUMSTRCMP : ERR_WRONGOP);
}

// Byte order (unsigned); a string that is a prefix of the other is smaller.
int compare_bytes(const VmString* a, const VmString* b) {
  size_t n = a->len < b->len ? a->len : b->len;
  int c = n ? std::memcmp(vmstr_data(a), vmstr_data(b), n) : 0;
  if (c) return c;
  return a->len < b->len ? -1 : (a->len > b->len ? 1 : 0);
}

// The text order of the current TextMode, piece by piece between embedded
// NULs; a string that is a prefix of the other is smaller.
int compare_text(const VmString* a, const VmString* b) {
  const char* l = vmstr_data(a);
  size_t ll = a->len;
  const char* r = vmstr_data(b);
  size_t lr = b->len;
  for (;;) {
    // Compares up to the next NUL on each side, relying on the terminator that vmstr_new puts
    // behind every string.
    int c = text_compare(l, r, 1);
    if (c != 0) return c;
    size_t len = std::strlen(l);  // both pieces are equal up to here
    // The right string ends here, so the left is equal or longer. For "a" against "a\0b" the
    // length 1 matches only ll, and the next test answers -1.
    if (len == lr) return len == ll ? 0 : 1;
    if (len == ll) return -1;
    // Steps over the embedded NUL as well: "a\0b" and "a\0c" agree on "a", then both move on by 2
    // and compare "b" with "c".
    len++;
    l += len;
    ll -= len;
    r += len;
    lr -= len;
  }
}

// The shared order event of two values, NULL when they do not share one.
const VmValue* order_event(VmState* s, const VmValue* a, const VmValue* b, int event) {
  const VmValue* tm1 = meta_event_of(s, a, event);
  if (!tm1) return nullptr;
  const VmValue* tm2 = meta_event_of(s, b, event);
  // Both values must lead to the same handler; otherwise neither side's rule is applied and the
  // pair counts as having no order.
  if (!tm2 || !value_raw_equal(tm1, tm2)) return nullptr;
  return tm1;
}

// nil against a number counts as 0; against a string both orders are false.
// Returns -1 when the pair is not a nil case, else the result.
int nil_order(VmState* s, const VmValue* a, const VmValue* b, bool or_equal) {
  bool an = val_is_nil(a), bn = val_is_nil(b);
  if (!an && !bn) return -1;
  // Two nils are equal, so only the or-equal form holds.
  if (an && bn) return or_equal ? 1 : 0;
  const VmValue* other = an ? b : a;
  if (val_is_string(other)) return 0;
  if (!val_is_number(other)) vm_raise_error(s, ERR_WRONGOP);
  // nil < 5 becomes 0 < 5 and gives 1, while 5 < nil becomes 5 < 0 and gives 0. The result is
  // never -1, which is kept for "not a nil case".
  double x = an ? 0 : val_num(a), y = bn ? 0 : val_num(b);
  return or_equal ? x <= y : x < y;
}

int less(VmState* s, const VmValue* a, const VmValue* b, bool textmode) {
  // Nil must be settled before the type check below, which would raise an error for nil against a
  // number. After that check both types agree, so looking at a alone is enough.
  int r = nil_order(s, a, b, false);
  if (r >= 0) return r;
  if (a->tt != b->tt) raise_mismatch(s, a, b);
  if (val_is_number(a)) return val_num(a) < val_num(b);
  if (val_is_string(a))
    return (textmode ? compare_text(val_str(a), val_str(b)) : compare_bytes(val_str(a), val_str(b))) < 0;
  const VmValue* tm = order_event(s, a, b, VM_EV_LT);
  if (!tm) vm_raise_error(s, ERR_WRONGOP);
  return call_truth(s, tm, a, b);
}

}  // namespace

// Nil equals nil, the number 0 and the empty string. Other values of different types raise an
// error instead of comparing unequal.
int value_equal(VmState* s, const VmValue* a, const VmValue* b) {
  if (val_is_nil(a) || val_is_nil(b)) {
    const VmValue* other = val_is_nil(a) ? b : a;
    switch (other->tt) {
      case VM_TNIL: return 1;
      case VM_TNUMBER: return val_num(other) == 0;
      case VM_TSTRING: return val_str(other)->len == 0;
      default: return 0;
    }
  }
  if (a->tt != b->tt) raise_mismatch(s, a, b);
  switch (a->tt) {
    case VM_TTABLE:
    case VM_TUSERDATA: {
      // The same object is equal without calling the event. Two objects need a shared __eq
      // handler, and without one they are unequal.
      if (a->v.gc == b->v.gc) return 1;
      VmTable* mt1 = meta_of(s, a);
      const VmValue* tm = meta_event(s, mt1, VM_EV_EQ);
      if (!tm) return 0;
      VmTable* mt2 = meta_of(s, b);
      if (mt2 != mt1) {
        const VmValue* tm2 = meta_event(s, mt2, VM_EV_EQ);
        if (!tm2 || !value_raw_equal(tm, tm2)) return 0;
      }
      return call_truth(s, tm, a, b);
    }
    default: return value_raw_equal(a, b);
  }
}

int value_less(VmState* s, const VmValue* a, const VmValue* b) { return less(s, a, b, false); }

int value_less_text(VmState* s, const VmValue* a, const VmValue* b) { return less(s, a, b, true); }

int value_less_equal(VmState* s, const VmValue* a, const VmValue* b) {
  int r = nil_order(s, a, b, true);
  if (r >= 0) return r;
  if (a->tt != b->tt) raise_mismatch(s, a, b);
  if (val_is_number(a)) return val_num(a) <= val_num(b);
  // The same comparison as `<`, so that a <= b is exactly not (b < a).
  if (val_is_string(a)) return compare_bytes(val_str(a), val_str(b)) <= 0;
  if (const VmValue* tm = order_event(s, a, b, VM_EV_LE)) return call_truth(s, tm, a, b);
  // Without a shared __le, a <= b is answered as not (b < a), so the operands are swapped both in
  // the lookup and in the call.
  if (const VmValue* tm = order_event(s, b, a, VM_EV_LT)) return !call_truth(s, tm, b, a);
  vm_raise_error(s, ERR_WRONGOP);
}

// Joins the total slots that end at base + last, from right to left, and leaves the result in the
// lowest of them. Slots above it may keep converted values.
void value_concat(VmState* s, int total, int last) {
  do {
    // Worked out from s->base on every pass instead of being carried over, as an event handler may
    // have run in between.
    VmValue* top = s->base + last + 1;
    int n = 2;  // values joined in this pass
    if (!value_to_string(s, top - 2) || !value_to_string(s, top - 1)) {
      const VmValue* tm = meta_event_of(s, top - 2, VM_EV_CONCAT);
      if (!tm) tm = meta_event_of(s, top - 1, VM_EV_CONCAT);
      if (!tm || !val_is_function(tm)) vm_raise_error(s, ERR_CONCAT);
      meta_call_result(s, top - 2, tm, top - 2, top - 1);
    } else if (val_str(top - 1)->len > 0) {
      // An empty right operand takes neither branch: top - 2 has already been made a string and is
      // the result as it stands.
      size_t tl = val_str(top - 1)->len;
      size_t l2 = val_str(top - 2)->len;
      // Checked before adding, so the sum cannot wrap round.
      if (l2 >= SIZE_MAX - tl) vm_raise_error(s, ERR_INTERNAL);
      tl += l2;
      // Takes in further values to the left until one cannot become a string. For a table, 1 and
      // "b", this pass makes "1b", and the next one calls the event with the table and "1b".
      while (n < total && value_to_string(s, top - n - 1)) {
        size_t l = val_str(top - n - 1)->len;
        if (l >= SIZE_MAX - tl) vm_raise_error(s, ERR_INTERNAL);
        tl += l;
        n++;
      }
      char* buffer = vm_scratch(s, tl);
      size_t at = 0;
      // The lowest slot holds the leftmost part, so i counts down from n.
      for (int i = n; i > 0; i--) {
        const VmString* part = val_str(top - i);
        std::memcpy(buffer + at, vmstr_data(part), part->len);
        at += part->len;
      }
      // vmstr_new copies the bytes or finds an equal string, so the scratch buffer is free again
      // for the next pass.
      val_set_string(top - n, vmstr_new(s, buffer, tl));
    }
    // n values have become one, so both counts drop by n - 1.
    total -= n - 1;
    last -= n - 1;
  } while (total > 1);
}
