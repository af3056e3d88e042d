// Call frames, native calls with the CommandResult convention, protected
// calls, raising and throwing errors, and the gosub stack.
#include "core/vm/vm_call.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/error/error.h"
#include "core/vm/vm_code_check.h"
#include "core/vm/vm_debug_access.h"
#include "core/vm/vm_interp.h"

int vm_error_handler_suppressed = 0;
int vm_command_hooks_on = 0;
VmNativeFunction vm_get_last_error_command = nullptr;

namespace {

VmErrorHandlerRun g_handler_run = nullptr;
int g_handler_guard = 0;  // set while the RaiseOnError handler runs
VmCommandHooks g_command_hooks = {};
int g_command_hook_depth = 0;

// The error module unwinds through this hook; builds without the runtime
// (tests, fuzzers) get it from here.
void throw_hook(VmState* s, ErrorCode code) { vm_throw(s, code); }
struct InstallThrowHook {
  InstallThrowHook() {
    ErrorHooks h = error_hooks();
    if (!h.throw_error) {
      h.throw_error = throw_hook;
      set_error_hooks(h);
    }
  }
} install_throw_hook;

int frame_index(VmState* s) { return static_cast<int>(s->ci - s->base_ci); }

// The position a script frame runs at (pointing past the running instruction).
const uint32_t* frame_pc(const VmCallFrame* ci) {
  if ((ci->state & VM_CI_HASFRAME) && ci->pc_ref && *ci->pc_ref) return *ci->pc_ref;
  if (ci->state & VM_CI_SAVEDPC) return ci->saved_pc;
  return nullptr;
}

const VmProto* frame_proto(const VmCallFrame* ci) {
  if (ci->state & VM_CI_NATIVE) return nullptr;
  const VmValue* f = ci->base - 1;
  if (!val_is_function(f) || val_closure(f)->is_native) return nullptr;
  return static_cast<const VmScriptClosure*>(val_closure(f))->proto;
}

int frame_instruction(const VmCallFrame* ci, const VmProto* p) {
  const uint32_t* pc = frame_pc(ci);
  if (!pc) return -1;
  ptrdiff_t rel = pc - p->code - 1;
  if (rel < 0) rel = 0;
  if (rel >= p->size_code) rel = p->size_code - 1;
  return static_cast<int>(rel);
}

// Replaces a non-function at func by its "__call" event, the value becoming
// the first argument.
VmValue* call_event(VmState* s, VmValue* func) {
  const VmValue* tm = meta_event_of(s, func, VM_EV_CALL);
  if (!tm || !val_is_function(tm)) vm_raise_name_error(s, func, ERR_FUNCDECLA, "()");
  VmValue event = *tm;
  ptrdiff_t funcr = vm_save_stack(s, func);
  vm_check_slots(s, 1);
  func = vm_restore_stack(s, funcr);
  for (VmValue* p = s->top; p > func; p--) p[0] = p[-1];
  s->top++;
  *func = event;
  return func;
}

// Packs the arguments past the fixed parameters into a table keyed from 0,
// with "n" holding their count; it takes the slot after the parameters.
void adjust_varargs(VmState* s, int nfixed, VmValue* base) {
  int actual = static_cast<int>(s->top - base);
  if (actual < nfixed) {
    ptrdiff_t b = vm_save_stack(s, base);
    vm_check_slots(s, nfixed - actual);
    base = vm_restore_stack(s, b);
    for (; actual < nfixed; actual++) val_set_nil(s->top++);
  }
  int extra = actual - nfixed;
  VmTable* t = vmtab_new(s, extra > 1 ? extra - 1 : 0, 1);
  VmValue tv;
  val_set_table(&tv, t);
  for (int i = 0; i < extra; i++) *vmtab_set_int(s, t, i) = s->top[-extra + i];
  VmString* n = vmstr_new(s, "n", 1);
  val_set_number(vmtab_set_str(s, t, n), extra);
  s->top -= extra;
  *s->top++ = tv;
}

// The return hooks of a frame, once more for every call lost by tail calls.
VmValue* call_return_hooks(VmState* s, VmValue* first) {
  ptrdiff_t fr = vm_save_stack(s, first);
  vm_hook_call(s, VM_HOOK_RETURN, -1);
  if (!(s->ci->state & VM_CI_NATIVE)) {
    int lost = s->ci->tailcalls;
    while (lost-- > 0) vm_hook_call(s, VM_HOOK_TAILRETURN, -1);
  }
  return vm_restore_stack(s, fr);
}

int run_native(VmState* s, VmNativeFunction fn) {
  int r;
  if (g_command_hooks.run) {
    g_command_hook_depth++;
    int taken;
    try {
      taken = g_command_hooks.run(s, fn, &r);
    } catch (...) {
      g_command_hook_depth--;
      throw;
    }
    g_command_hook_depth--;
    if (taken) return r;
  }
  return fn(s);
}

bool is_error_result(int r) { return (r >= 1000 || r < 0) && r != -1 && r != -2; }

void restore_stack_limit(VmState* s) {
  s->stack_last = s->stack + (s->stack_size - VM_EXTRA_STACK) - 1;
  if (s->size_ci > VM_MAX_FRAMES) {
    int in_use = frame_index(s);
    if (in_use + 1 < VM_MAX_FRAMES) vm_realloc_frames(s, VM_MAX_FRAMES);
  }
}

}  // namespace

