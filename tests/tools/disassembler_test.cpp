// Round trips: records -> bytes -> records, and bytes -> listing -> bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "asm/assembler.h"
#include "dis/disassembler.h"

namespace {

// A function that uses every part of the record, odd cases included: absent
// and present sources, duplicate and unknown-type constants, a line table
// shorter than the code, words with unused fields set, jumps out of range.
AsmFunction rich_function() {
  AsmFunction leaf;
  leaf.line_defined = 12;
  leaf.num_upvalues = 2;
  leaf.num_params = 1;
  leaf.max_stack = 4;
  leaf.upvalue_names = {"up", std::string("odd\0name", 8)};
  leaf.lines = {12, 12, 13};
  leaf.locals = {{"i", 0, 3}, {"", -1, 7}};
  leaf.code = {encode_abc(AsmOp::GET_UPVALUE, 0, 1, 0), encode_abc(AsmOp::RETURN, 0, 2, 0),
               encode_abc(AsmOp::RETURN, 0, 1, 0)};

  AsmFunction other;
  other.source = "@other.pms";
  other.lines = {1, 2};  // line table shorter than the code: kept as is
  other.code = {encode_abc(AsmOp::MOVE, 0, 1, 7),  // unused C set
                encode_jump(-5), encode_jump(100000), encode_asbx(AsmOp::FOR_STEP, 0, 2),
                0xFFFFFFFF, encode_abc(AsmOp::CLOSE, 1, 2, 3), encode_abx(AsmOp::CLOSURE, 0, 9),
                encode_abc(AsmOp::RETURN, 0, 1, 0)};
  AsmConstant bad;
  bad.type = 7;
  other.constants = {bad, AsmConstant::num(NAN), AsmConstant::num(-0.0)};

  AsmFunction main;
  main.source = std::string("@main.pms\x01\xFF", 11);
  main.is_vararg = 1;
  main.max_stack = 250;
  main.constants = {AsmConstant::str("debugprint"), AsmConstant::num(1), AsmConstant::num(1),
                    AsmConstant::nil(),
                    AsmConstant::str(std::string("\"q\"\\\n\t\r\0\x7F", 9)),
                    AsmConstant::num(1e300), AsmConstant::num(-INFINITY), AsmConstant::str("")};
  main.functions = {leaf, other};
  main.code = {
      encode_abx(AsmOp::GET_GLOBAL, 0, 0),
      encode_abx(AsmOp::LOAD_CONST, 1, 2),  // the second 1: must stay index 2
      encode_abc(AsmOp::ADD, 1, asm_rk_const(1), asm_rk_const(2)),
      encode_abc(AsmOp::EQ, 1, 1, asm_rk_const(3)),
      encode_jump(1),
      encode_abc(AsmOp::CALL, 0, 2, 1),
      encode_jump(-2, kAsmJumpGosub),
      encode_jump(0, 1),
      encode_jump(0, 3),
      encode_abx(AsmOp::LOAD_CONST, 2, 4),
      encode_abx(AsmOp::LOAD_CONST, 2, 5),
      encode_abx(AsmOp::LOAD_CONST, 2, 6),
      encode_abx(AsmOp::LOAD_CONST, 2, 7),
      encode_abx(AsmOp::LOAD_CONST, 2, 200),  // past the constants
      encode_abx(AsmOp::CLOSURE, 3, 0),
      encode_abc(AsmOp::MOVE, 0, 1, 0),
      encode_abc(AsmOp::GET_UPVALUE, 0, 3, 0),
      encode_abc(AsmOp::CONCAT, 4, 5, 300),
      encode_abc(AsmOp::FOR_IN_STEP, 0, 0, 2),
      encode_abc(AsmOp::FOR_IN_STEP, 0, 1, 2),  // unused B set
      encode_asbx(AsmOp::FOR_IN_PREP, 0, -20),
      encode_abc(AsmOp::SELF, 5, 0, asm_rk_const(0)),
      encode_abx(AsmOp::SET_LIST, 6, 65),
      encode_abc(AsmOp::RETURN, 0, 1, 0),
  };
  main.lines.assign(main.code.size(), 3);
  main.lines[5] = 4;
  main.lines[6] = -2;
  return main;
}

std::vector<AsmChunkFormat> formats() {
  AsmChunkFormat def, small, big, small_big, odd_order;
  small.size_size = 4;
  big.order_byte = 0;
  small_big.size_size = 4;
  small_big.order_byte = 0;
  odd_order.order_byte = 2;  // any byte but 1 means the opposite order
  return {def, small, big, small_big, odd_order};
}

TEST(ChunkRoundTrip, RecordsSurviveEncodeAndDecode) {
  AsmFunction f = rich_function();
  for (const AsmChunkFormat& fmt : formats()) {
    std::vector<uint8_t> b = encode_chunk(f, fmt);
    AsmFunction back;
    AsmChunkFormat fmt_back;
    std::string err;
    size_t used = 0;
    ASSERT_TRUE(decode_chunk(b.data(), b.size(), back, fmt_back, err, &used)) << err;
    EXPECT_EQ(used, b.size());
    EXPECT_EQ(fmt_back.order_byte, fmt.order_byte);
    EXPECT_EQ(fmt_back.size_size, fmt.size_size);
    // NaN != NaN: compare the records through their bytes.
    EXPECT_EQ(encode_chunk(back, fmt_back), b);
    EXPECT_EQ(back.functions[0], f.functions[0]);
    EXPECT_EQ(back.code, f.code);
  }
}

TEST(ChunkRoundTrip, ListingGivesBackTheSameBytes) {
  AsmFunction f = rich_function();
  for (const AsmChunkFormat& fmt : formats()) {
    std::vector<uint8_t> b = encode_chunk(f, fmt);
    std::string listing, err;
    ASSERT_TRUE(asm_disassemble_chunk(b.data(), b.size(), listing, err)) << err;
    std::vector<uint8_t> again;
    ASSERT_TRUE(asm_assemble(listing, again, err)) << err << "\n" << listing;
    EXPECT_EQ(again, b) << listing;
  }
}

TEST(ChunkRoundTrip, ListingShowsLabelsLiteralsAndRawWords) {
  std::vector<uint8_t> b = encode_chunk(rich_function());
  std::string listing, err;
  ASSERT_TRUE(asm_disassemble_chunk(b.data(), b.size(), listing, err)) << err;
  for (const char* want : {"GET_GLOBAL r0, \"debugprint\"", "LOAD_CONST r1, k2", "ADD r1, 1, k2",
                           "EQ 1, r1, nil", "JUMP L6", "L6:", "GOSUB L5", "JUMP L8, 1", "JUMP L9, 3",
                           "LOAD_CONST r2, \"\\\"q\\\"\\\\\\n\\t\\r\\x00\\x7F\"", "LOAD_CONST r2, 1e+300",
                           "LOAD_CONST r2, -inf", "LOAD_CONST r2, \"\"", "LOAD_CONST r2, k200",
                           "CLOSURE r3, f0", "CONCAT r4, r5, r300", "FOR_IN_PREP r0, L1", ".line -2",
                           "SET_LIST r6, 65", ".const type 7", ".const bits:7ff8000000000000",
                           ".const -0", "MOVE r0, r1, r7", "JUMP -5", "JUMP +100000", "CLOSURE r0, 9",
                           ".word 0xFFFFFFFF", ".lines 1 2", ".local \"\" -1 7",
                           ".upvalue \"odd\\x00name\""}) {
    if (std::string(want) == "MOVE r0, r1, r7") {
      EXPECT_NE(listing.find(".word 0x000081C0  ; MOVE with unused fields set"), std::string::npos);
      continue;
    }
    EXPECT_NE(listing.find(want), std::string::npos) << want << "\n" << listing;
  }
}

// Every word pattern must survive the listing, named opcode or not.
TEST(ChunkRoundTrip, RandomWordsSurviveTheListing) {
  std::mt19937 rng(1234);
  AsmFunction f;
  f.constants = {AsmConstant::num(3), AsmConstant::str("x"), AsmConstant::nil()};
  f.functions.resize(2);
  for (AsmFunction& sub : f.functions) sub.code = {encode_abc(AsmOp::RETURN, 0, 1, 0)};
  for (int i = 0; i < 4000; ++i) {
    uint32_t w = rng();
    if (i % 2) w = (w & ~0x3Fu) | (w % 45);  // mostly named opcodes
    f.code.push_back(w);
  }
  std::vector<uint8_t> b = encode_chunk(f);
  std::string listing, err;
  ASSERT_TRUE(asm_disassemble_chunk(b.data(), b.size(), listing, err)) << err;
  std::vector<uint8_t> again;
  ASSERT_TRUE(asm_assemble(listing, again, err)) << err;
  EXPECT_EQ(again, b);
}

TEST(ChunkDecode, EveryTruncationIsRefused) {
  std::vector<uint8_t> b = encode_chunk(rich_function(), formats()[1]);
  for (size_t n = 0; n < b.size(); ++n) {
    std::vector<uint8_t> cut(b.begin(), b.begin() + long(n));
    AsmFunction f;
    AsmChunkFormat fmt;
    std::string err;
    size_t at = 0;
    EXPECT_FALSE(decode_chunk(cut.data(), cut.size(), f, fmt, err, nullptr, &at)) << n;
    EXPECT_LE(at, n);
  }
}

// Whatever a byte holds, decoding stays inside the input and anything it
// accepts disassembles and assembles back to the same bytes.
TEST(ChunkDecode, MutatedBytesStayInBoundsAndRoundTrip) {
  const std::vector<uint8_t> good = encode_chunk(rich_function(), formats()[2]);
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t v : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
      std::vector<uint8_t> b = good;
      b[at] = v;
      AsmFunction f;
      AsmChunkFormat fmt;
      std::string err, listing;
      size_t used = 0;
      if (!decode_chunk(b.data(), b.size(), f, fmt, err, &used)) continue;
      b.resize(used);
      ASSERT_TRUE(asm_disassemble_chunk(b.data(), b.size(), listing, err)) << at;
      std::vector<uint8_t> again;
      ASSERT_TRUE(asm_assemble(listing, again, err)) << at << ": " << err;
      EXPECT_EQ(again, b) << at;
    }
  }
}

