// Programmatic builder of binary chunks for tests and test tools.
//
// Independent of the script machine: it re-derives the chunk layout and the
// instruction encoding, so a fault in the machine's loader or dumper cannot be
// hidden by sharing code with it. Everything is written exactly as given (no
// source-name elision, no count fixing), so tests can also build bad chunks.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Opcodes, in the machine's numbering.
enum class AsmOp : uint8_t {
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
inline constexpr int kAsmOpCount = 45;

// Operand layout of an opcode.
enum class AsmOpMode : uint8_t {
  ABC,   // A, B, C
  ABx,   // A and unsigned 18-bit Bx
  AsBx,  // A and signed sBx
  J,     // 24-bit jump offset and two flag bits (JUMP only)
};

// Upper-case name ("MOVE", "INT_DIV"...); nullptr for a number >= kAsmOpCount.
const char* asm_op_name(AsmOp op);
// Case-insensitive lookup of an opcode name; false when unknown.
bool asm_op_from_name(std::string_view name, AsmOp& op);
AsmOpMode asm_op_mode(AsmOp op);

// ---------------------------------------------------------------------------
// Instruction words: opcode bits 0-5, C bits 6-14, B bits 15-23, A bits 24-31,
// Bx bits 6-23, sBx = Bx - kAsmSbxBias, jump field J bits 6-29 with
// offset = J - kAsmJumpBias and JUMP flags in bits 30-31.
inline constexpr uint32_t kAsmMaxA = 0xFF;
inline constexpr uint32_t kAsmMaxB = 0x1FF;
inline constexpr uint32_t kAsmMaxC = 0x1FF;
inline constexpr uint32_t kAsmMaxBx = 0x3FFFF;
inline constexpr int32_t kAsmSbxBias = 131071;
inline constexpr uint32_t kAsmMaxJ = 0xFFFFFF;
inline constexpr int32_t kAsmJumpBias = 8388607;
inline constexpr uint32_t kAsmJumpGosub = 2;  // JUMP flags value: push a return position
// An RK operand from this value up names constant (operand - kAsmRkConst).
inline constexpr uint32_t kAsmRkConst = 250;
inline constexpr uint32_t kAsmMaxRegisters = 250;
// SET_LIST / SET_LIST_OPEN store at most this many values per instruction.
inline constexpr uint32_t kAsmListBatch = 32;

// Operands are masked to their fields; out-of-range values wrap silently
// (the assembler checks ranges before calling these).
constexpr uint32_t encode_abc(AsmOp op, uint32_t a, uint32_t b, uint32_t c) {
  return uint32_t(op) | ((c & kAsmMaxC) << 6) | ((b & kAsmMaxB) << 15) | ((a & kAsmMaxA) << 24);
}
constexpr uint32_t encode_abx(AsmOp op, uint32_t a, uint32_t bx) {
  return uint32_t(op) | ((bx & kAsmMaxBx) << 6) | ((a & kAsmMaxA) << 24);
}
constexpr uint32_t encode_asbx(AsmOp op, uint32_t a, int32_t sbx) {
  return encode_abx(op, a, uint32_t(sbx + kAsmSbxBias));
}
// JUMP by `offset` instructions counted from the next one; flags kAsmJumpGosub
// pushes the position of the next instruction on the gosub stack first.
constexpr uint32_t encode_jump(int32_t offset, uint32_t flags = 0) {
  return uint32_t(AsmOp::JUMP) | ((uint32_t(offset + kAsmJumpBias) & kAsmMaxJ) << 6) |
         ((flags & 3u) << 30);
}
constexpr uint32_t asm_rk_const(uint32_t index) { return kAsmRkConst + index; }

constexpr uint32_t instr_op(uint32_t i) { return i & 0x3F; }
constexpr uint32_t instr_a(uint32_t i) { return i >> 24; }
constexpr uint32_t instr_b(uint32_t i) { return (i >> 15) & kAsmMaxB; }
constexpr uint32_t instr_c(uint32_t i) { return (i >> 6) & kAsmMaxC; }
constexpr uint32_t instr_bx(uint32_t i) { return (i >> 6) & kAsmMaxBx; }
constexpr int32_t instr_sbx(uint32_t i) { return int32_t(instr_bx(i)) - kAsmSbxBias; }
constexpr int32_t instr_jump_offset(uint32_t i) { return int32_t((i >> 6) & kAsmMaxJ) - kAsmJumpBias; }
constexpr uint32_t instr_jump_flags(uint32_t i) { return i >> 30; }

// ---------------------------------------------------------------------------
// Function records.

// Constant type bytes of the chunk format.
inline constexpr uint8_t kAsmConstNil = 0;
inline constexpr uint8_t kAsmConstNumber = 3;
inline constexpr uint8_t kAsmConstString = 4;

struct AsmConstant {
  // kAsmConstNil, kAsmConstNumber or kAsmConstString; any other value is
  // written as the bare type byte (for loader tests).
  uint8_t type = kAsmConstNil;
  double number = 0;
  std::string text;  // may hold NUL bytes; written with one more NUL