// ---- Errors -----------------------------------------------------------------------

void vm_throw(VmState* s, ErrorCode code) {
  s->g->api_checks = 0;
  if (s->error_jmp) {
    s->error_jmp->status = code;
    if (g_command_hook_depth > 0 && g_command_hooks.error) g_command_hooks.error(s, code);
    throw VmThrow{code};
  }
  if (s->g->panic) s->g->panic(s);
  std::exit(1);
}

int vm_frame_line(const VmCallFrame* ci) {
  const VmProto* p = frame_proto(ci);
  if (!p) return -1;
  int pc = frame_instruction(ci, p);
  if (pc < 0 || !p->lineinfo || pc >= p->size_lineinfo) return 0;
  return p->lineinfo[pc];
}

void vm_raise_error(VmState* s, ErrorCode code) {
  err_set_raw_line(s->ci == s->base_ci ? -1 : vm_frame_line(s->ci));
  err_capture_position(s);
  vm_throw(s, code);
}

void vm_raise_name_error(VmState* s, const VmValue* slot, ErrorCode code, const char* suffix) {
  const char* name = nullptr;
  VmCallFrame* ci = s->ci;
  const VmProto* p = ci == s->base_ci ? nullptr : frame_proto(ci);
  if (p && slot >= ci->base && slot < ci->top) {
    int pc = frame_instruction(ci, p);
    const char* what = nullptr;
    if (pc >= 0) name = vm_code_register_name(p, pc, static_cast<int>(slot - ci->base), &what);
  }
  char text[1024];
  std::snprintf(text, sizeof text, "%s%s", name ? name : "??", suffix ? suffix : "");
  set_error_arg_string(text);
  vm_raise_error(s, code);
}

// ---- The RaiseOnError handler and plug-in hooks -----------------------------------------

void vm_set_error_handler(VmErrorHandlerRun run) { g_handler_run = run; }

bool err_handler_ready() {
  if (!g_handler_run || vm_error_handler_suppressed || g_handler_guard) return false;
  const ErrorHooks& h = error_hooks();
  if (h.error_handler_depth && h.error_handler_depth(nullptr) > 0) return false;
  if (h.exit_on_error && !h.exit_on_error(nullptr)) return false;
  return true;
}

