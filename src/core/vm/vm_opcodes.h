// Instruction encoding of the script machine: 45 opcodes in a 32-bit word.
//
//   bits 0-5 opcode | 6-14 C | 15-23 B | 24-31 A
//   Bx = bits 6-23 (unsigned), sBx = Bx - 131071
//   J  = bits 6-29 (jump offset J - 8388607), bits 30-31 jump flags
//
// Register/constant operands (RK) below 250 name registers, from 250 on
// constants (operand - 250). Every jump and sBx move counts from the
// instruction after the jumping one.
#pragma once

#include <cstdint>
#include <string_view>

using VmInstruction = uint32_t;

enum class VmOp : uint8_t {
  MOVE = 0,
  LOAD_CONST = 1,
  LOAD_BOOL = 2,
  LOAD_NIL = 3,
  GET_UPVALUE = 4,
  GET_GLOBAL = 5,
  GET_TABLE = 6,
  SET_GLOBAL = 7,
  SET_UPVALUE = 8,
  SET_TABLE = 9,
  NEW_TABLE = 10,
  ADD = 11,
  SUB = 12,
  MUL = 13,
  DIV = 14,
  INT_DIV = 15,
  MOD = 16,
  SHL = 17,
  SHR = 18,
  BIT_OR = 19,
  BIT_AND = 20,
  BIT_XOR = 21,
  POW = 22,
  NEG = 23,
  NOT = 24,
  BIT_NOT = 25,
  CONCAT = 26,
  JUMP = 27,
  EQ = 28,
  LT = 29,
  LE = 30,
  TEST = 31,
  CALL = 32,
  TAIL_CALL = 33,
  RETURN = 34,
  FOR_STEP = 35,
  FOR_IN_STEP = 36,
  FOR_IN_PREP = 37,
  SET_LIST = 38,
  SET_LIST_OPEN = 39,
  CLOSE = 40,
  CLOSURE = 41,
  SELF = 42,
  CALL_CODE = 43,
  TAIL_CALL_CODE = 44,
};

constexpr int VM_OPCODE_COUNT = 45;

// Field widths and positions.
constexpr int VM_SIZE_OP = 6;
constexpr int VM_SIZE_A = 8;
constexpr int VM_SIZE_B = 9;
constexpr int VM_SIZE_C = 9;
constexpr int VM_SIZE_BX = VM_SIZE_B + VM_SIZE_C;
constexpr int VM_SIZE_J = 24;
constexpr int VM_POS_C = 6;
constexpr int VM_POS_B = 15;
constexpr int VM_POS_A = 24;
constexpr int VM_POS_BX = 6;
constexpr int VM_POS_J = 6;
constexpr int VM_POS_JFLAGS = 30;

constexpr uint32_t VM_MAXARG_A = (1u << VM_SIZE_A) - 1;
constexpr uint32_t VM_MAXARG_B = (1u << VM_SIZE_B) - 1;
constexpr uint32_t VM_MAXARG_C = (1u << VM_SIZE_C) - 1;
constexpr uint32_t VM_MAXARG_BX = (1u << VM_SIZE_BX) - 1;
constexpr int32_t VM_MAXARG_SBX = 131071;
constexpr uint32_t VM_MAXARG_J = (1u << VM_SIZE_J) - 1;
constexpr int32_t VM_JUMP_BIAS = 8388607;
// Jump flags (bits 30-31) that make JUMP push its return position first.
constexpr uint32_t VM_JUMP_GOSUB = 2;

// Register limit of one function; RK operands from here on are constants.
constexpr int VM_MAX_REGISTERS = 250;
constexpr int VM_RK_CONST = 250;
// SET_LIST stores at most this many values per instruction (Bx mod 32 + 1).
constexpr int VM_FIELDS_PER_FLUSH = 32;

// ---- Field extraction (inline in the hot path) ----------------------------
inline constexpr VmOp vm_get_op(VmInstruction i) { return static_cast<VmOp>(i & 0x3f); }
inline constexpr int vm_get_opcode(VmInstruction i) { return static_cast<int>(i & 0x3f); }
inline constexpr int vm_get_a(VmInstruction i) { return static_cast<int>(i >> VM_POS_A); }
inline constexpr int vm_get_b(VmInstruction i) { return static_cast<int>((i >> VM_POS_B) & VM_MAXARG_B); }
inline constexpr int vm_get_c(VmInstruction i) { return static_cast<int>((i >> VM_POS_C) & VM_MAXARG_C); }
inline constexpr int vm_get_bx(VmInstruction i) { return static_cast<int>((i >> VM_POS_BX) & VM_MAXARG_BX); }
inline constexpr int vm_get_sbx(VmInstruction i) { return vm_get_bx(i) - VM_MAXARG_SBX; }
inline constexpr int vm_get_jump(VmInstruction i) {
  return static_cast<int>((i >> VM_POS_J) & VM_MAXARG_J) - VM_JUMP_BIAS;
}
inline constexpr int vm_get_jump_flags(VmInstruction i) { return static_cast<int>(i >> VM_POS_JFLAGS); }
inline constexpr bool vm_is_k(int rk) { return rk >= VM_RK_CONST; }

