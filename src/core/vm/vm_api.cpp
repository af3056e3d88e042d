// The stack operations of native code. Each works on the current frame and
// checks its indices and operand counts while the interface checks are on;
// once they are off a bad index reads as none and writes go nowhere.
#include <climits>
#include <cstring>

#include "core/vm/vm_object.h"

namespace {

// The slot of an index, or NULL (a bad index with the checks off, or an
// upvalue beyond the count).
inline VmValue* slot_at(VmState* s, int index) { return vm_index_address(s, index); }

// A slot for reading: positive indices above the top (but inside the slot
// array) read as none.
const VmValue* read_slot(VmState* s, int index) {
  if (index > 0) {
    if (index > s->stack_last - s->base + 1) {
      vm_api_fail(s);
      return nullptr;
    }
    VmValue* o = s->base + (index - 1);
    return o >= s->top ? nullptr : o;
  }
  return vm_index_address(s, index);
}

// A slot to write; the dummy when the index is bad and the checks are off.
VmValue* write_slot(VmState* s, int index) {
  VmValue* o = slot_at(s, index);
  if (!o) {
    val_set_nil(&s->api_dummy);
    return &s->api_dummy;
  }
  return o;
}

inline bool has_values(VmState* s, int n) {
  if (n >= 0 && s->top - s->base >= n) return true;
  vm_api_fail(s);
  return false;
}

// Room for one more value within the frame.
inline void push_room(VmState* s) {
  if (s->top >= s->ci->top) {
    vm_api_fail(s);
    vm_check_slots(s, 1);
    if (s->ci->top <= s->top) s->ci->top = s->top + 1;
  }
}

inline VmValue* push_slot(VmState* s) {
  push_room(s);
  return s->top++;
}

VmTable* table_at(VmState* s, const VmValue* o) {
  if (o && val_is_table(o)) return val_table(o);
  vm_api_fail(s);
  return nullptr;
}

VmClosure* function_at(const VmValue* o) { return o && val_is_function(o) ? val_closure(o) : nullptr; }

}  // namespace

// ---- Stack ----------------------------------------------------------------------------

int vm_get_top(VmState* s) { return static_cast<int>(s->top - s->base); }

void vm_set_top(VmState* s, int index) {
  if (index >= 0) {
    if (index > s->stack_last - s->base + 1) {
      vm_api_fail(s);
      return;
    }
    VmValue* want = s->base + index;
    while (s->top < want) val_set_nil(s->top++);
    s->top = want;
  } else {
    int pop = -index - 1;
    if (!has_values(s, pop)) return;
    s->top -= pop;
  }
}

void vm_push_value(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  VmValue v = o ? *o : vm_nil_value;
  *push_slot(s) = v;
}

void vm_remove(VmState* s, int index) {
  VmValue* p = slot_at(s, index);
  if (!p || p < s->base || p >= s->top) {
    if (p) vm_api_fail(s);
    return;
  }
  for (VmValue* q = p + 1; q < s->top; q++) q[-1] = *q;
  s->top--;
}

void vm_insert(VmState* s, int index) {
  VmValue* p = slot_at(s, index);
  if (!p || p < s->base || p >= s->top) {
    if (p) vm_api_fail(s);
    return;
  }
  VmValue v = s->top[-1];
  for (VmValue* q = s->top - 1; q > p; q--) *q = q[-1];
  *p = v;
}

void vm_replace(VmState* s, int index) {
  if (!has_values(s, 1)) return;
  VmValue v = s->top[-1];
  *write_slot(s, index) = v;
  s->top--;
}

// ---- Queries ------------------------------------------------------------------------------

int vm_type(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  return o ? o->tt : VM_TNONE;
}

const char* vm_type_name(VmState*, int type) {
  static const char* const names[] = {"no value", "nil",   "boolean",  "userdata", "number",
                                      "string",   "table", "function", "userdata", "thread"};
  if (type < VM_TNONE || type > VM_TTHREAD) return "?";
  return names[type + 1];
}

int vm_is_native_function(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  return o && val_is_native(o);
}

int vm_is_number(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  VmValue n;
  return o && value_to_number(o, &n) != nullptr;
}

int vm_is_string(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  return o && (val_is_string(o) || val_is_number(o));
}

int vm_is_userdata(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  return o && (o->tt == VM_TUSERDATA || o->tt == VM_TLIGHTUSERDATA);
}