ErrorCode err_handler_run(VmState* s, ErrorCode code) {
  if (!g_handler_run) return code;
  struct Guard {
    Guard() { g_handler_guard = 1; }
    ~Guard() { g_handler_guard = 0; }
  } guard;
  return g_handler_run(s, code);
}

void vm_set_command_hooks(const VmCommandHooks& hooks) {
  g_command_hooks = hooks;
  vm_command_hooks_on = hooks.run != nullptr;
}

// ---- The gosub stack -----------------------------------------------------------------------

void vm_gosub_push(VmState* s, const uint32_t* pc) {
  VmGlobal* g = s->g;
  if (!g->gosub) {
    g->gosub = vm_new_array<VmGosubEntry>(s, VM_GOSUB_MAX);
    g->gosub_top = 0;
  }
  if (g->gosub_top >= VM_GOSUB_MAX) vm_raise_error(s, ERR_INTERNAL);
  g->gosub[g->gosub_top++] = VmGosubEntry{pc, frame_index(s), 0};
}

// ---- Calls -------------------------------------------------------------------------------------

int vm_precall(VmState* s, VmValue* func, VmValue** first, ErrorCode* code, int deliver_codes) {
  if (!val_is_function(func)) func = call_event(s, func);
  ptrdiff_t funcr = vm_save_stack(s, func);
  VmCallFrame* caller = s->ci;
  if (!(caller->state & VM_CI_NATIVE) && caller->pc_ref) caller->saved_pc = *caller->pc_ref;

  VmClosure* cl = val_closure(func);
  if (!cl->is_native) {
    VmProto* p = static_cast<VmScriptClosure*>(cl)->proto;
    if (p->is_vararg) adjust_varargs(s, p->num_params, func + 1);
    vm_check_slots(s, p->max_stack);
    VmCallFrame* ci = vm_next_frame(s);
    s->base = ci->base = vm_restore_stack(s, funcr) + 1;
    ci->top = s->base + p->max_stack;
    // Extra arguments are dropped: the registers past the parameters start
    // as nil, whatever the caller pushed there.
    if (!p->is_vararg && s->top > s->base + p->num_params) s->top = s->base + p->num_params;
    ci->saved_pc = p->code;
    ci->pc_ref = nullptr;
    ci->tailcalls = 0;
    ci->state = VM_CI_SAVEDPC;
    for (VmValue* v = s->top; v < ci->top; v++) val_set_nil(v);
    s->top = ci->top;
    return VM_PRECALL_SCRIPT;
  }

  vm_check_slots(s, VM_MIN_NATIVE_STACK);
  VmCallFrame* ci = vm_next_frame(s);
  s->base = ci->base = vm_restore_stack(s, funcr) + 1;
  ci->top = s->top + VM_MIN_NATIVE_STACK;
  ci->state = VM_CI_NATIVE;
  ci->pc_ref = nullptr;
  ci->saved_pc = nullptr;
  ci->tailcalls = 0;
  if (s->hook_mask & VM_MASK_CALL) vm_hook_call(s, VM_HOOK_CALL, -1);
  if (vm_trace_native_calls) vm_trace_native_call(s);
  VmNativeFunction fn = static_cast<VmNativeClosure*>(val_closure(s->base - 1))->fn;
  if (fn != vm_get_last_error_command) err_set_last_error(0);
  return vm_native_result(s, run_native(s, fn), first, code, deliver_codes);
}

