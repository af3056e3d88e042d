// The assembler and the chunk encoder, checked against hand-computed words
// and bytes (never against the machine's own dumper).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "asm/assembler.h"

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(uint8_t(b));
  return out;
}

AsmFunction parse_ok(const std::string& text) {
  AsmFunction f;
  AsmChunkFormat fmt;
  std::string err;
  EXPECT_TRUE(asm_parse(text, f, fmt, err)) << err << "\n" << text;
  return f;
}

TEST(AsmOpcodes, NamesFollowTheMachineNumbering) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"MOVE", 0},      {"LOAD_CONST", 1},  {"GET_GLOBAL", 5},    {"NEW_TABLE", 10},
               {"ADD", 11},      {"INT_DIV", 15},    {"MOD", 16},          {"BIT_XOR", 21},
               {"POW", 22},      {"BIT_NOT", 25},    {"CONCAT", 26},       {"JUMP", 27},
               {"TEST", 31},     {"CALL", 32},       {"RETURN", 34},       {"FOR_STEP", 35},
               {"FOR_IN_STEP", 36}, {"FOR_IN_PREP", 37}, {"SET_LIST_OPEN", 39}, {"CLOSURE", 41},
               {"SELF", 42},     {"CALL_CODE", 43},  {"TAIL_CALL_CODE", 44}};
  for (const Case& c : cases) {
    AsmOp op;
    ASSERT_TRUE(asm_op_from_name(c.name, op)) << c.name;
    EXPECT_EQ(int(op), c.number) << c.name;
    EXPECT_STREQ(asm_op_name(op), c.name);
  }
  AsmOp op;
  EXPECT_TRUE(asm_op_from_name("int_div", op));
  EXPECT_FALSE(asm_op_from_name("MOV", op));
  EXPECT_EQ(asm_op_name(AsmOp(45)), nullptr);
}

// One instruction per line -> the word it must give. Words computed by hand
// from the field layout (op 0-5, C 6-14, B 15-23, A 24-31, Bx 6-23).
TEST(AsmInstructions, EncodeToHandComputedWords) {
  struct Case {
    const char* line;
    uint32_t word;
  } cases[] = {
      {"MOVE r1, r2", 0x01010000},                  // 2<<15 | 1<<24
      {"move R1 R2", 0x01010000},                   // case and commas do not matter
      {"LOAD_BOOL r3, 1, 1", 0x03008042},           // 2 | 1<<6 | 1<<15 | 3<<24
      {"LOAD_NIL r0, r4", 0x00020003},
      {"GET_UPVALUE r2, u5", 0x02028004},
      {"GET_TABLE r0, r1, r2", 0x00008086},         // 6 | 2<<6 | 1<<15
      {"ADD r0, r1, k0", 0x0000BE8B},               // C = 250: 11 | 250<<6 | 1<<15
      {"SUB r255, k261, r249", 0xFFFFBE4C},         // B = 511, C = 249
      {"NEW_TABLE r1, 9, 3", 0x010480CA},
      {"CONCAT r0, r1, r3", 0x000080DA},
      {"EQ 1, r0, r1", 0x0100005C},
      {"TEST r0, r1, 1", 0x0000805F},
      {"CALL r0, 2, 1", 0x00010060},
      {"CALL r0", 0x00000020},                      // trailing numbers default to 0
      {"RETURN r0, 1", 0x00008022},
      {"RETURN r0, 0, 1", 0x00000062},              // the gosub return
      {"FOR_IN_STEP r2, 3", 0x020000E4},
      {"SET_LIST r0, 33", 0x00000866},
      {"SET_LIST_OPEN r1, 0", 0x01000027},
      {"CLOSE r4", 0x04000028},
      {"CLOSURE r0, 3", 0x000000E9},
      {"SELF r1, r0, r2", 0x010000AA},
      {"CALL_CODE r0, 1, 2", 0x000080AB},
      {"TAIL_CALL_CODE r0, 0, 0", 0x0000002C},
      {"JUMP 0", 0x1FFFFFDB},                       // J = 8388607
      {"JUMP -1", 0x1FFFFF9B},
      {"JUMP +1, 1", 0x6000001B},                   // flags 01
      {"GOSUB 0", 0x9FFFFFDB},                      // flags 10
      {"FOR_STEP r0, 0", 0x007FFFE3},               // Bx = 131071
      {"FOR_IN_PREP r1, -2", 0x017FFF65},
      {".word 0xDEADBEEF", 0xDEADBEEF},
  };
  for (const Case& c : cases) {
    AsmFunction f = parse_ok(c.line);
    ASSERT_EQ(f.code.size(), 1u) << c.line;
    EXPECT_EQ(f.code[0], c.word) << c.line << std::hex << " got 0x" << f.code[0];
  }
}

