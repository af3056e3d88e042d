// Debug interface over the machine's frames and prototypes.
#include "core/vm/vm_debug_access.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error/error.h"
#include "core/vm/vm_object.h"
#include "core/vm/vm_opcodes.h"

int vm_trace_native_calls = 0;

namespace {

bool frame_is_native(const VmCallFrame* ci) { return (ci->state & VM_CI_NATIVE) != 0; }

const VmValue* frame_function(const VmCallFrame* ci) { return ci->base - 1; }

VmProto* frame_proto(const VmCallFrame* ci) {
  const VmValue* f = frame_function(ci);
  if (!val_is_function(f) || val_closure(f)->is_native) return nullptr;
  return static_cast<VmScriptClosure*>(val_closure(f))->proto;
}

// Index of the instruction a script frame is running, -1 when unknown.
int current_pc(const VmCallFrame* ci) {
  const VmProto* p = frame_proto(ci);
  if (!p) return -1;
  const uint32_t* pc = nullptr;
  if ((ci->state & VM_CI_HASFRAME) && ci->pc_ref && *ci->pc_ref)
    pc = *ci->pc_ref;
  else if (ci->state & VM_CI_SAVEDPC)
    pc = ci->saved_pc;
  if (!pc) return -1;
  ptrdiff_t rel = pc - p->code - 1;  // positions point past the running instruction
  if (rel < 0) return 0;
  if (rel >= p->size_code) return p->size_code - 1;
  return static_cast<int>(rel);
}

int line_at(const VmProto* p, int pc) {
  if (!p->lineinfo || p->size_lineinfo <= 0 || pc < 0) return 0;
  return pc < p->size_lineinfo ? p->lineinfo[pc] : 0;
}

int current_line(const VmCallFrame* ci) {
  const VmProto* p = frame_proto(ci);
  if (!p) return -1;
  int pc = current_pc(ci);
  return pc < 0 ? -1 : line_at(p, pc);
}

// The text of a constant key, "?" when it is not a string constant.
const char* constant_name(const VmProto* p, int rk) {
  if (vm_is_k(rk)) {
    int k = rk - VM_RK_CONST;
    if (k < p->size_k && val_is_string(&p->k[k])) return vmstr_data(val_str(&p->k[k]));
  }
  return "?";
}

// The last instruction before lastpc that wrote reg, -1 when none: a linear
// walk that skips forward jumps landing before lastpc, as the code check does.
int symbolic_last_write(const VmProto* p, int lastpc, int reg) {
  int last = -1;
  if (lastpc > p->size_code) lastpc = p->size_code;
  for (int pc = 0; pc < lastpc; ++pc) {
    uint32_t i = vm_public_instruction(p->code[pc]);
    int op = vm_get_opcode(i);
    if (op >= VM_OPCODE_COUNT) continue;
    int a = vm_get_a(i), b = vm_get_b(i);
    switch (static_cast<VmOp>(op)) {
      case VmOp::LOAD_NIL:
        if (a <= reg && reg <= b) last = pc;
        break;
      case VmOp::CALL:
      case VmOp::TAIL_CALL:
      case VmOp::CALL_CODE:
      case VmOp::TAIL_CALL_CODE:
        if (reg >= a) last = pc;
        break;
      case VmOp::FOR_IN_STEP:
        if (reg >= a) last = pc;
        break;
      case VmOp::FOR_IN_PREP:
        if (reg == a || reg == a + 1) last = pc;
        break;
      case VmOp::SELF:
        if (reg == a || reg == a + 1) last = pc;
        break;
      case VmOp::JUMP: {
        int dest = pc + 1 + vm_get_jump(i);
        if (vm_get_jump_flags(i) != static_cast<int>(VM_JUMP_GOSUB) && pc < dest && dest <= lastpc)
          pc = dest - 1;
        break;
      }
      case VmOp::CLOSURE: {
        if (reg == a) last = pc;
        int bx = vm_get_bx(i);
        if (bx < p->size_p && p->p[bx]) pc += p->p[bx]->nups;  // the upvalue pseudo-instructions
        break;
      }
      default:
        if ((vm_opcode_info[op].flags & VM_OPF_SETA) && reg == a) last = pc;
        break;
    }
  }
  return last;
}

const char* object_name(const VmCallFrame* ci, int reg, const char** name, int depth) {
  const VmProto* p = frame_proto(ci);
  if (!p || depth > 250) return nullptr;
  int pc = current_pc(ci);
  if (pc < 0) return nullptr;
  *name = vm_get_local_name(p, reg + 1, pc);
  if (*name) return "local";
  int last = symbolic_last_write(p, pc, reg);
  if (last < 0) return nullptr;
  uint32_t i = vm_public_instruction(p->code[last]);
  switch (vm_get_op(i)) {
    case VmOp::GET_GLOBAL: {
      int k = vm_get_bx(i);
      if (k < p->size_k && val_is_string(&p->k[k])) {
        *name = vmstr_data(val_str(&p->k[k]));
        return "global";
      }
      break;
    }
    case VmOp::MOVE: {
      int a = vm_get_a(i), b = vm_get_b(i);
      if (b < a) return object_name(ci, b, name, depth + 1);
      break;
    }
    case VmOp::GET_TABLE:
      *name = constant_name(p, vm_get_c(i));
      return "field";
    case VmOp::SELF:
      *name = constant_name(p, vm_get_c(i));
      return "method";
    default: break;
  }
  return nullptr;
}

// The name under which the call instruction a script frame runs calls.
const char* call_site_name(const VmCallFrame* caller, const char** name) {
  const VmProto* p = frame_proto(caller);
  if (!p) return nullptr;
  int pc = current_pc(caller);
  if (pc < 0) return nullptr;
  uint32_t i = vm_public_instruction(p->code[pc]);
  switch (vm_get_op(i)) {
    case VmOp::CALL:
    case VmOp::TAIL_CALL:
    case VmOp::CALL_CODE:
    case VmOp::TAIL_CALL_CODE: return object_name(caller, vm_get_a(i), name, 0);
    default: return nullptr;
  }
}

// The name the calling instruction used for the function of frame ci.
const char* function_name(VmState* s, const VmCallFrame* ci, const char** name) {
  if (ci <= s->base_ci) return nullptr;
  if (!frame_is_native(ci) && ci->tailcalls > 0) return nullptr;
  return call_site_name(ci - 1, name);
}

// A string key of the globals table whose value is f, or NULL.
const char* global_name_of(VmState* s, const VmValue* f) {
  if (!val_is_table(&s->globals)) return nullptr;
  VmTable* g = val_table(&s->globals);
  VmValue key, value;
  val_set_nil(&key);
  while (vmtab_next(s, g, &key, &value))
    if (val_is_string(&key) && value_raw_equal(&value, f)) return vmstr_data(val_str(&key));
  return nullptr;
}

void source_info(VmDebugInfo* ar, const VmValue* f) {
  if (val_is_function(f) && !val_closure(f)->is_native) {
    const VmProto* p = static_cast<VmScriptClosure*>(val_closure(f))->proto;
    ar->source = p->source ? vmstr_data(p->source) : "?";
    ar->line_defined = p->line_defined;
    ar->what = p->line_defined == 0 ? "main" : "Pantomime";
  } else {
    ar->source = "=[C]";
    ar->line_defined = -1;
    ar->what = "C";
  }
  vm_short_source(ar->short_src, ar->source);
}

void tail_call_info(VmDebugInfo* ar) {
  ar->name = nullptr;
  ar->namewhat = "";
  ar->what = "tail";
  ar->line_defined = -1;
  ar->current_line = -1;
  ar->source = "=(tail call)";
  vm_short_source(ar->short_src, ar->source);
  ar->nups = 0;
}

void push_copy(VmState* s, const VmValue* v) {
  vm_check_slots(s, 1);
  val_copy(s->top, v);
  s->top++;
}

}  // namespace