int vm_native_result(VmState* s, int r, VmValue** first, ErrorCode* code, int deliver_codes) {
  if (is_error_result(r)) {
    if (deliver_codes) {
      vm_check_slots(s, 1);
      val_set_number(s->top++, r);
      r = 1;
    } else if (err_handler_ready()) {
      r = err_handler_run(s, r);  // 0: the command yields no results
      if (r == 0) {
        *first = s->top;
        return VM_PRECALL_RESULTS;
      }
    }
  } else if (deliver_codes && r >= 0 && r <= 999) {
    int avail = static_cast<int>(s->top - s->base);
    if (r > avail) r = avail;
    vm_check_slots(s, 1);
    VmValue* firstv = s->top - r;
    for (VmValue* p = s->top; p > firstv; p--) p[0] = p[-1];
    val_set_number(firstv, 0);
    s->top++;
    r++;
  }

  if (r >= 0 && r <= 999) {
    // A native function cannot hand out more values than its frame holds.
    int avail = static_cast<int>(s->top - s->base);
    if (r > avail) r = avail;
    *first = s->top - r;
    return VM_PRECALL_RESULTS;
  }
  *first = s->top;
  *code = r;
  return (r == -1 || r == -2) ? VM_PRECALL_JUMP : VM_PRECALL_ERROR;
}

void vm_poscall(VmState* s, int wanted, VmValue* first) {
  if (s->hook_mask & VM_MASK_RETURN) first = call_return_hooks(s, first);
  vm_gosub_drop(s, frame_index(s));
  VmValue* res = s->base - 1;
  if (wanted > 0 && s->stack_last - res <= wanted) {
    // Padding must stay inside the slot array.
    ptrdiff_t r = vm_save_stack(s, res), f = vm_save_stack(s, first);
    vm_grow_stack(s, wanted);
    res = vm_restore_stack(s, r);
    first = vm_restore_stack(s, f);
  }
  s->ci--;
  s->base = s->ci->base;
  while (wanted != 0 && first < s->top) {
    *res++ = *first++;
    wanted--;
  }
  while (wanted-- > 0) val_set_nil(res++);
  s->top = res;
}

ErrorCode vm_do_call(VmState* s, VmValue* func, int nresults) {
  if (++s->n_ccalls >= VM_MAX_NATIVE_CALLS) {
    if (s->n_ccalls == VM_MAX_NATIVE_CALLS) vm_raise_error(s, ERR_STACK);
    if (s->n_ccalls >= VM_MAX_NATIVE_CALLS_HARD) vm_throw(s, ERR_STACK);
  }
  VmValue* first = nullptr;
  ErrorCode code = 0;
  int kind = vm_precall(s, func, &first, &code, 0);
  if (kind == VM_PRECALL_SCRIPT) first = vm_execute(s);
  if (kind == VM_PRECALL_JUMP) code = 0;  // no instruction to move from native code
  vm_poscall(s, nresults, first);
  s->n_ccalls--;
  gc_check(s);
  return code;
}

// ---- Protected calls ------------------------------------------------------------------------

ErrorCode vm_run_protected(VmState* s, VmProtectedFn fn, void* user) {
  VmProtectRecord rec{s->error_jmp, 0};
  s->error_jmp = &rec;
  try {
    fn(s, user);
  } catch (const VmThrow& e) {
    rec.status = e.code ? e.code : ERR_INTERNAL;
  } catch (const std::bad_alloc&) {
    rec.status = ERR_MEM;
  }
  s->error_jmp = rec.previous;
  return rec.status;
}

ErrorCode vm_do_pcall(VmState* s, VmProtectedFn fn, void* user, ptrdiff_t old_top, ptrdiff_t errfunc) {
  uint16_t old_ccalls = s->n_ccalls;
  int old_ci = frame_index(s);
  uint8_t old_allow = s->allow_hook;
  ptrdiff_t old_errfunc = s->errfunc;
  s->errfunc = errfunc;
  ErrorCode status = vm_run_protected(s, fn, user);
  if (status != 0) {
    VmValue* top = vm_restore_stack(s, old_top);
    vm_upval_close(s, top);
    s->top = top;
    s->n_ccalls = old_ccalls;
    s->ci = s->base_ci + old_ci;
    s->base = s->ci->base;
    s->allow_hook = old_allow;
    vm_gosub_drop(s, old_ci + 1);
    restore_stack_limit(s);
  }
  s->errfunc = old_errfunc;
  return status;
}