TEST(AsmInstructions, LabelsResolveForwardBackwardAndPastTheEnd) {
  AsmFunction f = parse_ok(
      "top: JUMP end\n"       // 0: to 4 -> offset 3
      "  FOR_STEP r0, top\n"  // 1: to 0 -> -2
      "mid:\n"
      "  GOSUB mid\n"         // 2: to 2 -> -1
      "  FOR_IN_PREP r0, end\n"  // 3: to 4 -> 0
      "end:\n");
  ASSERT_EQ(f.code.size(), 4u);
  EXPECT_EQ(f.code[0], encode_jump(3));
  EXPECT_EQ(instr_sbx(f.code[1]), -2);
  EXPECT_EQ(f.code[2], encode_jump(-1, kAsmJumpGosub));
  EXPECT_EQ(f.code[3], encode_asbx(AsmOp::FOR_IN_PREP, 0, 0));
  EXPECT_EQ(instr_jump_offset(f.code[0]), 3);
  EXPECT_EQ(instr_jump_flags(f.code[2]), 2u);
}

TEST(AsmConstants, InlineLiteralsShareEntriesAndKeepOrder) {
  AsmFunction f = parse_ok(
      ".const \"first\"\n"
      ".const \"first\"\n"                 // explicit duplicate stays
      "LOAD_CONST r0, 2.5\n"
      "GET_GLOBAL r1, \"first\"\n"         // finds entry 0
      "ADD r0, 2.5, \"s\\t\\x41\\065\\\\\"\n"
      "LOAD_CONST r0, k1\n"
      "LOAD_CONST r0, nil\n"
      "LOAD_CONST r0, -0\n"
      "LOAD_CONST r0, 0\n"                 // 0 and -0 differ
      "LOAD_CONST r0, 0x10\n"
      "LOAD_CONST r0, -inf\n"
      ".const type 9\n");
  std::vector<AsmConstant> want = {
      AsmConstant::str("first"), AsmConstant::str("first"), AsmConstant::num(2.5),
      AsmConstant::str("s\tAA\\"), AsmConstant::nil(),      AsmConstant::num(-0.0),
      AsmConstant::num(0.0),     AsmConstant::num(16),      AsmConstant::num(-INFINITY)};
  AsmConstant bad;
  bad.type = 9;
  want.push_back(bad);
  ASSERT_EQ(f.constants.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(f.constants[i].type, want[i].type) << i;
    EXPECT_EQ(f.constants[i].text, want[i].text) << i;
    EXPECT_EQ(std::signbit(f.constants[i].number), std::signbit(want[i].number)) << i;
    EXPECT_EQ(f.constants[i].number, want[i].number) << i;
  }
  EXPECT_EQ(f.code[1], encode_abx(AsmOp::GET_GLOBAL, 1, 0));
  EXPECT_EQ(f.code[2], encode_abc(AsmOp::ADD, 0, 252, 253));
  EXPECT_EQ(f.code[3], encode_abx(AsmOp::LOAD_CONST, 0, 1));
}