void vm_short_source(char* out, const char* source) {
  const size_t size = VM_SHORT_SOURCE;
  if (!source) source = "?";
  if (*source == '=') {
    std::snprintf(out, size, "%.*s", static_cast<int>(size - 1), source + 1);
  } else if (*source == '@') {
    const char* name = source + 1;
    size_t keep = size - 8;  // room for "..." within the record
    size_t l = std::strlen(name);
    if (l > keep)
      std::snprintf(out, size, "...%s", name + (l - keep));
    else
      std::snprintf(out, size, "%s", name);
  } else {
    const size_t keep = size - 17;  // [string "..."] around at most 43 characters
    size_t len = std::strcspn(source, "\n");
    bool cut = false;
    if (len > keep) {
      len = keep;
      cut = true;
    }
    if (source[len] != '\0') cut = true;
    std::snprintf(out, size, "[string \"%.*s%s\"]", static_cast<int>(len), source, cut ? "..." : "");
  }
}

int vm_set_hook(VmState* s, VmHook hook, int mask, int count) {
  if (!hook || mask == 0) {
    hook = nullptr;
    mask = 0;
  }
  const bool on_request = (mask & VM_MASK_ON_REQUEST) && (mask & ~VM_MASK_ON_REQUEST) == VM_MASK_LINE && count == 0;
  mask &= ~VM_MASK_ON_REQUEST;
  s->hook = hook;
  s->base_hook_count = count;
  s->hook_count = count;
  s->hook_mask = static_cast<uint8_t>(mask);
  s->hook_init = 0;
  s->hook_on_request = on_request;
  s->hook_trap = on_request ? 0 : static_cast<uint8_t>(mask & (VM_MASK_LINE | VM_MASK_COUNT));
  return 1;
}

