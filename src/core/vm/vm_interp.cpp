// The interpreter loop. The position, the frame base and the constants of
// the running function live in locals; operands are decoded inline and the
// arithmetic, bitwise and comparison opcodes take a fast path when both
// operands are numbers. Dispatch jumps through a table of labels indexed by
// the instruction's low byte (the 6-bit opcode repeated four times, so no
// mask and no range check). While a line/count hook
// is traced (`trap`, the traced hook bits, re-read after anything that can
// call out: only native code changes the hook) the dispatch goes through a
// second table whose every entry leads to the hook. The stop flag and the
// hook request kept in its word are tested where the code can go on for
// long or where native code can have set them: at every jump back, every
// script call and return, and after every call out (which then also sends
// the next instruction to the test). Straight code between two of those is
// short, so a stop or request from another thread is seen as promptly. A
// line hook set on request is not traced until it is requested. Nothing
// here allocates per instruction.
//
// Invariants while a script frame runs: s->top is the frame's top (above
// every register), except between an open call and the instruction that
// takes its results; the base is re-read after anything that can call out,
// since calls and the collector may move the slot and frame arrays.
#include "core/vm/vm_interp.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/error/error.h"
#include "core/vm/vm_call.h"
#include "core/vm/vm_debug_access.h"
#include "core/vm/vm_opcodes.h"

int VmCallSite = 0;
int VmJumpDistance = 0;

namespace {

inline int frame_index(VmState* s) { return static_cast<int>(s->ci - s->base_ci); }

// Numbers and nil count as numbers in place; anything else is no loop value.
inline bool for_operand(VmValue* slot) {
  if (val_is_number(slot)) return true;
  VmValue tmp;
  const VmValue* n = value_to_number(slot, &tmp);
  if (!n) return false;
  val_set_number(slot, val_num(n));
  return true;
}

// FOR_STEP's operands when one is not a number: limit and step converted in
// place; false when the index is no number or limit or step cannot be one.
[[gnu::noinline]] bool for_operands(VmValue* ra) {
  return val_is_number(ra) && for_operand(ra + 1) && for_operand(ra + 2);
}

// The B and C fields times the size of a value.
static_assert(sizeof(VmValue) == 16 && VM_POS_B >= 4 && VM_POS_C >= 4, "fields decoded as byte offsets");
// In 64 bits, so that the offset needs no zero-extension before the address
// arithmetic.
inline uint64_t byte_a(uint64_t i) { return (i >> (VM_POS_A - 4)) & (VM_MAXARG_A << 4); }
inline uint64_t byte_b(uint64_t i) { return (i >> (VM_POS_B - 4)) & (VM_MAXARG_B << 4); }
inline uint64_t byte_c(uint64_t i) { return (i >> (VM_POS_C - 4)) & (VM_MAXARG_C << 4); }
template <class T>
inline T* slot_at(T* base, uint64_t bytes) {
  return reinterpret_cast<T*>(reinterpret_cast<std::conditional_t<std::is_const_v<T>, const char, char>*>(base) + bytes);
}

// pc + vm_get_jump(j) with the bias in the address arithmetic (one address
// computation, no 32-bit subtraction and sign extension).
inline const uint32_t* jump_target(const uint32_t* pc, uint32_t j) {
  return pc + static_cast<ptrdiff_t>((j >> VM_POS_J) & VM_MAXARG_J) - VM_JUMP_BIAS;
}

// A jump's offset with its flags above it, less the bias: below
// VM_FORWARD_LIMIT exactly when the jump is a plain one (no flags) that goes
// forward, and then it is the distance. One comparison instead of a flags
// test and a direction test on the common jump out of an if.
inline uint32_t forward_distance(uint32_t j) { return (j >> VM_POS_J) - static_cast<uint32_t>(VM_JUMP_BIAS); }
constexpr uint32_t VM_FORWARD_LIMIT = (1u << VM_SIZE_J) - static_cast<uint32_t>(VM_JUMP_BIAS);
static_assert(VM_POS_J + VM_SIZE_J == VM_POS_JFLAGS && VM_POS_JFLAGS + 2 == 32, "the flags sit right above the offset");

// pc + vm_get_sbx(i), the same way.
inline const uint32_t* sbx_target(const uint32_t* pc, uint32_t i) {
  return pc + static_cast<ptrdiff_t>((i >> VM_POS_BX) & VM_MAXARG_BX) - VM_MAXARG_SBX;
}

}  // namespace

// Every handler ends in its own dispatch: GCC would otherwise merge their
// identical tails into one, an extra jump per instruction and one indirect
// jump for the branch predictor to guess every opcode at. Partial
// redundancy elimination only moves work between handlers here (measured:
// more instructions on the call-heavy programs with it). Without if-conversion
// a register-or-constant operand is a test and a jump instead of two
// addresses and a conditional move (fewer instructions, no slower).
#if defined(__GNUC__) && !defined(__clang__)
#define PM_OWN_DISPATCH __attribute__((optimize("no-crossjumping", "no-tree-pre", "no-if-conversion", "no-if-conversion2")))
#else
#define PM_OWN_DISPATCH
#endif