int vm_equal(VmState* s, int index1, int index2) {
  const VmValue* a = read_slot(s, index1);
  const VmValue* b = read_slot(s, index2);
  if (!a || !b || a->tt != b->tt) return 0;
  VmValue av = *a, bv = *b;
  return value_equal(s, &av, &bv) != 0;
}

int vm_raw_equal(VmState* s, int index1, int index2) {
  const VmValue* a = read_slot(s, index1);
  const VmValue* b = read_slot(s, index2);
  return a && b && value_raw_equal(a, b);
}

int vm_less_than(VmState* s, int index1, int index2, int textmode) {
  const VmValue* a = read_slot(s, index1);
  const VmValue* b = read_slot(s, index2);
  if (!a || !b) return 0;
  VmValue av = *a, bv = *b;
  return (textmode ? value_less_text(s, &av, &bv) : value_less(s, &av, &bv)) != 0;
}

double vm_to_number(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  VmValue n;
  const VmValue* r = o ? value_to_number(o, &n) : nullptr;
  return r ? val_num(r) : 0;
}

const char* vm_to_string(VmState* s, int index) {
  VmValue* o = const_cast<VmValue*>(read_slot(s, index));
  if (!o || o == &vm_nil_value) return nullptr;
  if (!val_is_string(o)) {
    if (!value_to_string(s, o)) return nullptr;
    gc_check(s);
    o = const_cast<VmValue*>(read_slot(s, index));  // the collector may move the slots
    if (!o) return nullptr;
  }
  return vmstr_data(val_str(o));
}

size_t vm_strlen(VmState* s, int index) {
  VmValue* o = const_cast<VmValue*>(read_slot(s, index));
  if (!o) return 0;
  if (!val_is_string(o) && !value_to_string(s, o)) return 0;
  return val_str(o)->len;
}

VmNativeFunction vm_to_native_function(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  return o && val_is_native(o) ? static_cast<VmNativeClosure*>(val_closure(o))->fn : nullptr;
}

void* vm_to_userdata(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  if (!o) return nullptr;
  if (o->tt == VM_TUSERDATA) return vmud_block(val_udata(o));
  if (o->tt == VM_TLIGHTUSERDATA) return val_ptr(o);
  return nullptr;
}

const void* vm_to_pointer(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  if (!o) return nullptr;
  switch (o->tt) {
    case VM_TTABLE:
    case VM_TFUNCTION:
    case VM_TTHREAD: return val_gc(o);
    case VM_TUSERDATA:
    case VM_TLIGHTUSERDATA: return vm_to_userdata(s, index);
    default: return nullptr;
  }
}

int vm_to_boolean(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  if (!o || val_is_nil(o)) return 0;
  return !(o->tt == VM_TBOOLEAN && o->v.b == 0);
}

// ---- Pushing ------------------------------------------------------------------------------

void vm_push_nil(VmState* s) { val_set_nil(push_slot(s)); }

void vm_push_number(VmState* s, double n) { val_set_number(push_slot(s), n); }

void vm_push_boolean(VmState* s, int b) { val_set_bool(push_slot(s), b); }

void vm_push_light_userdata(VmState* s, void* p) { val_set_light(push_slot(s), p); }

void vm_push_lstring(VmState* s, const char* bytes, size_t length) {
  gc_check(s);
  push_room(s);
  VmString* ts = vmstr_new(s, length ? bytes : "", length);
  val_set_string(s->top++, ts);
}

void vm_push_string(VmState* s, const char* text) {
  if (!text) {
    vm_push_nil(s);
    return;
  }
  vm_push_lstring(s, text, std::strlen(text));
}

void vm_push_native_closure(VmState* s, VmNativeFunction fn, int n) {
  if (n < 0 || n > 255) {
    vm_api_fail(s);
    return;
  }
  if (!has_values(s, n)) return;
  gc_check(s);
  VmNativeClosure* c = vm_closure_new_native(s, fn, n);
  s->top -= n;
  for (int i = 0; i < n; i++) vmcl_native_upvals(c)[i] = s->top[i];
  val_set_closure(push_slot(s), c);
}

// ---- Tables --------------------------------------------------------------------------------

void vm_get_table(VmState* s, int index) {
  if (!has_values(s, 1)) return;
  const VmValue* t = read_slot(s, index);
  if (!t) {
    vm_api_fail(s);
    val_set_nil(s->top - 1);
    return;
  }
  value_get(s, t, s->top - 1, s->top - 1, false);
}