void vm_hook_request() { g_stop_flag.fetch_or(VM_HOOK_REQUEST_BIT); }
void vm_hook_request_done() { g_stop_flag.fetch_and(~VM_HOOK_REQUEST_BIT); }
int vm_hook_requested() { return (g_stop_flag.load(std::memory_order_relaxed) & VM_HOOK_REQUEST_BIT) != 0; }

int vm_hook_arm(VmState* s, const uint32_t* saved) {
  for (VmCallFrame* c = s->base_ci + 1; c < s->ci; ++c)
    if ((c->state & VM_CI_HASFRAME) && !frame_is_native(c) && c->pc_ref && *c->pc_ref) {
      c->saved_pc = *c->pc_ref;
      c->state |= VM_CI_SAVEDPC;
    }
  s->ci->saved_pc = saved;
  s->ci->state |= VM_CI_SAVEDPC;
  s->hook_init = 1;
  s->hook_trap = VM_MASK_LINE;
  return VM_MASK_LINE;
}

VmHook vm_get_hook(VmState* s) { return s->hook; }
int vm_get_hook_mask(VmState* s) { return s->hook_mask; }
int vm_get_hook_count(VmState* s) { return s->base_hook_count; }

int vm_get_stack(VmState* s, int level, VmDebugInfo* ar) {
  if (level < 0) return 0;
  VmCallFrame* ci = s->ci;
  for (; level > 0 && ci > s->base_ci; --ci) {
    --level;
    if (!frame_is_native(ci)) level -= ci->tailcalls;
  }
  if (level > 0 || ci == s->base_ci) return 0;
  ar->frame = level < 0 ? 0 : static_cast<int32_t>(ci - s->base_ci);
  return 1;
}

