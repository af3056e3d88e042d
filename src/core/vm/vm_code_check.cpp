// Load-time code check and symbolic execution over a prototype.
#include "core/vm/vm_code_check.h"

#include "core/vm/vm_object.h"
#include "core/vm/vm_opcodes.h"

namespace {

constexpr int NO_REG = -1;

bool precheck(const VmProto* p) {
  if (p->max_stack > VM_MAX_REGISTERS) return false;
  // The fixed parameters and the vararg table live in registers.
  if (p->num_params + (p->is_vararg ? 1 : 0) > p->max_stack) return false;
  if (p->size_lineinfo != 0 && p->size_lineinfo != p->size_code) return false;
  if (p->size_upvalue_names != 0 && p->size_upvalue_names != p->nups) return false;
  if (p->size_code <= 0) return false;
  return vm_get_op(p->code[p->size_code - 1]) == VmOp::RETURN;
}

bool reg_ok(const VmProto* p, int r) { return r >= 0 && r < p->max_stack; }

bool rk_ok(const VmProto* p, int rk) {
  return vm_is_k(rk) ? rk - VM_RK_CONST < p->size_k : rk < p->max_stack;
}

bool target_ok(const VmProto* p, int pc, int offset) {
  int64_t dest = static_cast<int64_t>(pc) + 1 + offset;
  return dest >= 0 && dest < p->size_code;
}

bool is_call(VmOp op) {
  return op == VmOp::CALL || op == VmOp::TAIL_CALL || op == VmOp::CALL_CODE || op == VmOp::TAIL_CALL_CODE;
}

// An open call (all results kept) must hand its top to an instruction that
// reads it.
bool open_use_ok(const VmProto* p, int pc) {
  uint32_t next = p->code[pc + 1];
  VmOp op = vm_get_op(next);
  if (is_call(op) || op == VmOp::RETURN) return vm_get_b(next) == 0;
  return op == VmOp::SET_LIST_OPEN;
}

// The pass itself: false when the code is bad; *last gets the last writer
// of reg before lastpc (reg NO_REG: the full check). Code as read from a
// chunk has no load-time forms (an opcode from 45 on is refused); loaded
// code is read as it was before it got them.
bool symbolic_run(const VmProto* p, int lastpc, int reg, int* last, bool loaded) {
  *last = -1;
  if (!precheck(p)) return false;
  const int size = p->size_code;
  for (int pc = 0; pc < lastpc; pc++) {
    const uint32_t i = loaded ? vm_public_instruction(p->code[pc]) : p->code[pc];
    const int opn = vm_get_opcode(i);
    if (opn >= VM_OPCODE_COUNT) return false;
    const VmOp op = static_cast<VmOp>(opn);
    const VmOpInfo& info = vm_opcode_info[opn];
    const int a = vm_get_a(i);
    int b = 0, c = 0;
    if (op != VmOp::JUMP && !reg_ok(p, a)) return false;
    switch (info.mode) {
      case VM_MODE_ABC:
        b = vm_get_b(i);
        c = vm_get_c(i);
        if ((info.flags & VM_OPF_BREG) && !reg_ok(p, b)) return false;
        if ((info.flags & VM_OPF_BRK) && !rk_ok(p, b)) return false;
        if ((info.flags & VM_OPF_CRK) && !rk_ok(p, c)) return false;
        break;
      case VM_MODE_ABX:
        b = vm_get_bx(i);
        if ((info.flags & VM_OPF_K) && b >= p->size_k) return false;
        break;
      case VM_MODE_ASBX: b = vm_get_sbx(i); break;
      case VM_MODE_J: b = vm_get_jump(i); break;
    }
    if ((info.flags & VM_OPF_SETA) && a == reg) *last = pc;
    if (info.flags & VM_OPF_TEST) {
      if (pc + 2 >= size) return false;
      if (vm_get_op(p->code[pc + 1]) != VmOp::JUMP) return false;
    }
    switch (op) {
      case VmOp::LOAD_BOOL:
        if (c != 0 && pc + 2 >= size) return false;
        break;
      case VmOp::LOAD_NIL:
        if (a <= reg && reg <= b) *last = pc;
        break;
      case VmOp::GET_UPVALUE:
      case VmOp::SET_UPVALUE:
        if (b >= p->nups) return false;
        break;
      case VmOp::GET_GLOBAL:
      case VmOp::SET_GLOBAL:
        if (!val_is_string(&p->k[b])) return false;
        break;
      case VmOp::NEW_TABLE:
        // (B & 7) << (B >> 3) array slots: a shift past the table limit is
        // no size at all.
        if ((b >> 3) > VM_MAX_BITS) return false;
        break;
      case VmOp::SELF:
        if (!reg_ok(p, a + 1)) return false;
        if (reg == a + 1) *last = pc;
        break;
      case VmOp::CONCAT:
        if (c >= VM_RK_CONST || b >= c) return false;
        break;
      case VmOp::FOR_STEP:
        if (!reg_ok(p, a + 2) || !target_ok(p, pc, b)) return false;
        break;
      case VmOp::FOR_IN_PREP:
        if (!reg_ok(p, a + 1) || !target_ok(p, pc, b)) return false;
        if (reg == a || reg == a + 1) *last = pc;
        break;
      case VmOp::FOR_IN_STEP:
        if (!reg_ok(p, a + c + 5)) return false;
        if (reg >= a) *last = pc;
        break;
      case VmOp::JUMP: {
        if (!target_ok(p, pc, b)) return false;
        // Names: follow a plain forward jump that does not pass lastpc.
        int dest = pc + 1 + b;
        if (reg != NO_REG && vm_get_jump_flags(i) != static_cast<int>(VM_JUMP_GOSUB) && pc < dest &&
            dest <= lastpc)
          pc += b;
        break;
      }
      case VmOp::CALL:
      case VmOp::TAIL_CALL:
      case VmOp::CALL_CODE:
      case VmOp::TAIL_CALL_CODE:
        if (b != 0 && !reg_ok(p, a + b - 1)) return false;
        if (c == 0) {
          if (!open_use_ok(p, pc)) return false;
        } else if (c >= 2 && !reg_ok(p, a + c - 2)) {
          return false;
        }
        if (reg >= a) *last = pc;
        break;
      case VmOp::RETURN:
        // C = 1 returns from a gosub; every other C returns values.
        if (c != 1 && b >= 2 && !reg_ok(p, a + b - 2)) return false;
        break;
      case VmOp::SET_LIST:
        if (!reg_ok(p, a + (b % VM_FIELDS_PER_FLUSH) + 1)) return false;
        break;
      case VmOp::CLOSURE: {
        if (b >= p->size_p || !p->p[b]) return false;
        int nup = p->p[b]->nups;
        if (pc + nup >= size) return false;
        for (int j = 1; j <= nup; j++) {
          VmOp o = vm_get_op(p->code[pc + j]);
          if (o != VmOp::MOVE && o != VmOp::GET_UPVALUE) return false;
        }
        break;
      }
      default: break;
    }
  }
  return true;
}

const char* constant_name(const VmProto* p, int rk) {
  if (vm_is_k(rk)) {
    int k = rk - VM_RK_CONST;
    if (k < p->size_k && val_is_string(&p->k[k])) return vmstr_data(val_str(&p->k[k]));
  }
  return "?";
}

const char* local_name(const VmProto* p, int n, int pc) {
  for (int i = 0; i < p->size_locvars && p->locvars[i].start_pc <= pc; i++) {
    if (pc < p->locvars[i].end_pc && --n == 0)
      return p->locvars[i].name ? vmstr_data(p->locvars[i].name) : nullptr;
  }
  return nullptr;
}

}  // namespace

