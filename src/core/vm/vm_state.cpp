// The thread and global records: opening and closing the machine, the slot
// and frame arrays, interface indices, functions, upvalue cells, userdata.
#include <cstring>

#include "base/mem.h"
#include "core/vm/vm_object.h"

namespace {

// Keeps the panic slot from ever being null: vm_open installs it first, and vm_set_panic puts it
// back when handed null.
int panic_nothing(VmState*) { return 0; }

// Runs fn with a protect record of its own: used while the machine is not
// yet (or no longer) able to run a full protected call.
ErrorCode run_raw(VmState* s, VmProtectedFn fn, void* user) {
  // The record lives in this C++ frame and links to the one before it, so protected runs nest. The
  // old link must be restored on both the normal and the throwing path.
  VmProtectRecord rec{s->error_jmp, 0};
  s->error_jmp = &rec;
  try {
    fn(s, user);
  } catch (const VmThrow& e) {
    // A throw that carries code 0 would read as success to the caller, so it is reported as
    // ERR_MEM.
    rec.status = e.code ? e.code : ERR_MEM;
  }
  s->error_jmp = rec.previous;
  return rec.status;
}

// Runs under run_raw because each allocation here may throw. vm_open then hands the half-built
// state to free_state, which is why sizes are set right beside their arrays.
void open_body(VmState* s, void*) {
  VmGlobal* g = s->g;
  // Slots: 40 usable and 5 spare; slot 0 is the base function's.
  s->stack = vm_new_array<VmValue>(s, VM_BASIC_STACK + VM_EXTRA_STACK);
  s->stack_size = VM_BASIC_STACK + VM_EXTRA_STACK;
  for (int i = 0; i < s->stack_size; i++) val_set_nil(&s->stack[i]);
  s->top = s->stack;
  // The last usable slot, not one past it: with 45 slots and 5 spare this is index 39.
  s->stack_last = s->stack + (s->stack_size - VM_EXTRA_STACK) - 1;
  s->base_ci = vm_new_array<VmCallFrame>(s, VM_BASIC_FRAMES);
  std::memset(s->base_ci, 0, sizeof(VmCallFrame) * VM_BASIC_FRAMES);
  s->size_ci = VM_BASIC_FRAMES;
  s->end_ci = s->base_ci + s->size_ci - 1;
  s->ci = s->base_ci;
  s->ci->state = VM_CI_NATIVE;
  // Fills the function position below the base, so base - 1 is a valid slot even for the outermost
  // frame.
  val_set_nil(s->top++);
  s->base = s->ci->base = s->top;
  s->ci->top = s->top + VM_MIN_NATIVE_STACK;

  VmTable* dm = vmtab_new(s, 0, 0);
  dm->metatable = dm;
  val_set_table(&g->default_meta, dm);
  val_set_table(&s->globals, vmtab_new(s, 0, 4));
  val_set_table(&g->registry, vmtab_new(s, 4, 4));
  vmstr_resize(s, VM_MIN_STRTAB);
  for (int i = 0; i < VM_EVENT_COUNT; i++) {
    g->event_names[i] = vmstr_new_cstr(s, vm_event_names[i]);
    g->event_names[i]->marked |= VM_FIXED;
  }
}

void free_stack(VmState* s) {
  if (s->base_ci) vm_free_array(s, s->base_ci, s->size_ci);
  if (s->stack) vm_free_array(s, s->stack, static_cast<size_t>(s->stack_size));
  s->base_ci = nullptr;
  s->stack = nullptr;
}

// The order matters: objects are freed while the state can still account for them, and the block
// goes last because the state and the global record both lie inside it. The cast back to the block
// holds only while the state sits at its very start.
void free_state(VmState* s) {
  VmGlobal* g = s->g;
  gc_free_all(s);
  if (g->strt.hash) vm_free_array(s, g->strt.hash, static_cast<size_t>(g->strt.size));
  g->strt.hash = nullptr;
  vm_scratch_release(s);
  if (g->gosub) vm_free_array(s, g->gosub, VM_GOSUB_MAX);
  g->gosub = nullptr;
  free_stack(s);
  // Every small block is free now: their chunks go back whole.
  vm_pool_release(vm_pool(s));
  mem_free(reinterpret_cast<VmStateBlock*>(s));
}

void finalise_all(VmState* s, void*) { gc_call_finalisers(s); }

}  // namespace

// ---- Opening and closing ---------------------------------------------------------