  static AsmConstant nil() { return {}; }
  static AsmConstant num(double v) { return {kAsmConstNumber, v, {}}; }
  static AsmConstant str(std::string s) { return {kAsmConstString, 0, std::move(s)}; }
  bool operator==(const AsmConstant&) const = default;
};

struct AsmLocal {
  std::string name;
  int32_t start_pc = 0;  // first instruction of the scope
  int32_t end_pc = 0;    // first instruction past the scope
  bool operator==(const AsmLocal&) const = default;
};

struct AsmFunction {
  std::optional<std::string> source;  // nullopt: written absent (size 0)
  int32_t line_defined = 0;
  uint8_t num_upvalues = 0;
  uint8_t num_params = 0;
  uint8_t is_vararg = 0;
  uint8_t max_stack = 2;               // register count
  std::vector<int32_t> lines;          // empty, or one line per instruction
  std::vector<AsmLocal> locals;
  std::vector<std::string> upvalue_names;  // empty, or num_upvalues names
  std::vector<AsmConstant> constants;
  std::vector<AsmFunction> functions;  // nested prototypes, CLOSURE Bx indexes them
  std::vector<uint32_t> code;
  bool operator==(const AsmFunction&) const = default;
};

// Header of a chunk. The defaults are what the machine writes and expects;
// every field can be changed to build chunks the loader must refuse.
struct AsmChunkFormat {
  std::array<uint8_t, 4> signature{0x1B, 'P', 'M', 'B'};
  // 1: multi-byte values little-endian. Any other value: big-endian (the
  // reader reverses every multi-byte value when this byte is not 1).
  uint8_t order_byte = 1;
  uint8_t int_size = 4;          // bytes per int (1-8 are encoded)
  uint8_t size_size = 8;         // bytes per size: 4 or 8 (1-8 are encoded)
  uint8_t instruction_size = 4;  // bytes per instruction (1-8 are encoded)
  uint8_t op_bits = 6;
  uint8_t a_bits = 8;
  uint8_t b_bits = 9;
  uint8_t c_bits = 9;
  uint8_t number_size = 8;       // 8: double, 4: float, other: double bytes cut/padded
  double test_number = 31415926.535897933;
  bool operator==(const AsmChunkFormat&) const = default;
};
inline constexpr size_t kAsmChunkHeaderSize = 21;  // with the default sizes

// Header followed by the main function record.
std::vector<uint8_t> encode_chunk(const AsmFunction& main, const AsmChunkFormat& format = {});
// Pieces of encode_chunk, for tests that splice chunks by hand.
void encode_chunk_header(std::vector<uint8_t>& out, const AsmChunkFormat& format);
void encode_function(std::vector<uint8_t>& out, const AsmFunction& f, const AsmChunkFormat& format);

// Reads a chunk back into records: the inverse of encode_chunk, used by the
// disassembler. Accepts any order byte, 4- or 8-byte sizes and negative int
// values (not counts) and unknown constant types (read as a bare type
// byte, as encode_chunk writes them); refuses other header values (int 4, instruction 4,
// number 8 and the 6/8/9/9 bit counts are required), negative counts and
// truncated input. Bytes after the chunk are left unread (see `consumed`). On failure returns false with a
// text in `error` and the byte offset in `error_offset`.
bool decode_chunk(const uint8_t* data, size_t size, AsmFunction& main, AsmChunkFormat& format,
                  std::string& error, size_t* consumed = nullptr, size_t* error_offset = nullptr);