void vm_raw_get(VmState* s, int index) {
  VmTable* h = table_at(s, read_slot(s, index));
  if (!h || !has_values(s, 1)) return;
  s->top[-1] = *vmtab_get(h, s->top - 1);
}

void vm_raw_get_index(VmState* s, int index, int n) {
  VmTable* h = table_at(s, read_slot(s, index));
  VmValue v = h ? *vmtab_get_int(h, n) : vm_nil_value;
  *push_slot(s) = v;
}

void vm_set_table(VmState* s, int index) {
  if (!has_values(s, 2)) return;
  const VmValue* t = read_slot(s, index);
  if (!t) {
    vm_api_fail(s);
    s->top -= 2;
    return;
  }
  value_set(s, t, s->top - 2, s->top - 1);
  s->top -= 2;
}

void vm_raw_set(VmState* s, int index) {
  VmTable* h = table_at(s, read_slot(s, index));
  if (!h || !has_values(s, 2)) return;
  VmValue v = s->top[-1];
  *vmtab_set(s, h, s->top - 2) = v;
  s->top -= 2;
}

void vm_raw_set_index(VmState* s, int index, int n) {
  VmTable* h = table_at(s, read_slot(s, index));
  if (!h || !has_values(s, 1)) return;
  VmValue v = s->top[-1];
  *vmtab_set_int(s, h, n) = v;
  s->top--;
}

void vm_new_table(VmState* s) {
  gc_check(s);
  push_room(s);
  VmTable* t = vmtab_new(s, 0, 0);
  val_set_table(s->top++, t);
}

void vm_create_table(VmState* s, int narray, int hash_exponent) {
  gc_check(s);
  push_room(s);
  VmTable* t = vmtab_new(s, narray, hash_exponent);
  val_set_table(s->top++, t);
}

int vm_next(VmState* s, int index) {
  VmTable* h = table_at(s, read_slot(s, index));
  if (!h || !has_values(s, 1)) return 0;
  push_room(s);
  int more = vmtab_next(s, h, s->top - 1, s->top);
  if (more) s->top++;
  else s->top--;
  return more;
}

void vm_concat(VmState* s, int n) {
  if (n < 0 || !has_values(s, n)) {
    if (n < 0) vm_api_fail(s);
    return;
  }
  if (n >= 2) {
    gc_check(s);
    value_concat(s, n, static_cast<int>(s->top - s->base) - 1);
    s->top -= n - 1;
  } else if (n == 0) {
    vm_push_lstring(s, "", 0);
  }
}

// ---- Environments, upvalues, userdata, metatables -------------------------------------

void vm_get_fenv(VmState* s, int index) {
  VmClosure* c = function_at(read_slot(s, index));
  VmValue env = (c && !c->is_native) ? static_cast<VmScriptClosure*>(c)->env : s->globals;
  *push_slot(s) = env;
}

int vm_set_fenv(VmState* s, int index) {
  if (!has_values(s, 1)) return 0;
  const VmValue* env = s->top - 1;
  if (!val_is_table(env)) {
    vm_api_fail(s);
    s->top--;
    return 0;
  }
  VmClosure* c = function_at(read_slot(s, index));
  int done = 0;
  if (c && !c->is_native) {
    static_cast<VmScriptClosure*>(c)->env = *env;
    done = 1;
  }
  s->top--;
  return done;
}

int vm_push_upvalues(VmState* s) {
  const VmValue* fn = s->base - 1;
  if (!val_is_native(fn)) {
    vm_api_fail(s);
    return 0;
  }
  auto* c = static_cast<VmNativeClosure*>(val_closure(fn));
  int n = c->nupvalues;
  vm_check_slots(s, n);
  if (s->ci->top < s->top + n) s->ci->top = s->top + n;
  for (int i = 0; i < n; i++) *s->top++ = vmcl_native_upvals(c)[i];
  return n;
}

namespace {

// The cell of upvalue n (from 1) and its name, NULL when out of range.
VmValue* upvalue_cell(VmState* s, int funcindex, int n, const char** name) {
  VmClosure* c = function_at(read_slot(s, funcindex));
  if (!c || n < 1) return nullptr;
  if (c->is_native) {
    if (n > c->nupvalues) return nullptr;
    *name = "";
    return &vmcl_native_upvals(static_cast<VmNativeClosure*>(c))[n - 1];
  }
  auto* sc = static_cast<VmScriptClosure*>(c);
  VmProto* p = sc->proto;
  if (n > sc->nupvalues || !p || n > p->size_upvalue_names) return nullptr;
  VmUpvalue* uv = vmcl_upvals(sc)[n - 1];
  VmString* nm = p->upvalue_names[n - 1];
  if (!uv) return nullptr;
  *name = nm ? vmstr_data(nm) : "";
  return uv->v;
}

}  // namespace