VmState* vm_open() {
  auto* block = static_cast<VmStateBlock*>(mem_alloc(sizeof(VmStateBlock), 1));
  if (!block) return nullptr;
  VmStateAndGlobal* lg = &block->counted;
  VmState* s = &lg->state;
  VmGlobal* g = &lg->global;
  s->kind = VM_TTHREAD;
  s->marked = 0;
  s->g = g;
  s->allow_hook = 1;
  val_set_nil(&s->globals);
  val_set_nil(&s->api_dummy);
  g->main_thread = s;
  g->panic = panic_nothing;
  g->api_checks = 1;
  val_set_nil(&g->registry);
  val_set_nil(&g->default_meta);
  val_set_nil(&g->dummy_node.key);
  val_set_nil(&g->dummy_node.val);
  g->dummy_node.next = nullptr;
  g->gc_bytes = sizeof(VmStateAndGlobal);
  g->gc_threshold = SIZE_MAX;  // no collection while the state is built
  if (run_raw(s, open_body, nullptr) != 0) {
    free_state(s);
    return nullptr;
  }
  // The first collection becomes due once memory in use reaches four times what the fresh state
  // takes, so 10,000 bytes would give a threshold of 40,000.
  g->gc_threshold = 4 * g->gc_bytes;
  return s;
}

// Accepts any thread of the machine but works on the main one, since that is the state embedded in
// the block being freed.
void vm_close(VmState* s) {
  if (!s) return;
  s = s->g->main_thread;
  s->g->gc_threshold = SIZE_MAX;  // everything goes below; no cycle is worth running
  // No open cell lies below the first slot, so this closes all of this thread's cells, while the
  // slot values they copy are still there.
  vm_upval_close(s, s->stack);
  gc_separate_udata(s, true);
  s->errfunc = 0;
  // A failing finaliser restarts the run from the base frame.
  do {
    // An error can leave frames and slots of the failed call behind, so each pass starts from an
    // empty base frame. The loop ends with the first pass that throws nothing.
    s->ci = s->base_ci;
    s->base = s->top = s->ci->base;
    s->n_ccalls = 0;
  } while (run_raw(s, finalise_all, nullptr) != 0);
  free_state(s);
}

VmNativeFunction vm_set_panic(VmState* s, VmNativeFunction panic) {
  VmNativeFunction old = s->g->panic;
  s->g->panic = panic ? panic : panic_nothing;
  return old;
}

// ---- Slots and frames -------------------------------------------------------------

void vm_realloc_stack(VmState* s, int new_size) {
  // Allocation comes before any field changes, so a throw leaves the old array in use. The caller
  // must keep new_size large enough for the live slots. Any slot pointer held outside the fields
  // moved below is stale afterwards.
  VmValue* old = s->stack;
  int old_size = s->stack_size;
  VmValue* fresh = vm_new_array<VmValue>(s, static_cast<size_t>(new_size));
  int keep = old_size < new_size ? old_size : new_size;
  std::memcpy(static_cast<void*>(fresh), old, sizeof(VmValue) * static_cast<size_t>(keep));
  for (int i = keep; i < new_size; i++) val_set_nil(&fresh[i]);
  // Every slot pointer moves by the same distance.
  auto move = [&](VmValue* p) { return fresh + (p - old); };
  s->top = move(s->top);
  s->base = move(s->base);
  // Frames above the current one hold leftovers and are not moved.
  for (VmCallFrame* ci = s->base_ci; ci <= s->ci; ci++) {
    ci->base = move(ci->base);
    ci->top = move(ci->top);
  }
  // Only open cells point into the slots; a closed one points at its own value and has left this
  // list.
  for (VmGcObject* u = s->open_upval; u; u = u->gc_next) {
    auto* uv = static_cast<VmUpvalue*>(u);
    uv->v = move(uv->v);
  }
  s->stack = fresh;
  s->stack_size = new_size;
  s->stack_last = fresh + (new_size - VM_EXTRA_STACK) - 1;
  vm_free_array(s, old, static_cast<size_t>(old_size));
}

void vm_grow_stack(VmState* s, int n) {
  if (n < 0) n = 0;
  int64_t size = s->stack_size;
  // Either way at least n slots are added. From 45 slots, n = 10 doubles to 90, while n = 100
  // gives 45 + 100 + 5 = 150. The 64-bit sum cannot overflow before the limit test.
  int64_t want = n > size ? size + n + VM_EXTRA_STACK : 2 * size;
  if (want > INT32_MAX / static_cast<int64_t>(sizeof(VmValue))) vm_raise_error(s, ERR_MEM);
  vm_realloc_stack(s, static_cast<int>(want));
}