// ---- Load-time forms (never in a chunk) -------------------------------------
// Once a function has passed the code check, the loader gives each ADD, SUB,
// MUL and DIV whose operands are two registers, a register and a number
// constant, or a number constant and a register an opcode of its own form
// (45 and up), so that the interpreter takes its operands without the
// register-or-constant test and, for the constant, without its type test.
// When the result goes to B's register (x = x + y) the result's slot is B's
// and keeps its number tag. Readers of loaded code other than the
// interpreter (the code check's symbolic pass, the debug names, the chunk
// writer) see the instruction as it was through vm_public_instruction.
enum VmArithForm : int {
  VM_FORM_RR = 0,  // two registers
  VM_FORM_RN = 1,  // a register and a number constant
  VM_FORM_NR = 2,  // a number constant and a register
  VM_FORM_BR = 3,  // two registers, the result into B's
  VM_FORM_BN = 4,  // a register and a number constant, the result into B's
};
constexpr int VM_FORM_FIRST = VM_OPCODE_COUNT;
constexpr int VM_FORM_OPS = 4;  // ADD, SUB, MUL, DIV
// The opcodes run out at DIV in the last form: a division into B's register
// by a constant keeps the form RN.
constexpr int VM_FORM_END = 64;
static_assert(static_cast<int>(VmOp::DIV) - static_cast<int>(VmOp::ADD) == VM_FORM_OPS - 1, "ADD, SUB, MUL, DIV in a row");
static_assert(VM_FORM_FIRST + VM_FORM_BN * VM_FORM_OPS + 3 == VM_FORM_END, "every form but the last DIV fits the 6-bit opcode");

inline constexpr bool vm_has_forms(VmOp op) { return op >= VmOp::ADD && op <= VmOp::DIV; }
// The opcode of op in a form, 0 (MOVE) when it has none.
inline constexpr uint32_t vm_form_opcode(VmOp op, VmArithForm form) {
  const uint32_t n = VM_FORM_FIRST + form * VM_FORM_OPS + (static_cast<uint32_t>(op) - static_cast<uint32_t>(VmOp::ADD));
  return n < VM_FORM_END ? n : 0;
}
inline constexpr VmInstruction vm_public_instruction(VmInstruction i) {
  const uint32_t form_op = (i & 0x3f) - static_cast<uint32_t>(VM_FORM_FIRST);
  if (form_op >= static_cast<uint32_t>(VM_FORM_END - VM_FORM_FIRST)) return i;
  return (i & ~0x3fu) | (static_cast<uint32_t>(VmOp::ADD) + form_op % VM_FORM_OPS);
}

// ---- Encoding (tools and tests) ---------------------------------------------
inline constexpr VmInstruction vm_encode_abc(VmOp op, int a, int b, int c) {
  return static_cast<uint32_t>(op) | (static_cast<uint32_t>(a) & VM_MAXARG_A) << VM_POS_A |
         (static_cast<uint32_t>(b) & VM_MAXARG_B) << VM_POS_B |
         (static_cast<uint32_t>(c) & VM_MAXARG_C) << VM_POS_C;
}
inline constexpr VmInstruction vm_encode_abx(VmOp op, int a, int bx) {
  return static_cast<uint32_t>(op) | (static_cast<uint32_t>(a) & VM_MAXARG_A) << VM_POS_A |
         (static_cast<uint32_t>(bx) & VM_MAXARG_BX) << VM_POS_BX;
}
inline constexpr VmInstruction vm_encode_asbx(VmOp op, int a, int sbx) {
  return vm_encode_abx(op, a, sbx + VM_MAXARG_SBX);
}
// flags: 0 plain jump, VM_JUMP_GOSUB to push the return position.
inline constexpr VmInstruction vm_encode_jump(int offset, int flags = 0) {
  return static_cast<uint32_t>(VmOp::JUMP) |
         (static_cast<uint32_t>(offset + VM_JUMP_BIAS) & VM_MAXARG_J) << VM_POS_J |
         (static_cast<uint32_t>(flags) & 3u) << VM_POS_JFLAGS;
}