PM_OWN_DISPATCH VmValue* vm_execute(VmState* s) {
  const int entry = frame_index(s);
  const uint32_t* pc = nullptr;
  VmScriptClosure* cl;
  const VmValue* k;
  VmValue* base;

#define RA() slot_at(base, byte_a(i))
// B and C are decoded as byte offsets (shifted 4 bits less and masked), so
// the slot is one addition and a constant one displaced load; a register is
// the expected case, a constant the jump out of line.
#define RB() slot_at(base, byte_b(i))
#define RK(x) (__builtin_expect((x) >= VM_RK_CONST * sizeof(VmValue), 0) ? slot_at(k, (x) - VM_RK_CONST * sizeof(VmValue)) : slot_at(base, (x)))
#define RKB() RK(byte_b(i))
#define RKC() RK(byte_c(i))
// Operands whose kind the load-time form tells.
#define RC() slot_at(base, byte_c(i))
#define KB() slot_at(k, byte_b(i) - VM_RK_CONST * sizeof(VmValue))
#define KC() slot_at(k, byte_c(i) - VM_RK_CONST * sizeof(VmValue))
// Anything that can call out may move the slot array.
#define SAVEPC() (pc_mem = pc)
#define RAISE(code)               \
  do {                            \
    SAVEPC();                     \
    vm_raise_error(s, code);      \
  } while (0)
// After a call out: the hook bits again, and an on-request hook asked for
// by native code starts tracing with this instruction as the last one seen.
// The next instruction goes to the test when the stop flag's word is set.
#define RELOAD_TRAP()                                                                      \
  do {                                                                                     \
    trap = s->hook_trap;                                                                   \
    if (__builtin_expect(s->hook_on_request && !trap && (g_stop_flag.load(std::memory_order_relaxed) & VM_HOOK_REQUEST_BIT), 0)) \
      trap = vm_hook_arm(s, pc);                                                           \
    disp = (trap | g_stop_flag.load(std::memory_order_relaxed)) ? trap_labels : labels;  \
  } while (0)
#define SET_DISP() (disp = trap ? trap_labels : labels)
#define PROTECT(x)                                 \
  do {                                             \
    SAVEPC();                                      \
    x;                                             \
    base = s->base;                                \
    RELOAD_TRAP();                                 \
  } while (0)
// The empty asm keeps the position's increment ahead of the label load, so
// that GCC folds the load into the jump (one host instruction less for every
// instruction run).
#define DISPATCH()                  \
  do {                              \
    i = *pc;                        \
    pc++;                           \
    asm("" : "+r"(pc));             \
    goto *disp[i & 0xff];           \
  } while (0)
// At a taken jump, a call and a return: the stop flag's word first.
#define DISPATCH_CHECKED()                                                         \
  do {                                                                             \
    if (__builtin_expect(g_stop_flag.load(std::memory_order_relaxed) != 0, 0)) goto attention; \
    DISPATCH();                                                                    \
  } while (0)
#define CASE(name) op_##name:
// Takes the JUMP that follows a test; a gosub jump runs as an instruction
// of its own so that it pushes its return position.
#define TAKE_JUMP()                                                  \
  do {                                                               \
    const uint32_t j_ = *pc;                                         \
    if (vm_get_jump_flags(j_) != static_cast<int>(VM_JUMP_GOSUB)) pc = jump_target(pc + 1, j_);   \
  } while (0)
// A test's outcome: the JUMP that follows is taken or skipped. Only a jump
// back can close a loop, so only then is the stop flag's word tested (a
// gosub jump tests it when it runs).
#define TAKE_JUMP_IF(cond)                                            \
  do {                                                                \
    if (!(cond)) {                                                    \
      pc++;                                                           \
      DISPATCH();                                                     \
    }                                                                 \
    const uint32_t j_ = *pc;                                          \
    const uint32_t fwd_ = forward_distance(j_);                       \
    if (fwd_ < VM_FORWARD_LIMIT) {                                    \
      pc += 1 + fwd_;                                                 \
      DISPATCH();                                                     \
    }                                                                 \
    if (vm_get_jump_flags(j_) == static_cast<int>(VM_JUMP_GOSUB)) DISPATCH(); \
    const uint32_t* const to_ = jump_target(pc + 1, j_);              \
    const bool back_ = to_ <= pc;                                     \
    pc = to_;                                                         \
    if (back_) DISPATCH_CHECKED();                                    \
    DISPATCH();                                                       \
  } while (0)
// Arithmetic and bitwise opcodes: the operands as rb and rc, numbers the
// test of the fast path, guard what it checks before the result.
#define ARITH_OF(RBX, RCX, numbers, ev, guard, value)               \
  {                                                                 \
    const VmValue* rb = RBX;                                        \
    const VmValue* rc = RCX;                                        \
    if (__builtin_expect(numbers, 1)) {                             \
      const double nb = val_num(rb), nc = val_num(rc);              \
      guard;                                                        \
      val_set_number(RA(), value);                                  \
    } else {                                                        \
      PROTECT(value_arith(s, RA(), rb, rc, ev));                    \
    }                                                               \
    DISPATCH();                                                     \
  }
#define ARITH(ev, guard, value) ARITH_OF(RKB(), RKC(), val_is_number(rb) && val_is_number(rc), ev, guard, value)
// The load-time forms of ADD, SUB, MUL and DIV (see vm_opcodes.h); with
// the result into B's register, a number already, its tag stays.
#define ARITH_INTO_B(RCX, numbers, ev, guard, value)                \
  {                                                                 \
    VmValue* const rb = RB();                                       \
    const VmValue* rc = RCX;                                        \
    if (__builtin_expect(numbers, 1)) {                             \
      const double nb = val_num(rb), nc = val_num(rc);              \
      guard;                                                        \
      rb->v.n = value;                                              \
    } else {                                                        \
      PROTECT(value_arith(s, rb, rb, rc, ev));                      \
    }                                                               \
    DISPATCH();                                                     \
  }
#define ARITH_FORMS(name, ev, guard, value)                                                        \
  CASE(name) ARITH(ev, guard, value)                                                               \
  CASE(name##_RR) ARITH_OF(RB(), RC(), val_is_number(rb) && val_is_number(rc), ev, guard, value)   \
  CASE(name##_RN) ARITH_OF(RB(), KC(), val_is_number(rb), ev, guard, value)                        \
  CASE(name##_NR) ARITH_OF(KB(), RC(), val_is_number(rc), ev, guard, value)                        \
  CASE(name##_BR) ARITH_INTO_B(RC(), val_is_number(rb) && val_is_number(rc), ev, guard, value)

  const uint32_t* pc_mem = nullptr;  // the position others read through pc_ref, stored before calling out
  uint64_t i = 0;  // the instruction, zero-extended (see byte_b)
  int trap = 0;
  int nested = 0;  // script frames this run entered above its first one
  // Set once this run pushed a gosub entry: only this run pushes entries for
  // the frames it entered, so until then their returns have none to drop.
  bool gosubs = false;
  // How a native callee ended (vm_precall's answer), for native_done.
  int nkind = 0;
  VmValue* nfirst = nullptr;
  ErrorCode ncode = 0;
  VmTable* const no_meta = val_is_table(&s->g->default_meta) ? val_table(&s->g->default_meta) : nullptr;
  // Indexed by the instruction's low byte: the opcode and two bits of C, so
  // the 64 labels repeat four times (a byte load needs no mask).
#define OPCODE_LABELS                                                                     \
  &&op_MOVE, &&op_LOAD_CONST, &&op_LOAD_BOOL, &&op_LOAD_NIL, &&op_GET_UPVALUE,            \
      &&op_GET_GLOBAL, &&op_GET_TABLE, &&op_SET_GLOBAL, &&op_SET_UPVALUE, &&op_SET_TABLE, \
      &&op_NEW_TABLE, &&op_ADD, &&op_SUB, &&op_MUL, &&op_DIV, &&op_INT_DIV, &&op_MOD,     \
      &&op_SHL, &&op_SHR, &&op_BIT_OR, &&op_BIT_AND, &&op_BIT_XOR, &&op_POW, &&op_NEG,    \
      &&op_NOT, &&op_BIT_NOT, &&op_CONCAT, &&op_JUMP, &&op_EQ, &&op_LT, &&op_LE,          \
      &&op_TEST, &&op_CALL, &&op_TAIL_CALL, &&op_RETURN, &&op_FOR_STEP,                  \
      &&op_FOR_IN_STEP, &&op_FOR_IN_PREP, &&op_SET_LIST, &&op_SET_LIST, &&op_CLOSE,       \
      &&op_CLOSURE, &&op_SELF, &&op_CALL, &&op_TAIL_CALL,                                 \
      /* 45 .. 63: the load-time forms, given after the code check */                     \
      &&op_ADD_RR, &&op_SUB_RR, &&op_MUL_RR, &&op_DIV_RR, &&op_ADD_RN, &&op_SUB_RN,       \
      &&op_MUL_RN, &&op_DIV_RN, &&op_ADD_NR, &&op_SUB_NR, &&op_MUL_NR, &&op_DIV_NR,       \
      &&op_ADD_BR, &&op_SUB_BR, &&op_MUL_BR, &&op_DIV_BR, &&op_ADD_BN, &&op_SUB_BN,       \
      &&op_MUL_BN
  static void* const labels[256] = {OPCODE_LABELS, OPCODE_LABELS, OPCODE_LABELS, OPCODE_LABELS};
#undef OPCODE_LABELS
  static_assert(VM_OPCODE_COUNT == 45 && VM_FORM_END == 64, "one label per opcode and form");
  static_assert(VM_SIZE_OP == 6, "the opcode is the low 6 bits of the byte the tables are indexed by");
#define T4 &&traced, &&traced, &&traced, &&traced
#define T16 T4, T4, T4, T4
  static void* const trap_labels[256] = {T16, T16, T16, T16, T16, T16, T16, T16,
                                          T16, T16, T16, T16, T16, T16, T16, T16};
#undef T16
#undef T4
  void* const* disp = labels;

callentry:
  if (s->hook_mask & VM_MASK_CALL) {
    s->ci->pc_ref = &pc_mem;
    pc = pc_mem = s->ci->saved_pc;
    vm_hook_call(s, VM_HOOK_CALL, -1);
  }
  // The first frame of this run, or one that vm_precall set up.
  s->ci->pc_ref = &pc_mem;
  // A frame this run returns to keeps the position variable it was entered with.
retcaller:
  trap = s->hook_trap;
  SET_DISP();
  // Without a call out since the hook bits were last read they are current.
retframe : {
  VmCallFrame* ci = s->ci;
  // The saved position stays valid: the line tracing compares with it, so a
  // return to the line of the call is no new line.
  ci->state = VM_CI_HASFRAME | VM_CI_SAVEDPC;
  pc = ci->saved_pc;
  cl = static_cast<VmScriptClosure*>(val_closure(s->base - 1));
  k = cl->proto->k;
  base = s->base;
}
  DISPATCH_CHECKED();

traced:
  // Through the second table: the instruction is fetched already.
  pc--;
attention:
  // The stop flag, a line/count hook is traced, or a hook was requested.
  if (err_stop_flag()) goto stopped;
  if (!trap) {
    disp = labels;
    if (!s->hook_on_request || !(g_stop_flag.load(std::memory_order_relaxed) & VM_HOOK_REQUEST_BIT)) {
      i = *pc++;  // a request for another machine's hook
      goto *labels[i & 0xff];
    }
    // Requested from another thread between two instructions: tracing starts
    // as after installing, this instruction counting as seen, except that a
    // function's first instruction is a new line.
    const bool first = pc == cl->proto->code;
    trap = vm_hook_arm(s, first ? pc : pc + 1);
    SET_DISP();
    if (!first) {
      i = *pc++;
      goto *labels[i & 0xff];
    }
  }
  i = *pc++;
  if ((s->hook_mask & (VM_MASK_LINE | VM_MASK_COUNT)) == VM_MASK_LINE && s->hook_init &&
      cl->proto->size_lineinfo >= cl->proto->size_code) {
    // Line tracing alone, as the player runs scripts, what vm_hook_trace_exec
    // does: the hook runs when the position is not after the saved one (a
    // jump back, a function's first instruction) or the line differs from
    // the saved position's line; then the position is saved.
    const uint32_t* saved = s->ci->saved_pc;
    const VmProto* p = cl->proto;
    const uint32_t* code = p->code;
    const int line = p->lineinfo[pc - code - 1];
    if (!(pc > saved && saved > code && line == p->lineinfo[saved - code - 1]))
      PROTECT(vm_hook_call(s, VM_HOOK_LINE, line));
    s->ci->saved_pc = pc;
  } else if (s->hook_mask & (VM_MASK_LINE | VM_MASK_COUNT)) {
    bool trace = (s->hook_mask & VM_MASK_LINE) != 0;
    if (s->hook_mask & VM_MASK_COUNT) {
      if (--s->hook_count == 0) trace = true;
      else if (s->hook_count < 0) s->hook_count = -1;  // a count of 0 never fires
    }
    if (trace) PROTECT(vm_hook_trace_exec(s));
  } else {
    trap = 0;
    disp = labels;
  }
  goto *labels[i & 0xff];

  CASE(MOVE) {
    *RA() = *RB();
    DISPATCH();
  }
  CASE(LOAD_CONST) {
    *RA() = k[vm_get_bx(i)];
    DISPATCH();
  }
  CASE(LOAD_BOOL) {
    val_set_number(RA(), vm_get_b(i));
    if (vm_get_c(i)) pc++;
    DISPATCH();
  }
  CASE(LOAD_NIL) {
    VmValue* rb = RB();
    for (VmValue* r = RA(); r <= rb; r++) val_set_nil(r);
    DISPATCH();
  }
  CASE(GET_UPVALUE) {
    *RA() = *vmcl_upvals(cl)[vm_get_b(i)]->v;
    DISPATCH();
  }
  CASE(SET_UPVALUE) {
    *vmcl_upvals(cl)[vm_get_b(i)]->v = *RA();
    DISPATCH();
  }
  CASE(GET_GLOBAL) {
    const VmValue* key = k + vm_get_bx(i);
    if (val_is_table(&cl->env)) {
      const VmValue* v = vmtab_find_str(val_table(&cl->env), val_str(key));
      if (!val_is_nil(v)) {
        *RA() = *v;
        DISPATCH();
      }
    }
    PROTECT(value_get(s, &cl->env, key, RA(), false));
    DISPATCH();
  }
  CASE(SET_GLOBAL) {
    const VmValue* key = k + vm_get_bx(i);
    if (val_is_table(&cl->env)) {
      const VmValue* v = vmtab_find_str(val_table(&cl->env), val_str(key));
      if (!val_is_nil(v)) {
        *const_cast<VmValue*>(v) = *RA();
        DISPATCH();
      }
    }
    PROTECT(value_set(s, &cl->env, key, RA()));
    DISPATCH();
  }
  CASE(GET_TABLE) {
    const VmValue* rb = RB();
    const VmValue* rc = RKC();
    if (val_is_table(rb)) {
      VmTable* t = val_table(rb);
      if (val_is_string(rc)) {
        const VmNode* n = vmtab_str_node(t, val_str(rc));
        if (n && !val_is_nil(&n->val)) {
          *RA() = n->val;
          DISPATCH();
        }
      } else {
        VmValue* slot;
        const VmValue* v = val_is_number(rc) && vmtab_array_slot(t, val_num(rc), &slot) ? slot : vmtab_get(t, rc);
        if (!val_is_nil(v)) {
          *RA() = *v;
          DISPATCH();
        }
      }
    }
    PROTECT(value_get(s, rb, rc, RA(), true));
    DISPATCH();
  }
  CASE(SET_TABLE) {
    VmValue* ra = RA();
    const VmValue* rb = RKB();
    const VmValue* rc = RKC();
    if (val_is_table(ra)) {
      VmTable* t = val_table(ra);
      const VmValue* v;
      VmValue* slot;
      if (val_is_string(rb)) {
        const VmNode* n = vmtab_str_node(t, val_str(rb));
        if (n && !val_is_nil(&n->val)) {  // an existing field: a raw write
          *const_cast<VmValue*>(&n->val) = *rc;
          DISPATCH();
        }
        v = n ? &n->val : &vm_nil_value;
      } else if (val_is_number(rb)) {
        v = vmtab_array_slot(t, val_num(rb), &slot) ? slot : vmtab_get(t, rb);
      } else {
        v = vmtab_get(t, rb);
      }
      if (!val_is_nil(v)) {
        // An existing key: a raw write, no event is consulted.
        *const_cast<VmValue*>(v) = *rc;
        DISPATCH();
      }
      if (t->metatable == nullptr || t->metatable == no_meta) {
        // No __newindex can exist: the raw insertion that value_set would do.
        SAVEPC();
        VmValue* slot;
        if (v == &vm_nil_value) {
          slot = vmtab_set_absent(s, t, rb);
        } else {
          // A slot that holds nil (array part or a dead node) is written in place.
          t->absent = 0;
          slot = const_cast<VmValue*>(v);
        }
        *slot = *rc;
        DISPATCH();
      }
    }
    PROTECT(value_set(s, ra, rb, rc));
    DISPATCH();
  }
  CASE(NEW_TABLE) {
    const int b = vm_get_b(i);  // the code check keeps the shift in range
    SAVEPC();
    val_set_table(RA(), vmtab_new(s, (b & 7) << (b >> 3), vm_get_c(i)));
    s->top = s->ci->top;
    PROTECT(gc_check(s));
    DISPATCH();
  }
  ARITH_FORMS(ADD, VM_EV_ADD, , nb + nc)
  CASE(ADD_BN) ARITH_INTO_B(KC(), val_is_number(rb), VM_EV_ADD, , nb + nc)
  ARITH_FORMS(SUB, VM_EV_SUB, , nb - nc)
  CASE(SUB_BN) ARITH_INTO_B(KC(), val_is_number(rb), VM_EV_SUB, , nb - nc)
  ARITH_FORMS(MUL, VM_EV_MUL, , nb * nc)
  CASE(MUL_BN) ARITH_INTO_B(KC(), val_is_number(rb), VM_EV_MUL, , nb * nc)
  ARITH_FORMS(DIV, VM_EV_DIV, if (nc == 0) RAISE(ERR_ZERODIVISION), nb / nc)
  CASE(INT_DIV)
  ARITH(VM_EV_DIVINT, const int64_t d = vm_trunc32(nc); if (d == 0) RAISE(ERR_ZERODIVISION),
        static_cast<double>(static_cast<int64_t>(vm_trunc32(nb)) / d))
  CASE(MOD)
  ARITH(VM_EV_MOD, const int64_t d = vm_trunc32(nc); if (d == 0) RAISE(ERR_ZERODIVISION),
        static_cast<double>(static_cast<int64_t>(vm_trunc32(nb)) % d))
  CASE(SHL) ARITH(VM_EV_LSH, , static_cast<double>(vm_u32(nb) << (vm_trunc32(nc) & 31)))
  CASE(SHR) ARITH(VM_EV_RSH, , static_cast<double>(vm_u32(nb) >> (vm_trunc32(nc) & 31)))
  CASE(BIT_OR) ARITH(VM_EV_OR, , static_cast<double>(vm_u32(nb) | vm_u32(nc)))
  CASE(BIT_AND) ARITH(VM_EV_AND, , static_cast<double>(vm_u32(nb) & vm_u32(nc)))
  CASE(BIT_XOR) ARITH(VM_EV_XOR, , static_cast<double>(vm_u32(nb) ^ vm_u32(nc)))
  CASE(POW) ARITH(VM_EV_POW, , std::pow(nb, nc))
  CASE(NEG) {
    const VmValue* rb = RB();
    if (val_is_number(rb)) val_set_number(RA(), -val_num(rb));
    else PROTECT(value_arith(s, RA(), rb, rb, VM_EV_UNM));
    DISPATCH();
  }
  CASE(NOT) {
    val_set_number(RA(), value_is_false(RB()) ? 1 : 0);
    DISPATCH();
  }
  CASE(BIT_NOT) {
    const VmValue* rb = RB();
    if (val_is_number(rb)) val_set_number(RA(), static_cast<double>(~vm_u32(val_num(rb))));
    else PROTECT(value_arith(s, RA(), rb, rb, VM_EV_NOT));
    DISPATCH();
  }
  CASE(CONCAT) {
    const int b = vm_get_b(i), c = vm_get_c(i);
    PROTECT(value_concat(s, c - b + 1, c));
    *RA() = base[b];
    s->top = s->ci->top;
    PROTECT(gc_check(s));
    DISPATCH();
  }
  CASE(JUMP) {
    const uint32_t fwd = forward_distance(static_cast<uint32_t>(i));
    if (fwd < VM_FORWARD_LIMIT) {
      pc += fwd;
      DISPATCH();
    }
    if (vm_get_jump_flags(i) == static_cast<int>(VM_JUMP_GOSUB)) {
      SAVEPC();
      vm_gosub_push(s, pc);
      gosubs = true;
    }
    const uint32_t* const to = jump_target(pc, i);
    const bool back = to < pc;
    pc = to;
    if (back) DISPATCH_CHECKED();
    DISPATCH();
  }
  CASE(EQ) {
    const VmValue* rb = RKB();
    const VmValue* rc = RKC();
    int res;
    if (__builtin_expect(val_is_number(rb) && val_is_number(rc), 1)) res = val_num(rb) == val_num(rc);
    else if (val_is_string(rb) && val_is_string(rc)) res = val_gc(rb) == val_gc(rc);
    else PROTECT(res = value_equal(s, rb, rc));
    TAKE_JUMP_IF(res == vm_get_a(i));
  }
  CASE(LT) {
    const VmValue* rb = RKB();
    const VmValue* rc = RKC();
    int res;
    if (__builtin_expect(val_is_number(rb) && val_is_number(rc), 1)) res = val_num(rb) < val_num(rc);
    else PROTECT(res = value_less(s, rb, rc));
    TAKE_JUMP_IF(res == vm_get_a(i));
  }
  CASE(LE) {
    const VmValue* rb = RKB();
    const VmValue* rc = RKC();
    int res;
    if (__builtin_expect(val_is_number(rb) && val_is_number(rc), 1)) res = val_num(rb) <= val_num(rc);
    else PROTECT(res = value_less_equal(s, rb, rc));
    TAKE_JUMP_IF(res == vm_get_a(i));
  }
  CASE(TEST) {
    const VmValue* rb = RB();
    if (static_cast<int>(value_is_false(rb)) == vm_get_c(i)) {
      pc++;
      DISPATCH();
    }
    *RA() = *rb;
    TAKE_JUMP_IF(true);
  }
  CASE(TAIL_CALL) {
    // TAIL_CALL and TAIL_CALL_CODE.
    VmValue* ra = RA();
    const int b = vm_get_b(i);
    if (b != 0) s->top = ra + b;
    else if (s->top <= ra) s->top = ra + 1;  // an open argument list never ends below the function
    goto call_out;
  }
  CASE(CALL) {
    // CALL and CALL_CODE.
    VmValue* ra = RA();
    VmValue* top = slot_at(ra, byte_b(i));
    if (top == ra) {  // B = 0
      top = s->top;
      if (top <= ra) top = ra + 1;  // an open argument list never ends below the function
    }
    if (val_is_function(ra) && val_closure(ra)->is_native) {
      // A plain CALL of a native function with room for its slots and its
      // frame, no call or return hook, no call trace and no command hooks:
      // what vm_precall and vm_poscall do, with one call out.
      if (vm_get_op(i) == VmOp::CALL && !(s->hook_mask & (VM_MASK_CALL | VM_MASK_RETURN)) &&
          !vm_trace_native_calls && !vm_command_hooks_on && top + VM_MIN_NATIVE_STACK < s->stack_last &&
          s->ci != s->end_ci) {
        VmCallFrame* ci = s->ci;
        SAVEPC();
        ci->saved_pc = pc;
        VmCallSite = static_cast<int>(pc - cl->proto->code);
        ci++;
        s->ci = ci;
        s->base = ci->base = ra + 1;
        ci->top = top + VM_MIN_NATIVE_STACK;
        ci->state = VM_CI_NATIVE;
        ci->pc_ref = nullptr;
        ci->saved_pc = nullptr;
        ci->tailcalls = 0;
        s->top = top;
        const VmNativeFunction fn = static_cast<VmNativeClosure*>(val_closure(ra))->fn;
        if (fn != vm_get_last_error_command) err_set_last_error(0);
        const int r = fn(s);
        // The slot and frame arrays may have moved.
        if (static_cast<unsigned>(r) > 999u) {
          nkind = vm_native_result(s, r, &nfirst, &ncode, 0);
          goto native_done;
        }
        const int avail = static_cast<int>(s->top - s->base);
        nfirst = s->top - (r < avail ? r : avail);
        nkind = VM_PRECALL_RESULTS;
        const int c = vm_get_c(i);
        if ((c != 1 && c != 2) || (s->hook_mask & VM_MASK_RETURN)) goto native_done;
        // vm_poscall for no result or one.
        if (s->g->gosub_top > 0) vm_gosub_drop(s, frame_index(s));
        ci = s->ci - 1;
        VmValue* const res = s->base - 1;
        if (c == 2) {
          if (nfirst < s->top) *res = *nfirst;
          else val_set_nil(res);
        }
        s->ci = ci;
        base = s->base = ci->base;
        s->top = ci->top;
        RELOAD_TRAP();
        DISPATCH();
      }
    } else if (val_is_function(ra) && !(s->hook_mask & VM_MASK_CALL)) {
      // A script callee with room for its registers and its frame: what
      // vm_precall does, without the call out of the loop.
      VmScriptClosure* ncl = static_cast<VmScriptClosure*>(val_closure(ra));
      VmProto* np = ncl->proto;
      VmCallFrame* caller = s->ci;
      VmValue* ntop = ra + 1 + np->max_stack;
      if (!np->is_vararg && ntop < s->stack_last && caller != s->end_ci) {
        caller->saved_pc = pc;
        caller->state = VM_CI_SAVEDPC | VM_CI_CALLING;
        VmCallFrame* ci = caller + 1;
        s->ci = ci;
        base = ra + 1;
        s->base = ci->base = base;
        ci->top = ntop;
        ci->saved_pc = np->code;
        ci->pc_ref = &pc_mem;
        ci->tailcalls = 0;
        ci->state = VM_CI_HASFRAME | VM_CI_SAVEDPC;
        // Extra arguments are dropped: registers past the parameters start nil.
        VmValue* v = base + np->num_params;
        if (top < v) v = top;
        static_assert(VM_TNIL == 0, "a nil slot is all zero bytes");
        // Two slots per round, each nil with one 16-byte store; the last
        // round ends at the frame's top, overlapping the one before when the
        // count is odd (a slot past the top may be a live register of the
        // caller, whose frame can reach above the callee's).
        VmValue* const last = ntop - 2;
        if (v <= last) {
          std::memset(static_cast<void*>(v), 0, 2 * sizeof(VmValue));
          std::memset(static_cast<void*>(last), 0, 2 * sizeof(VmValue));
          for (v += 2; v < last; v += 2) std::memset(static_cast<void*>(v), 0, 2 * sizeof(VmValue));
        } else if (v < ntop) {
          val_set_nil(v);
        }
        s->top = ntop;
        nested++;
        cl = ncl;
        k = np->k;
        pc = np->code;
        DISPATCH_CHECKED();
      }
    }
    s->top = top;
  }
  call_out : {
    // Every call that vm_precall prepares: native callees, call events,
    // vararg callees, tail calls, call hooks, slots or frames to grow.
    const VmOp op = vm_get_op(i);
    VmValue* ra = RA();
    const bool deliver = op == VmOp::CALL_CODE || op == VmOp::TAIL_CALL_CODE;
    // Only native code reads the call site (label events), and every native
    // callee is called from here or from the inline native call.
    VmCallSite = static_cast<int>(pc - cl->proto->code);
    SAVEPC();
    nfirst = nullptr;
    ncode = 0;
    nkind = vm_precall(s, ra, &nfirst, &ncode, deliver);
    if (nkind == VM_PRECALL_SCRIPT) {
      if (op == VmOp::CALL || op == VmOp::CALL_CODE) {
        nested++;
        VmCallFrame* caller = s->ci - 1;
        caller->saved_pc = pc;
        caller->state = VM_CI_SAVEDPC | VM_CI_CALLING;
      } else {
        // The callee's frame takes the caller's place.
        VmCallFrame* ci = s->ci;
        VmCallFrame* caller = ci - 1;
        base = caller->base;
        ra = RA();
        if (s->open_upval) vm_upval_close(s, base);
        vm_gosub_drop(s, static_cast<int>(caller - s->base_ci));
        int n = 0;
        for (; ra + n < s->top; n++) base[n - 1] = ra[n];
        caller->top = s->top = base + n - 1;
        caller->saved_pc = ci->saved_pc;
        caller->tailcalls++;
        caller->state = VM_CI_SAVEDPC;
        s->ci = caller;
        s->base = caller->base;
      }
      goto callentry;
    }
  }
  native_done : {
    // A native callee ran: nkind, nfirst and ncode say how it ended.
    const int nresults = vm_get_c(i) - 1;
    vm_poscall(s, nresults, nfirst);
    if (nresults >= 0) s->top = s->ci->top;
    base = s->base;
    RELOAD_TRAP();
    if (nkind == VM_PRECALL_ERROR) {
      // Raises, or keeps the code for GetLastError and lets the script go on.
      PROTECT(command_failure(s, ncode));
    } else if (nkind == VM_PRECALL_JUMP) {
      const VmProto* p = cl->proto;
      const int here = static_cast<int>(pc - p->code);
      const int64_t target = static_cast<int64_t>(here) + VmJumpDistance;
      if (target < 0 || target >= p->size_code) RAISE(ERR_FUNCJMP);
      if (ncode == -1) {
        vm_gosub_push(s, pc);
      } else {
        // Back to the instruction before the call: it and the call run again.
        if (here < 2) RAISE(ERR_FUNCJMP);
        vm_gosub_push(s, pc - 2);
      }
      gosubs = true;
      pc = p->code + target;
    }
    DISPATCH();
  }
  CASE(RETURN) {
    VmValue* ra = RA();
    // The compiler's return of one value (B = 2, C = 0) to a script caller
    // that keeps one result or all of them, with no return hook: the result
    // is moved without the loops, and the caller's frame is taken up again
    // from what is at hand.
    constexpr uint32_t bc_mask = (VM_MAXARG_B << VM_POS_B) | (VM_MAXARG_C << VM_POS_C);
    if ((i & bc_mask) == (2u << VM_POS_B) && nested != 0 && !(s->hook_mask & VM_MASK_RETURN)) {
      VmCallFrame* const caller = s->ci - 1;
      // C of the calling instruction: 2 keeps one result, 0 all of them.
      // Tested in place in the instruction word (no shift, no mask).
      const uint32_t call = caller->saved_pc[-1];
      if ((call & ((VM_MAXARG_C & ~2u) << VM_POS_C)) == 0) {
        // The open cells are listed highest slot first.
        if (s->open_upval && static_cast<VmUpvalue*>(s->open_upval)->v >= base) vm_upval_close(s, base);
        if (gosubs) vm_gosub_drop(s, static_cast<int>(s->ci - s->base_ci));
        nested--;
        VmValue* const res = base - 1;
        *res = *ra;
        s->ci = caller;
        base = caller->base;
        s->base = base;
        s->top = (call & (2u << VM_POS_C)) != 0 ? caller->top : res + 1;
        // As at retframe: the saved position stays valid for the line tracing.
        caller->state = VM_CI_HASFRAME | VM_CI_SAVEDPC;
        pc = caller->saved_pc;
        cl = static_cast<VmScriptClosure*>(val_closure(base - 1));
        k = cl->proto->k;
        DISPATCH();
      }
    }
    if (vm_get_c(i) == 1) {
      // Return from a gosub of this frame.
      VmGlobal* g = s->g;
      if (g->gosub_top == 0 || g->gosub[g->gosub_top - 1].frame != frame_index(s))
        RAISE(ERR_RETWOGOSUB);
      pc = g->gosub[--g->gosub_top].pc;
      s->top = s->ci->top;
      DISPATCH_CHECKED();
    }
    const int b = vm_get_b(i);
    VmValue* top = s->top;
    if (b != 0) top = ra + b - 1;
    else if (top < ra) top = ra;
    // The open cells are listed highest slot first.
    if (s->open_upval && static_cast<VmUpvalue*>(s->open_upval)->v >= base) vm_upval_close(s, base);
    VmCallFrame* ci = s->ci;
    if (nested == 0) {  // back to native code
      s->top = top;
      ci->state = VM_CI_SAVEDPC;
      ci->saved_pc = pc;
      return ra;
    }
    nested--;
    VmCallFrame* caller = ci - 1;
    const int caller_c = vm_get_c(caller->saved_pc[-1]);
    int wanted = caller_c - 1;
    VmValue* res = base - 1;
    // Results within the returning frame's slots need no growth (the slow
    // path grows the slots only where it must).
    if ((s->hook_mask & VM_MASK_RETURN) || res + wanted > ci->top) {
      ci->state = VM_CI_SAVEDPC;
      ci->saved_pc = pc;
      s->top = top;
      SAVEPC();
      vm_poscall(s, wanted, ra);
      if (caller_c != 0) s->top = s->ci->top;
      goto retcaller;
    }
    {
      // vm_poscall without the return hooks and the slot growth; the frame
      // left behind is dead, its fields are set afresh by the next call.
      if (gosubs) vm_gosub_drop(s, static_cast<int>(ci - s->base_ci));
      s->ci = caller;
      s->base = caller->base;
      if (wanted == 1) {
        if (ra < top) *res = *ra;
        else val_set_nil(res);
        s->top = caller->top;
      } else {
        while (wanted != 0 && ra < top) {
          *res++ = *ra++;
          wanted--;
        }
        while (wanted-- > 0) val_set_nil(res++);
        s->top = caller_c != 0 ? caller->top : res;
      }
    }
    goto retframe;
  }
  CASE(FOR_STEP) {
    VmValue* ra = RA();
    if (__builtin_expect(!val_is_number(ra) || !val_is_number(ra + 1) || !val_is_number(ra + 2), 0)) {
      if (!for_operands(ra)) RAISE(ERR_VALUEEXPECTED);
    }
    const double step = ra[2].v.n;
    const double idx = ra[0].v.n + step;
    const double limit = ra[1].v.n;
    if (step > 0) {
      if (!(idx <= limit)) DISPATCH();
    } else if (!(idx >= limit)) {
      DISPATCH();
    }
    ra->v.n = idx;  // a number already: the tag stays
    pc = sbx_target(pc, i);
    DISPATCH_CHECKED();
  }
  CASE(FOR_IN_STEP) {
    const int c = vm_get_c(i);
    const int a = vm_get_a(i);
    VmValue* cb = base + a + c + 3;
    cb[0] = base[a];
    cb[1] = base[a + 1];
    cb[2] = base[a + 2];
    s->top = cb + 3;
    // The c + 1 results land from cb on: keep them inside the slots.
    if (s->stack_last - cb <= c + 1) {
      SAVEPC();
      vm_check_slots(s, c + 1);
      base = s->base;
      cb = base + a + c + 3;
    }
    PROTECT(vm_do_call(s, cb, c + 1));  // an iterator's error code is dropped
    s->top = s->ci->top;
    VmValue* ra = base + a + 2;
    cb = ra + c + 1;
    for (int n = 0; n <= c; n++) ra[n] = cb[n];
    if (val_is_nil(ra)) pc++;
    else TAKE_JUMP();
    DISPATCH();
  }
  CASE(FOR_IN_PREP) {
    VmValue* ra = RA();
    if (val_is_table(ra)) {
      ra[1] = ra[0];
      SAVEPC();
      VmString* next = vmstr_new(s, "next", 4);
      *ra = val_is_table(&s->globals) ? *vmtab_get_str(val_table(&s->globals), next) : vm_nil_value;
    }
    pc += vm_get_sbx(i);
    DISPATCH();
  }
  CASE(SET_LIST) {
    // SET_LIST and SET_LIST_OPEN.
    VmValue* ra = RA();
    if (!val_is_table(ra)) RAISE(ERR_TABLEDECLA);
    VmTable* t = val_table(ra);
    int bx = vm_get_bx(i);
    int n;
    if (vm_get_op(i) == VmOp::SET_LIST) {
      n = bx % VM_FIELDS_PER_FLUSH + 1;
    } else {
      n = static_cast<int>(s->top - ra) - 1;
      if (n < 0) n = 0;
      s->top = s->ci->top;
    }
    bx -= bx % VM_FIELDS_PER_FLUSH;
    SAVEPC();
    // Lists count from key 0.
    for (; n > 0; n--) *vmtab_set_int(s, t, bx + n - 1) = ra[n];
    DISPATCH();
  }
  CASE(CLOSE) {
    vm_upval_close(s, RA());
    DISPATCH();
  }
  CASE(CLOSURE) {
    VmProto* np = cl->proto->p[vm_get_bx(i)];
    const int nup = np->nups;
    SAVEPC();
    VmScriptClosure* ncl = vm_closure_new_script(s, nup, &cl->env);
    ncl->proto = np;
    for (int j = 0; j < nup; j++, pc++) {
      if (vm_get_op(*pc) == VmOp::GET_UPVALUE) vmcl_upvals(ncl)[j] = vmcl_upvals(cl)[vm_get_b(*pc)];
      else vmcl_upvals(ncl)[j] = vm_upval_find(s, base + vm_get_b(*pc));
    }
    val_set_closure(RA(), ncl);
    s->top = s->ci->top;
    PROTECT(gc_check(s));
    DISPATCH();
  }
  CASE(SELF) {
    VmValue* ra = RA();
    const VmValue obj = *RB();
    ra[1] = obj;
    const VmValue* rc = RKC();
    if (val_is_table(&obj)) {
      const VmValue* v = val_is_string(rc) ? vmtab_find_str(val_table(&obj), val_str(rc)) : vmtab_get(val_table(&obj), rc);
      if (!val_is_nil(v)) {
        *ra = *v;
        DISPATCH();
      }
    }
    PROTECT(value_get(s, RB(), rc, RA(), false));
    DISPATCH();
  }

stopped : {
  // Every script frame of this run returns with no results.
  VmCallFrame* eci = s->base_ci + entry;
  vm_upval_close(s, eci->base);
  vm_gosub_drop(s, entry + 1);
  s->ci = eci;
  s->base = eci->base;
  s->top = eci->base;
  return s->top;
}

#undef RA
#undef RB
#undef RK
#undef RKB
#undef RKC
#undef RC
#undef KB
#undef KC
#undef PROTECT
#undef RELOAD_TRAP
#undef SAVEPC
#undef RAISE
#undef TAKE_JUMP
#undef TAKE_JUMP_IF
#undef DISPATCH
#undef DISPATCH_CHECKED
#undef SET_DISP
#undef CASE
#undef ARITH
#undef ARITH_OF
#undef ARITH_FORMS
#undef ARITH_INTO_B
}