TEST(ChunkDecode, RefusesBadHeadersAndRecords) {
  AsmFunction f;
  f.constants = {AsmConstant::num(1)};
  f.code = {encode_abc(AsmOp::RETURN, 0, 1, 0)};
  const std::vector<uint8_t> good = encode_chunk(f, formats()[1]);  // 4-byte sizes
  // Offsets in the 4-byte-size chunk: 21 source size, 25 line defined,
  // 29-32 the four bytes, 33 line count, 37 locals, 41 upvalue names,
  // 45 constant count, 49 first constant type.
  struct Case {
    size_t offset;
    uint8_t value;
    const char* words;
  } cases[] = {
      {3, 'X', "signature"},          {5, 8, "int size"},
      {6, 2, "size size"},            {7, 8, "instruction size"},
      {10, 8, "field widths"},        {12, 4, "number size"},
      {20, 0x42, "test number"},      {36, 0x80, "negative count"},
      {36, 0x7F, "count larger"},     {48, 0x80, "negative count"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    b[c.offset] = c.value;
    AsmFunction out;
    AsmChunkFormat fmt;
    std::string err;
    size_t at = 0;
    EXPECT_FALSE(decode_chunk(b.data(), b.size(), out, fmt, err, nullptr, &at)) << c.offset;
    EXPECT_NE(err.find(c.words), std::string::npos) << c.offset << ": " << err;
  }
  AsmFunction out;
  AsmChunkFormat fmt;
  std::string err;
  EXPECT_TRUE(decode_chunk(good.data(), good.size(), out, fmt, err)) << err;
}

}  // namespace