const char* vm_get_upvalue(VmState* s, int funcindex, int n) {
  const char* name = nullptr;
  VmValue* cell = upvalue_cell(s, funcindex, n, &name);
  if (!cell) return nullptr;
  VmValue v = *cell;
  *push_slot(s) = v;
  return name;
}

const char* vm_set_upvalue(VmState* s, int funcindex, int n) {
  if (!has_values(s, 1)) return nullptr;
  const char* name = nullptr;
  VmValue* cell = upvalue_cell(s, funcindex, n, &name);
  if (!cell) return nullptr;
  *cell = s->top[-1];
  s->top--;
  return name;
}

void* vm_new_userdata(VmState* s, size_t size) {
  gc_check(s);
  push_room(s);
  VmUserdata* u = vm_udata_new(s, size);
  val_set_udata(s->top++, u);
  return vmud_block(u);
}

int vm_set_metatable(VmState* s, int index) {
  if (!has_values(s, 1)) return 0;
  const VmValue* mtv = s->top - 1;
  VmTable* mt;
  if (val_is_nil(mtv)) {
    mt = val_table(&s->g->default_meta);
  } else if (val_is_table(mtv)) {
    mt = val_table(mtv);
  } else {
    vm_api_fail(s);
    s->top--;
    return 0;
  }
  const VmValue* o = read_slot(s, index);
  int done = 0;
  if (o && val_is_table(o)) {
    val_table(o)->metatable = mt;
    done = 1;
  } else if (o && o->tt == VM_TUSERDATA) {
    val_udata(o)->metatable = mt;
    done = 1;
  }
  s->top--;
  return done;
}

int vm_get_metatable(VmState* s, int index) {
  const VmValue* o = read_slot(s, index);
  VmTable* mt = o ? meta_of(s, o) : nullptr;
  if (!mt) return 0;
  val_set_table(push_slot(s), mt);
  return 1;
}

// ---- Collector --------------------------------------------------------------------------------

namespace {
int to_kilobytes(size_t n) {
  size_t k = n / 1024;
  return k > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(k);
}
}  // namespace

int vm_get_gc_threshold(VmState* s) { return to_kilobytes(s->g->gc_threshold); }

int vm_get_gc_count(VmState* s) { return to_kilobytes(s->g->gc_bytes); }

void vm_set_gc_threshold(VmState* s, int kilobytes) {
  if (kilobytes < 0) s->g->gc_threshold = SIZE_MAX;
  else s->g->gc_threshold = static_cast<size_t>(kilobytes) * 1024;
  gc_check(s);
}

// ---- Calls and errors ----------------------------------------------------------------------

ErrorCode vm_call(VmState* s, int nargs, int nresults) {
  if (nargs < 0 || !has_values(s, nargs + 1)) {
    vm_api_fail(s);
    return ERR_STACK;
  }
  VmValue* func = s->top - (nargs + 1);
  return vm_do_call(s, func, nresults);
}

namespace {
struct CallArgs {
  ptrdiff_t func;
  int nresults;
  ErrorCode code;
};
void protected_call(VmState* s, void* user) {
  auto* c = static_cast<CallArgs*>(user);
  c->code = vm_do_call(s, vm_restore_stack(s, c->func), c->nresults);
}
}  // namespace

ErrorCode vm_pcall(VmState* s, int nargs, int nresults, int errfunc) {
  if (nargs < 0 || !has_values(s, nargs + 1)) {
    vm_api_fail(s);
    return ERR_STACK;
  }
  ptrdiff_t ef = 0;
  if (errfunc != 0) {
    VmValue* o = slot_at(s, errfunc);
    if (o && vm_in_stack(s, o)) ef = vm_save_stack(s, o);
  }
  CallArgs c{vm_save_stack(s, s->top - (nargs + 1)), nresults, 0};
  ErrorCode status = vm_do_pcall(s, protected_call, &c, c.func, ef);
  if (status == 0 && c.code != 0) {
    // A native callee returned a code: reported like a raised one.
    s->top = vm_restore_stack(s, c.func);
    status = c.code;
  }
  return status;
}

void api_vm_error(VmState* s, int code) { vm_raise_error(s, code); }