bool vm_code_check(const VmProto* p) {
  int last;
  return symbolic_run(p, p->size_code, NO_REG, &last, false);
}

void vm_code_specialize(VmProto* p) {
  for (int pc = 0; pc < p->size_code; pc++) {
    const uint32_t i = p->code[pc];
    const VmOp op = vm_get_op(i);
    if (!vm_has_forms(op)) continue;
    const int a = vm_get_a(i), b = vm_get_b(i), c = vm_get_c(i);
    const auto number_k = [p](int rk) { return vm_is_k(rk) && val_is_number(&p->k[rk - VM_RK_CONST]); };
    VmArithForm form;
    if (!vm_is_k(b) && !vm_is_k(c)) form = a == b ? VM_FORM_BR : VM_FORM_RR;
    else if (!vm_is_k(b) && number_k(c)) form = a == b ? VM_FORM_BN : VM_FORM_RN;
    else if (number_k(b) && !vm_is_k(c)) form = VM_FORM_NR;
    else continue;
    uint32_t n = vm_form_opcode(op, form);
    if (n == 0) n = vm_form_opcode(op, VM_FORM_RN);  // DIV into B's register by a constant
    p->code[pc] = (i & ~0x3fu) | n;
  }
}

int vm_code_last_writer(const VmProto* p, int lastpc, int reg) {
  int last;
  if (lastpc > p->size_code) lastpc = p->size_code;
  if (!symbolic_run(p, lastpc, reg, &last, true)) return -1;
  return last;
}

const char* vm_code_register_name(const VmProto* p, int pc, int reg, const char** namewhat) {
  for (int depth = 0; depth < VM_MAX_REGISTERS; depth++) {
    if (const char* name = local_name(p, reg + 1, pc)) {
      *namewhat = "local";
      return name;
    }
    int last = vm_code_last_writer(p, pc, reg);
    if (last < 0) break;
    const uint32_t i = vm_public_instruction(p->code[last]);
    switch (vm_get_op(i)) {
      case VmOp::GET_GLOBAL: {
        int k = vm_get_bx(i);
        if (k < p->size_k && val_is_string(&p->k[k])) {
          *namewhat = "global";
          return vmstr_data(val_str(&p->k[k]));
        }
        break;
      }
      case VmOp::MOVE: {
        int a = vm_get_a(i), b = vm_get_b(i);
        if (b < a) {
          reg = b;  // the name of the register it was copied from
          continue;
        }
        break;
      }
      case VmOp::GET_TABLE:
        *namewhat = "field";
        return constant_name(p, vm_get_c(i));
      case VmOp::SELF:
        *namewhat = "method";
        return constant_name(p, vm_get_c(i));
      default: break;
    }
    break;
  }
  *namewhat = nullptr;
  return nullptr;
}