void vm_realloc_frames(VmState* s, int new_size) {
  VmCallFrame* old = s->base_ci;
  int used = static_cast<int>(s->ci - old) + 1;
  if (new_size < used || new_size > UINT16_MAX) return;  // frames in use are never dropped
  VmCallFrame* fresh = vm_new_array<VmCallFrame>(s, static_cast<size_t>(new_size));
  int keep = s->size_ci < new_size ? s->size_ci : new_size;
  // Only frames in use are copied; the rest start zeroed. Growing 8 frames to 16 with the third
  // one current copies 3 and clears 13.
  if (keep > used) keep = used;
  std::memcpy(fresh, old, sizeof(VmCallFrame) * static_cast<size_t>(keep));
  std::memset(fresh + keep, 0, sizeof(VmCallFrame) * static_cast<size_t>(new_size - keep));
  vm_free_array(s, old, s->size_ci);
  s->base_ci = fresh;
  s->ci = fresh + (used - 1);
  s->size_ci = static_cast<uint16_t>(new_size);
  s->end_ci = fresh + new_size - 1;
}

// Callers must fill the returned frame, as one used before still holds its last call's values.
// Growth moves the array, so frame pointers taken earlier go stale.
VmCallFrame* vm_next_frame(VmState* s) {
  if (s->ci == s->end_ci) {
    // Overflow while handling an overflow: no position can be recorded.
    if (s->size_ci > VM_MAX_FRAMES) vm_throw(s, ERR_STACK);
    vm_realloc_frames(s, 2 * s->size_ci);
    // Tested after growing, so the frames just added are there for handling the error. Filling
    // those too leads to the bare throw above.
    if (s->size_ci > VM_MAX_FRAMES) vm_raise_error(s, ERR_STACK);
  }
  return ++s->ci;
}

// Going over the limit is answered with 0, not an error. The frame's top is only ever raised, and
// only after vm_check_slots, which may move the slots.
int vm_check_stack(VmState* s, int n) {
  int64_t used = s->top - s->base;
  if (used + n > VM_MAX_NATIVE_STACK) return 0;
  if (n > 0) {
    vm_check_slots(s, n);
    if (s->ci->top < s->top + n) s->ci->top = s->top + n;
  }
  return 1;
}

// Returns normally when checks are off, so callers go on to give back nullptr.
void vm_api_fail(VmState* s) {
  if (s->g->api_checks) vm_raise_error(s, ERR_STACK);
}

VmValue* vm_pseudo_index_address(VmState* s, int index) {
  if (index == VM_REGISTRY_INDEX) return &s->g->registry;
  if (index == VM_GLOBALS_INDEX) return &s->globals;
  if (index < VM_GLOBALS_INDEX) {
    const VmValue* fn = s->base - 1;
    // Upvalues count downwards from the globals index: two below it gives i = 2, the second
    // upvalue, at array position 1.
    int i = VM_GLOBALS_INDEX - index;
    if (s->base > s->stack && val_is_native(fn)) {
      auto* c = static_cast<VmNativeClosure*>(val_closure(fn));
      if (i <= c->nupvalues) return &vmcl_native_upvals(c)[i - 1];
    }
    // An upvalue number beyond the count, or a caller that is not native, yields nullptr without
    // vm_api_fail.
    return nullptr;
  }
  vm_api_fail(s);
  return nullptr;
}

// With 3 values in the frame, 1 to 3 count up from the base and -1 to -3 count down from the top,
// so 3 and -1 name the same slot; 4, -4 and 0 fail. The address is good only until the slots move.
VmValue* vm_index_address(VmState* s, int index) {
  if (index > 0) {
    if (index > s->top - s->base) {
      vm_api_fail(s);
      return nullptr;
    }
    return s->base + (index - 1);
  }
  if (index > VM_REGISTRY_INDEX) {
    if (index == 0 || -index > s->top - s->base) {
      vm_api_fail(s);
      return nullptr;
    }
    return s->top + index;
  }
  return vm_pseudo_index_address(s, index);
}

// ---- Functions, upvalue cells, userdata ----------------------------------------------

VmProto* vm_proto_new(VmState* s) {
  auto* p = static_cast<VmProto*>(vm_alloc(s, nullptr, 0, sizeof(VmProto)));
  // Zeroing comes before linking, so the collector never meets stray pointers, and vm_proto_free
  // can skip arrays that were never set.
  std::memset(static_cast<void*>(p), 0, sizeof(VmProto));
  gc_link(s, p, VM_TPROTO);
  return p;
}

