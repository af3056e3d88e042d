// Events (metamethods) and the indexing operations that consult them.
#include <charconv>
#include <cstring>

#include "core/error/error.h"
#include "core/vm/vm_object.h"

// Resolves events through metatables and uses them to read and write indexed values. Both indexing
// functions walk a chain: a raw table access comes first, then the handler is looked up, and a
// handler that is not a function becomes the next value to index. Function handlers are pushed
// above the top and run through vm_do_call, which may move the slot array, so values are copied
// beforehand. The names stand in VmEvent order, so that index 4, VM_EV_EQ, is "__eq".
const char* const vm_event_names[VM_EVENT_COUNT] = {
    "__index", "__newindex", "__gc",  "__mode", "__eq",  "__add", "__sub", "__mul",
    "__div",   "__divint",   "__mod", "__lsh",  "__rsh", "__or",  "__and", "__xor",
    "__pow",   "__unm",      "__not", "__lt",   "__le",  "__concat", "__call",
};

VmTable* meta_of(VmState* s, const VmValue* o) {
  VmTable* mt;
  if (o->tt == VM_TTABLE) mt = val_table(o)->metatable;
  else if (o->tt == VM_TUSERDATA) mt = val_udata(o)->metatable;
  else return nullptr;
  // The default metatable counts as none, so values that carry it skip event lookups altogether.
  if (mt && val_is_table(&s->g->default_meta) && mt == val_table(&s->g->default_meta)) return nullptr;
  return mt;
}

const VmValue* meta_event(VmState* s, VmTable* mt, int event) {
  if (!mt) return nullptr;
  bool cached = event <= VM_EV_EQ;
  if (cached && (mt->absent & (1u << event))) return nullptr;
  const VmValue* v = vmtab_get_str(mt, s->g->event_names[event]);
  if (val_is_nil(v)) {
    // Event 1 sets mask 2, and the next query returns at the test above without a hash lookup.
    if (cached) mt->absent |= static_cast<uint8_t>(1u << event);
    return nullptr;
  }
  return v;
}

const VmValue* meta_event_of(VmState* s, const VmValue* o, int event) {
  return meta_event(s, meta_of(s, o), event);
}

namespace {

// Pushes f and the arguments (copied first: they may be slots that move).
VmValue* push_call(VmState* s, const VmValue* f, const VmValue* args, int nargs) {
  vm_check_slots(s, nargs + 1);
  // Read the top only after the slot check, which may have moved the array.
  VmValue* func = s->top;
  func[0] = *f;
  for (int i = 0; i < nargs; i++) func[1 + i] = args[i];
  s->top += nargs + 1;
  return func;
}

// The key as the message argument of ERR_FIELDINIT.
void set_field_arg(const VmValue* key) {
  char buf[64];
  if (val_is_string(key)) {
    const VmString* ks = val_str(key);
    char text[1024];
    // At the cap, two quotes and the NUL bring the text to 1023 bytes, within the buffer.
    size_t n = ks->len < 1020 ? ks->len : 1020;
    text[0] = '"';
    std::memcpy(text + 1, vmstr_data(ks), n);
    text[n + 1] = '"';
    text[n + 2] = '\0';
    set_error_arg_string(text);
    return;
  }
  // A key that is neither string nor number is shown as 0.
  double d = val_is_number(key) ? val_num(key) : 0;
  auto res = std::to_chars(buf, buf + sizeof buf - 1, d, std::chars_format::general, 6);
  *res.ptr = '\0';
  set_error_arg_string(buf);
}

}  // namespace

void meta_call_result(VmState* s, VmValue* result, const VmValue* f, const VmValue* a, const VmValue* b) {
  VmValue args[2] = {*a, *b};
  VmValue fn = *f;
  bool on_stack = vm_in_stack(s, result);
  ptrdiff_t r = on_stack ? vm_save_stack(s, result) : 0;
  VmValue* func = push_call(s, &fn, args, 2);
  vm_do_call(s, func, 1);
  // The single result lies just below the top; popping it restores the top from before the push.
  s->top--;
  VmValue res = *s->top;
  if (on_stack) result = vm_restore_stack(s, r);
  *result = res;
}

void value_get(VmState* s, const VmValue* t, const VmValue* key, VmValue* result, bool field_error) {
  VmValue tv = *t;
  VmValue kv = *key;
  for (int loop = 0; loop < VM_MAX_TAG_LOOP; loop++) {
    const VmValue* tm;
    if (val_is_table(&tv)) {
      VmTable* h = val_table(&tv);
      const VmValue* v = vmtab_get(h, &kv);
      if (!val_is_nil(v)) {
        *result = *v;
        return;
      }
      tm = meta_event(s, meta_of(s, &tv), VM_EV_INDEX);
      if (!tm) {
        if (field_error) {
          set_field_arg(&kv);
          vm_raise_error(s, ERR_FIELDINIT);
        }
        val_set_nil(result);
        return;
      }
    } else {
      tm = meta_event_of(s, &tv, VM_EV_INDEX);
      // On the first pass the original pointer is handed over, since only a real register can be
      // matched to a variable name; later values exist only in the local copy.
      if (!tm) vm_raise_name_error(s, loop == 0 ? t : &tv, ERR_TABLEDECLA, "{}");
    }
    if (val_is_function(tm)) {
      meta_call_result(s, result, tm, &tv, &kv);
      return;
    }
    tv = *tm;
  }
  set_error_arg_string("#1");
  vm_raise_error(s, ERR_INTERNAL1);
}

void value_set(VmState* s, const VmValue* t, const VmValue* key, const VmValue* val) {
  VmValue tv = *t;
  VmValue args[3] = {*t, *key, *val};
  for (int loop = 0; loop <= VM_MAX_TAG_LOOP; loop++) {
    const VmValue* tm;
    if (val_is_table(&tv)) {
      VmTable* h = val_table(&tv);
      // This inserts a missing key even if a handler then takes the write. A non-nil slot is
      // overwritten without consulting __newindex.
      VmValue* slot = vmtab_set(s, h, &args[1]);
      if (!val_is_nil(slot) || !(tm = meta_event(s, meta_of(s, &tv), VM_EV_NEWINDEX))) {
        *slot = args[2];
        return;
      }
    } else {
      tm = meta_event_of(s, &tv, VM_EV_NEWINDEX);
      if (!tm) vm_raise_name_error(s, loop == 0 ? t : &tv, ERR_TABLEDECLA, "{}");
    }
    if (val_is_function(tm)) {
      // The handler receives the value reached in the chain, not the one the write started from.
      args[0] = tv;
      VmValue* func = push_call(s, tm, args, 3);
      vm_do_call(s, func, 0);
      return;
    }
    tv = *tm;
  }
  set_error_arg_string("#2");
  vm_raise_error(s, ERR_INTERNAL1);
}