int vm_get_info(VmState* s, const char* what, VmDebugInfo* ar) {
  const VmValue* f = nullptr;
  VmCallFrame* ci = nullptr;
  bool from_top = *what == '>';
  if (from_top) {
    ++what;
    if (s->top <= s->base) return 0;
    f = s->top - 1;
  } else if (ar->frame == 0) {
    tail_call_info(ar);
    int status = 1;
    for (; *what; ++what)
      if (!std::strchr("Slunf", *what)) status = 0;
    return status;
  } else {
    if (ar->frame < 0 || s->base_ci + ar->frame > s->ci) return 0;
    ci = s->base_ci + ar->frame;
    f = frame_function(ci);
  }
  int status = 1;
  bool push_function = false;
  for (; *what; ++what) {
    switch (*what) {
      case 'S': source_info(ar, f); break;
      case 'l': ar->current_line = ci ? current_line(ci) : -1; break;
      case 'u': ar->nups = val_is_function(f) ? val_closure(f)->nupvalues : 0; break;
      case 'n':
        ar->name = nullptr;
        ar->namewhat = ci ? function_name(s, ci, &ar->name) : nullptr;
        if (!ar->namewhat) {
          ar->name = global_name_of(s, f);
          ar->namewhat = ar->name ? "global" : "";
        }
        break;
      case 'f': push_function = true; break;
      default: status = 0; break;
    }
  }
  VmValue fn = *f;
  if (from_top) s->top--;
  if (push_function) push_copy(s, &fn);
  return status;
}

const char* vm_get_call_site_name(VmState* s, const VmDebugInfo* ar, const char** name) {
  *name = nullptr;
  if (ar->frame <= 0 || s->base_ci + ar->frame > s->ci) return nullptr;
  return call_site_name(s->base_ci + ar->frame, name);
}

const char* vm_get_local_name(const VmProto* p, int n, int pc) {
  if (!p) return nullptr;
  for (int i = 0; i < p->size_locvars && p->locvars[i].start_pc <= pc; ++i) {
    if (pc < p->locvars[i].end_pc && --n == 0)
      return p->locvars[i].name ? vmstr_data(p->locvars[i].name) : nullptr;
  }
  return nullptr;
}

void vm_hook_call(VmState* s, int event, int line) {
  VmHook hook = s->hook;
  if (!hook || !s->allow_hook) return;
  ptrdiff_t top = vm_save_stack(s, s->top);
  ptrdiff_t ci_top = vm_save_stack(s, s->ci->top);
  // Filled field by field: clearing the whole record costs more than the
  // hook itself on every new line.
  VmDebugInfo ar;
  ar.event = event;
  ar.name = nullptr;
  ar.namewhat = nullptr;
  ar.what = nullptr;
  ar.source = nullptr;
  ar.nups = 0;
  ar.line_defined = -1;
  ar.short_src[0] = 0;
  ar.current_line = line;
  ar.frame = event == VM_HOOK_TAILRETURN ? 0 : static_cast<int32_t>(s->ci - s->base_ci);
  vm_check_slots(s, VM_MIN_NATIVE_STACK);
  s->ci->top = s->top + VM_MIN_NATIVE_STACK;
  s->allow_hook = 0;
  int error = 0;
  hook(s, &ar, &error);
  // An on-request hook that left no request behind: tracing stops until the next one.
  if (s->hook_on_request && !(g_stop_flag.load() & VM_HOOK_REQUEST_BIT)) s->hook_trap = 0;
  if (err_stop_flag()) vm_throw(s, ERR_USERABORT);
  if (error) vm_throw(s, error);
  s->allow_hook = 1;
  s->ci->top = vm_restore_stack(s, ci_top);
  s->top = vm_restore_stack(s, top);
}