void vm_proto_free(VmState* s, VmProto* p) {
  if (p->k) vm_free_array(s, p->k, static_cast<size_t>(p->size_k));
  if (p->code) vm_free_array(s, p->code, static_cast<size_t>(p->size_code));
  if (p->p) vm_free_array(s, p->p, static_cast<size_t>(p->size_p));
  if (p->lineinfo) vm_free_array(s, p->lineinfo, static_cast<size_t>(p->size_lineinfo));
  if (p->locvars) vm_free_array(s, p->locvars, static_cast<size_t>(p->size_locvars));
  if (p->upvalue_names) vm_free_array(s, p->upvalue_names, static_cast<size_t>(p->size_upvalue_names));
  vm_alloc(s, p, sizeof(VmProto), 0);
}

// The count is stored in 8 bits, so nups must not exceed 255. Cells start null and the caller
// fills them in, along with the proto.
VmScriptClosure* vm_closure_new_script(VmState* s, int nups, const VmValue* env) {
  auto* c = static_cast<VmScriptClosure*>(vm_alloc(s, nullptr, 0, vmcl_script_size(nups)));
  c->is_native = 0;
  c->nupvalues = static_cast<uint8_t>(nups);
  c->gray_next = nullptr;
  c->proto = nullptr;
  c->env = *env;
  for (int i = 0; i < nups; i++) vmcl_upvals(c)[i] = nullptr;
  gc_link(s, c, VM_TFUNCTION);
  return c;
}

VmNativeClosure* vm_closure_new_native(VmState* s, VmNativeFunction fn, int nups) {
  auto* c = static_cast<VmNativeClosure*>(vm_alloc(s, nullptr, 0, vmcl_native_size(nups)));
  c->is_native = 1;
  c->nupvalues = static_cast<uint8_t>(nups);
  c->gray_next = nullptr;
  c->fn = fn;
  for (int i = 0; i < nups; i++) val_set_nil(&vmcl_native_upvals(c)[i]);
  gc_link(s, c, VM_TFUNCTION);
  return c;
}

void vm_closure_free(VmState* s, VmClosure* c) {
  // The size is worked out again from the count, so nupvalues must stay as it was at creation.
  size_t size = c->is_native ? vmcl_native_size(c->nupvalues) : vmcl_script_size(c->nupvalues);
  vm_alloc(s, c, size, 0);
}

// The open list is sorted from the highest slot down and has one cell per slot, so closures
// capturing the same variable share it. With cells at slots 9, 5 and 2, asking for 5 returns that
// cell; asking for 7 stops at 5 and inserts between 9 and 5.
VmUpvalue* vm_upval_find(VmState* s, VmValue* level) {
  VmGcObject** pp = &s->open_upval;
  while (*pp) {
    auto* p = static_cast<VmUpvalue*>(*pp);
    if (p->v < level) break;
    if (p->v == level) return p;
    pp = &p->gc_next;
  }
  auto* uv = static_cast<VmUpvalue*>(vm_alloc(s, nullptr, 0, sizeof(VmUpvalue)));
  uv->kind = VM_TUPVALUE;
  uv->marked = VM_MARK;  // an open cell is left to its thread
  uv->v = level;
  val_set_nil(&uv->value);
  uv->gc_next = *pp;
  *pp = uv;
  return uv;
}

// Closes cells at or above level; thanks to the sorting, the first one below ends the work.
void vm_upval_close(VmState* s, VmValue* level) {
  VmGlobal* g = s->g;
  while (s->open_upval) {
    auto* uv = static_cast<VmUpvalue*>(s->open_upval);
    if (uv->v < level) break;
    // The value is copied before the pointer is turned to the cell's own storage, so closures
    // sharing the cell keep seeing one variable.
    uv->value = *uv->v;
    uv->v = &uv->value;
    // The list head must advance before gc_next is reused for the collector's list.
    s->open_upval = uv->gc_next;
    uv->gc_next = g->rootgc;  // now the collector owns it
    g->rootgc = uv;
  }
}

VmUserdata* vm_udata_new(VmState* s, size_t size) {
  // Keeps header plus payload from wrapping round to a small allocation.
  if (size > SIZE_MAX - sizeof(VmUserdata)) vm_raise_error(s, ERR_MEM);
  auto* u = static_cast<VmUserdata*>(vm_alloc(s, nullptr, 0, sizeof(VmUserdata) + size));
  u->kind = VM_TUSERDATA;
  u->marked = VM_UD_NOT_FINALISED;
  u->len = size;
  const VmValue* dm = &s->g->default_meta;
  u->metatable = val_is_table(dm) ? val_table(dm) : nullptr;
  VmGlobal* g = s->g;
  // Userdata go on a list of their own instead of through gc_link.
  u->gc_next = g->rootudata;
  g->rootudata = u;
  return u;
}