TEST(AsmFunctions, HeaderDirectivesNestingAndDefaults) {
  AsmFunction f = parse_ok(
      ".function main\n"
      "  .source \"@main.pms\"\n"
      "  .vararg\n"
      "  .function helper\n"
      "    .linedefined 7\n"
      "    .params 2\n"
      "    .upvalue \"count\"\n"
      "    .local \"a\" 0 done\n"
      "    .line 8\n"
      "    GET_UPVALUE r2, u0\n"
      "    .line 9\n"
      "done: RETURN r2, 2\n"
      "  .end\n"
      "  .function\n"          // anonymous: reached by index
      "    RETURN r0, 1\n"
      "  .end\n"
      "  CLOSURE r0, helper\n"
      "  MOVE r0, r0\n"
      "  CLOSURE r1, 1\n"
      "  CALL r0, 1, 4\n"
      "  RETURN r0, 1\n"
      ".end\n");
  EXPECT_EQ(f.source, std::optional<std::string>("@main.pms"));
  EXPECT_EQ(f.is_vararg, 1);
  EXPECT_TRUE(f.lines.empty());
  EXPECT_EQ(f.max_stack, 3);  // CALL r0 keeping 3 results reaches r2
  ASSERT_EQ(f.functions.size(), 2u);
  const AsmFunction& h = f.functions[0];
  EXPECT_FALSE(h.source.has_value());
  EXPECT_EQ(h.line_defined, 7);
  EXPECT_EQ(h.num_params, 2);
  EXPECT_EQ(h.num_upvalues, 1);
  EXPECT_EQ(h.upvalue_names, std::vector<std::string>{"count"});
  ASSERT_EQ(h.locals.size(), 1u);
  EXPECT_EQ(h.locals[0], (AsmLocal{"a", 0, 1}));
  EXPECT_EQ(h.lines, (std::vector<int32_t>{8, 9}));
  EXPECT_EQ(h.max_stack, 3);
  EXPECT_EQ(f.code[0], encode_abx(AsmOp::CLOSURE, 0, 0));
  EXPECT_EQ(f.code[2], encode_abx(AsmOp::CLOSURE, 1, 1));
}