// ---- Opcode modes (used by the load-time check and the tools) ---------------
enum VmOpMode : uint8_t { VM_MODE_ABC = 0, VM_MODE_ABX = 1, VM_MODE_ASBX = 2, VM_MODE_J = 3 };

enum VmOpFlag : uint8_t {
  VM_OPF_TEST = 1 << 0,  // the next instruction is a JUMP
  VM_OPF_BREG = 1 << 1,  // B names a register
  VM_OPF_BRK = 1 << 2,   // B names a register or a constant
  VM_OPF_CRK = 1 << 3,   // C names a register or a constant
  VM_OPF_SETA = 1 << 4,  // the instruction writes R(A)
  VM_OPF_K = 1 << 5,     // Bx is a constant index
};

struct VmOpInfo {
  const char* name;
  uint8_t mode;   // VmOpMode
  uint8_t flags;  // VmOpFlag bits
};

#define PM_ABC(n, f) {n, VM_MODE_ABC, (f)}
// Indexed by opcode number; names are the listing names of the tools.
inline constexpr VmOpInfo vm_opcode_info[VM_OPCODE_COUNT] = {
    PM_ABC("MOVE", VM_OPF_BREG | VM_OPF_SETA),
    {"LOAD_CONST", VM_MODE_ABX, VM_OPF_K | VM_OPF_SETA},
    PM_ABC("LOAD_BOOL", VM_OPF_SETA),
    PM_ABC("LOAD_NIL", VM_OPF_BREG | VM_OPF_SETA),
    PM_ABC("GET_UPVALUE", VM_OPF_SETA),
    {"GET_GLOBAL", VM_MODE_ABX, VM_OPF_K | VM_OPF_SETA},
    PM_ABC("GET_TABLE", VM_OPF_BREG | VM_OPF_CRK | VM_OPF_SETA),
    {"SET_GLOBAL", VM_MODE_ABX, VM_OPF_K},
    PM_ABC("SET_UPVALUE", 0),
    PM_ABC("SET_TABLE", VM_OPF_BRK | VM_OPF_CRK),
    PM_ABC("NEW_TABLE", VM_OPF_SETA),
    PM_ABC("ADD", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("SUB", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("MUL", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("DIV", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("INT_DIV", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("MOD", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("SHL", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("SHR", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("BIT_OR", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("BIT_AND", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("BIT_XOR", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("POW", VM_OPF_BRK | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("NEG", VM_OPF_BREG | VM_OPF_SETA),
    PM_ABC("NOT", VM_OPF_BREG | VM_OPF_SETA),
    PM_ABC("BIT_NOT", VM_OPF_BREG | VM_OPF_SETA),
    PM_ABC("CONCAT", VM_OPF_BREG | VM_OPF_CRK | VM_OPF_SETA),
    {"JUMP", VM_MODE_J, 0},
    PM_ABC("EQ", VM_OPF_TEST | VM_OPF_BRK | VM_OPF_CRK),
    PM_ABC("LT", VM_OPF_TEST | VM_OPF_BRK | VM_OPF_CRK),
    PM_ABC("LE", VM_OPF_TEST | VM_OPF_BRK | VM_OPF_CRK),
    PM_ABC("TEST", VM_OPF_TEST | VM_OPF_BREG | VM_OPF_SETA),
    PM_ABC("CALL", 0),
    PM_ABC("TAIL_CALL", 0),
    PM_ABC("RETURN", 0),
    {"FOR_STEP", VM_MODE_ASBX, 0},
    PM_ABC("FOR_IN_STEP", VM_OPF_TEST),
    {"FOR_IN_PREP", VM_MODE_ASBX, 0},
    {"SET_LIST", VM_MODE_ABX, 0},
    {"SET_LIST_OPEN", VM_MODE_ABX, 0},
    PM_ABC("CLOSE", 0),
    {"CLOSURE", VM_MODE_ABX, VM_OPF_SETA},
    PM_ABC("SELF", VM_OPF_BREG | VM_OPF_CRK | VM_OPF_SETA),
    PM_ABC("CALL_CODE", 0),
    PM_ABC("TAIL_CALL_CODE", 0),
};
#undef PM_ABC

inline const char* vm_opcode_name(int op) {
  return op >= 0 && op < VM_OPCODE_COUNT ? vm_opcode_info[op].name : nullptr;
}

// The opcode number of a listing name (exact spelling), -1 when unknown.
inline int vm_opcode_by_name(std::string_view name) {
  for (int op = 0; op < VM_OPCODE_COUNT; op++)
    if (name == vm_opcode_info[op].name) return op;
  return -1;
}