// Runs before instructions while line or count hooks are set: keep it lean.
void vm_hook_trace_exec(VmState* s) {
  uint8_t mask = s->hook_mask;
  if ((mask & VM_MASK_COUNT) && s->hook_count == 0) {
    s->hook_count = s->base_hook_count;
    vm_hook_call(s, VM_HOOK_COUNT, -1);
    return;
  }
  if (!(mask & VM_MASK_LINE)) return;
  VmCallFrame* ci = s->ci;
  const VmValue* f = ci->base - 1;
  if (frame_is_native(ci) || !ci->pc_ref || !*ci->pc_ref || !val_is_function(f) || val_closure(f)->is_native)
    return;
  if (!s->hook_init) {
    // Tracing starts now: every frame's saved position becomes current, so
    // the first hook runs at the next new line.
    for (VmCallFrame* c = s->base_ci + 1; c <= s->ci; ++c)
      if ((c->state & VM_CI_HASFRAME) && c->pc_ref && *c->pc_ref) {
        c->saved_pc = *c->pc_ref;
        c->state |= VM_CI_SAVEDPC;
      }
    s->hook_init = 1;
    return;
  }
  const VmProto* p = static_cast<VmScriptClosure*>(val_closure(f))->proto;
  const uint32_t* pc = *ci->pc_ref;  // past the instruction about to run
  const ptrdiff_t rel = pc - p->code - 1;
  const uint32_t* saved = ci->saved_pc;
  if (rel <= 0 || !(ci->state & VM_CI_SAVEDPC) || !saved) saved = pc;
  const ptrdiff_t saved_rel = saved - p->code - 1;
  const int32_t* lines = p->lineinfo;
  const ptrdiff_t nlines = lines ? p->size_lineinfo : 0;
  const int line = rel >= 0 && rel < nlines ? lines[rel] : 0;
  const int saved_line = saved_rel >= 0 && saved_rel < nlines ? lines[saved_rel] : 0;
  if (pc <= saved || line != saved_line) {
    vm_hook_call(s, VM_HOOK_LINE, line);
    ci = s->ci;
  }
  ci->saved_pc = pc;
  ci->state |= VM_CI_SAVEDPC;
}

void vm_trace_native_call(VmState* s) {
  if (!vm_trace_native_calls || err_stop_flag()) return;
  VmCallFrame* ci = s->ci;
  VmDebugInfo ar{};
  ar.frame = static_cast<int32_t>(ci - s->base_ci);
  vm_get_info(s, "n", &ar);
  int nargs = static_cast<int>(s->top - ci->base);
  std::string line;
  char buf[64];
  auto text_of = [&](const VmValue* v) -> std::string {
    // A copy is converted, never the argument slot itself.
    if (val_is_string(v)) return std::string(vmstr_data(val_str(v)));
    if (val_is_number(v)) {
      vm_number_to_text(val_num(v), buf);
      return buf;
    }
    return std::string();
  };
  if (ar.name) {
    line = "Now calling " + std::string(ar.name) + "()";
  } else if (nargs == 2) {
    const VmValue* second = ci->base + 1;
    if (val_is_string(second) || val_is_number(second) || val_is_nil(second))
      line = "Now trying to find metamethod " + text_of(second) + "()";
    else
      line = "Now calling <unknown>()";
  } else {
    line = "Now calling <unknown>()";
  }
  if (nargs > 0) {
    line += " with arguments ";
    for (int i = 0; i < nargs; ++i) {
      const VmValue* v = ci->base + i;
      int n = i + 1;
      switch (val_type(v)) {
        case VM_TNIL: std::snprintf(buf, sizeof buf, "#%d=(NIL) ", n); line += buf; break;
        case VM_TNUMBER: std::snprintf(buf, sizeof buf, "#%d=(NUMBER)%g ", n, val_num(v)); line += buf; break;
        case VM_TSTRING:
          std::snprintf(buf, sizeof buf, "#%d=(STRING)\"", n);
          line += buf;
          line += vmstr_data(val_str(v));
          line += "\" ";
          break;
        case VM_TTABLE: std::snprintf(buf, sizeof buf, "#%d=(TABLE)%p ", n, static_cast<void*>(val_gc(v))); line += buf; break;
        case VM_TFUNCTION: std::snprintf(buf, sizeof buf, "#%d=(FUNCPTR)%p ", n, static_cast<void*>(val_gc(v))); line += buf; break;
        default: std::snprintf(buf, sizeof buf, "#%d=(INTERNAL)%d ", n, val_type(v)); line += buf; break;
      }
    }
  }
  line += "\n";
  console_printf("%s", line.c_str());
}