TEST(AsmErrors, ReportTheLineOfTheFault) {
  struct Case {
    const char* text;
    int line;
    const char* words;
  } cases[] = {
      {"MOVE r0, r1\nBOGUS r1\n", 2, "unknown opcode 'BOGUS'"},
      {"\n\nMOVE r0\n", 3, "takes 2 operand(s)"},
      {"MOVE r0, r1, r2\n", 1, "takes 2 operand(s)"},
      {"MOVE r256, r1\n", 1, "out of range"},
      {"MOVE x, r1\n", 1, "expected a register"},
      {"ADD r0, r250, r1\n", 1, "names a constant"},
      {"ADD r0, k262, r1\n", 1, "out of range"},
      {"LOAD_CONST r0, k262144\n", 1, "out of range"},
      {"LOAD_CONST r0, \"abc\n", 1, "unterminated string"},
      {"LOAD_CONST r0, \"\\q\"\n", 1, "unknown escape"},
      {"LOAD_CONST r0, \"\\x4\"\n", 1, "two hexadecimal digits"},
      {"LOAD_CONST r0, \"\\300\"\n", 1, "above 255"},
      {"LOAD_CONST r0, 12abc\n", 1, "expected a constant"},
      {"NOP\n", 1, "unknown opcode"},
      {"JUMP nowhere\nRETURN r0, 1\n", 1, "undefined label 'nowhere'"},
      {"a: MOVE r0, r0\na: RETURN r0, 1\n", 2, "label 'a' defined twice"},
      {"JUMP 8388609\n", 1, "out of range"},
      {"FOR_STEP r0, 131073\n", 1, "out of range"},
      {"GET_UPVALUE r0, r1\n", 1, "expected an upvalue"},
      {"CLOSURE r0, missing\n", 1, "no nested function 'missing'"},
      {"LOAD_BOOL r0, 512\n", 1, "out of range"},
      {"JUMP 0, 4\n", 1, "out of range"},
      {".function main\nRETURN r0, 1\n", 1, "not closed by .end"},
      {".end\n", 1, ".end without .function"},
      {".function a\n.end\nMOVE r0, r0\n", 3, "after the end of the main function"},
      {"MOVE r0, r0\n.format size=4\n", 2, "before the first function"},
      {".format colour=4\n", 1, "unknown key"},
      {".format size\n", 1, "key=value"},
      {".bogus 1\n", 1, "unknown directive"},
      {".const type 3\n", 1, "need a value"},
      {".local \"x\" 0\n", 1, "takes 3 operand(s)"},
      {".params 256\n", 1, "out of range"},
      {".source 12\n", 1, "string literal or none"},
      {"\"str\" MOVE\n", 1, "must begin with an opcode"},
      {"; only a comment\n", 1, "no function"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out{1, 2, 3};
    std::string err;
    EXPECT_FALSE(asm_assemble(c.text, out, err)) << c.text;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << "output touched on failure";
    std::string prefix = "line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(err.rfind(prefix, 0), 0u) << c.text << " -> " << err;
    EXPECT_NE(err.find(c.words), std::string::npos) << c.text << " -> " << err;
  }
}

// A tiny chunk, byte by byte, in the default format (little-endian, 8-byte sizes).
const char* kTiny =
    ".source \"s\"\n"
    ".vararg 1\n"
    "LOAD_CONST r0, 1\n"
    "RETURN r0, 2\n";

TEST(AsmChunk, DefaultFormatBytes) {
  std::vector<uint8_t> out;
  std::string err;
  ASSERT_TRUE(asm_assemble(kTiny, out, err)) << err;
  std::vector<uint8_t> want = bytes({
      0x1B, 'P', 'M', 'B', 1, 4, 8, 4, 6, 8, 9, 9, 8,
      0xB6, 0x09, 0x93, 0x68, 0xE7, 0xF5, 0x7D, 0x41,  // 31415926.535897933
      2, 0, 0, 0, 0, 0, 0, 0, 's', 0,                  // source "s" with its NUL
      0, 0, 0, 0,                                      // line defined
      0, 0, 1, 2,                                      // upvalues, params, vararg, registers
      0, 0, 0, 0,                                      // no line table
      0, 0, 0, 0,                                      // no locals
      0, 0, 0, 0,                                      // no upvalue names
      1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,     // one constant: number 1.0
      0, 0, 0, 0,                                      // no nested functions
      2, 0, 0, 0,                                      // two instructions
      0x01, 0x00, 0x00, 0x00,                          // LOAD_CONST r0, k0
      0x22, 0x00, 0x01, 0x00,                          // RETURN r0, 2 (B=2 -> 0x00010022)
  });
  EXPECT_EQ(out, want);
  EXPECT_EQ(kAsmChunkHeaderSize, 21u);
}

TEST(AsmChunk, FourByteSizesAndTheOppositeOrder) {
  std::vector<uint8_t> out;
  std::string err;
  ASSERT_TRUE(asm_assemble(std::string(".format size=4 order=big\n") + kTiny, out, err)) << err;
  std::vector<uint8_t> want = bytes({
      0x1B, 'P', 'M', 'B', 0, 4, 4, 4, 6, 8, 9, 9, 8,
      0x41, 0x7D, 0xF5, 0xE7, 0x68, 0x93, 0x09, 0xB6,
      0, 0, 0, 2, 's', 0,
      0, 0, 0, 0,
      0, 0, 1, 2,
      0, 0, 0, 0,
      0, 0, 0, 0,
      0, 0, 0, 0,
      0, 0, 0, 1, 3, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0,
      0, 0, 0, 2,
      0x00, 0x00, 0x00, 0x01,
      0x00, 0x01, 0x00, 0x22,
  });
  EXPECT_EQ(out, want);
}

TEST(AsmChunk, HeaderFieldsForRefusedChunks) {
  std::vector<uint8_t> out;
  std::string err;
  ASSERT_TRUE(asm_assemble(".format signature=1B504D43 order=7 int=8 instruction=2 opbits=7 abits=1 "
                           "bbits=2 cbits=3 number=8 test=1.5\nRETURN r0, 1\n",
                           out, err))
      << err;
  std::vector<uint8_t> head(out.begin(), out.begin() + 21);
  EXPECT_EQ(head, bytes({0x1B, 'P', 'M', 'C', 7, 8, 8, 2, 7, 1, 2, 3, 8,
                         0x3F, 0xF8, 0, 0, 0, 0, 0, 0}));  // order 7 is written big-endian
  // The absent source (an 8-byte size), then the line-defined int, 8 bytes wide.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 21, out.begin() + 29), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 29, out.begin() + 37), std::vector<uint8_t>(8, 0));
  // The instruction at the end is 2 bytes wide: the low half of 0x00008022.
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 2, out.end()), bytes({0x80, 0x22}));
}

}  // namespace
