// Binary chunks: loading in both byte orders and size widths, the loader's
// error codes from single-byte mutations of one valid chunk, short input,
// the load-time code check, and dumping back to the same bytes.
#include <string>
#include <vector>

#include "chunk_builder.h"
#include "vm_exec_fixture.h"

using namespace vmexec;

namespace {

using Chunks = Exec;

// main: source "@m", constants 1 and "x", code LOAD_CONST r0, k0; RETURN r0, 2.
AsmFunction small_main() {
  AsmFunction f;
  f.source = "@m";
  f.max_stack = 2;
  f.constants = {AsmConstant::num(1), AsmConstant::str("x")};
  f.code = {encode_abx(AsmOp::LOAD_CONST, 0, 0), encode_abc(AsmOp::RETURN, 0, 2, 0)};
  return f;
}

// Loads bytes and calls the function; "error N" or its results.
std::string load_and_run(Exec& e, const Bytes& bytes, size_t block = 0) {
  ErrorCode code = load(e.s, bytes, block);
  if (code) return "error " + std::to_string(code);
  if (vm_pcall(e.s, 0, VM_MULTRET, 0) != 0) return "run failed";
  std::string r;
  for (int i = 1; i <= vm_get_top(e.s); i++) r += (i > 1 ? " " : "") + show(e.s, i);
  vm_set_top(e.s, 0);
  return r;
}

TEST_F(Chunks, SmallChunkLayoutIsAsExpected) {
  // The offsets the mutation table below relies on.
  Bytes b = encode_chunk(small_main());
  ASSERT_EQ(b.size(), 92u);
  EXPECT_EQ(b[21], 3);      // source size
  EXPECT_EQ(b[29], '@');
  EXPECT_EQ(b[52], 2);      // constant count
  EXPECT_EQ(b[56], 3);      // number constant
  EXPECT_EQ(b[65], 4);      // string constant
  EXPECT_EQ(b[80], 2);      // instruction count
  EXPECT_EQ(load_and_run(*this, b), "1");
}

TEST_F(Chunks, SingleByteMutations) {
  const struct {
    size_t offset;
    uint8_t value;
    ErrorCode expected;  // 0: still loads
  } cases[] = {
      {0, 'X', ERR_BADSIGNATURE},    // the first byte: not a chunk at all
      {1, 'Q', ERR_BADSIGNATURE},    {3, 'b', ERR_BADSIGNATURE},
      {5, 8, ERR_VMMISMATCH},        // int size
      {6, 5, ERR_VMMISMATCH},        // size size: neither 4 nor 8
      {7, 8, ERR_VMMISMATCH},        // instruction size
      {8, 7, ERR_VMMISMATCH},        {9, 9, ERR_VMMISMATCH},
      {10, 8, ERR_VMMISMATCH},       {11, 10, ERR_VMMISMATCH},
      {12, 4, ERR_VMMISMATCH},       // number size
      {20, 0x00, ERR_UNKNUMFMT},     // exponent of the test number
      {13, 0x00, 0},                 // low mantissa bits: still 31415926 when truncated
      {35, 0x80, ERR_BADINTEGER},    // line defined negative
      {55, 0x80, ERR_BADINTEGER},    // constant count negative
      {48, 1, ERR_BADUPVALUES},      // one upvalue name, no upvalues
      {56, 5, ERR_BADCONSTANT},      // constant type
      {65, 1, ERR_BADCONSTANT},
      {66, 0, ERR_BADCONSTANT},      // an absent string constant
      {66, 0xff, ERR_UNEXPECTEDEOF}, // a string longer than the input
      {73, 0x10, ERR_UNEXPECTEDEOF},
      {52, 0xff, ERR_UNEXPECTEDEOF}, // more constants than bytes left
      {55, 0x7f, ERR_UNEXPECTEDEOF}, // 2^31 - 1 constants: refused before any allocation
      {43, 0x7f, ERR_UNEXPECTEDEOF}, // line table
      {47, 0x7f, ERR_UNEXPECTEDEOF}, // local variables
      {79, 0x7f, ERR_UNEXPECTEDEOF}, // nested functions
      {80, 3, ERR_UNEXPECTEDEOF},    // instructions
      {39, 0, ERR_BADBYTECODE},      // no registers
      {39, 251, ERR_BADBYTECODE},    // more than 250 registers
      {37, 3, ERR_BADBYTECODE},      // more parameters than registers
      {84, 45, ERR_BADBYTECODE},     // unknown opcode
      {88, 1, ERR_BADBYTECODE},      // last instruction not RETURN
      {87, 2, ERR_BADBYTECODE},      // A = 2 outside the registers
      {86, 0x04, ERR_BADBYTECODE},   // constant index 4096 outside the constants
      {4, 1, 0},                     // the order byte as written
      {36, 0, 0},                    // upvalue count (already 0)
  };
  const Bytes good = encode_chunk(small_main());
  for (const auto& c : cases) {
    Bytes b = good;
    ASSERT_LT(c.offset, b.size());
    b[c.offset] = c.value;
    vm_set_top(s, 0);
    ErrorCode code = load(s, b);
    EXPECT_EQ(code, c.expected) << "offset " << c.offset << " value " << int(c.value);
    // A failed load pushes nothing.
    EXPECT_EQ(vm_get_top(s), code ? 0 : 1) << "offset " << c.offset;
    vm_set_top(s, 0);
  }
}

TEST_F(Chunks, EveryShortInputIsAnEndOfFile) {
  const Bytes good = encode_chunk(small_main());
  EXPECT_EQ(load(s, Bytes{}), ERR_BADSIGNATURE);
  for (size_t n = 1; n < good.size(); n++) {
    Bytes b(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(load(s, b), ERR_UNEXPECTEDEOF) << n << " bytes";
    EXPECT_EQ(vm_get_top(s), 0);
  }
}

TEST_F(Chunks, TextIsNotAChunk) {
  const std::string text = "DebugPrint(\"hello\")\n";
  EXPECT_EQ(load(s, Bytes(text.begin(), text.end())), ERR_BADSIGNATURE);
}

TEST_F(Chunks, BothSizeWidthsBothByteOrdersAndAnyBlocking) {
  const char* listing =
      "  LOAD_CONST r0, 2.5\n  LOAD_CONST r1, \"s\"\n  CLOSURE r2, f\n  CALL r2, 1, 2\n  RETURN r0, 4\n"
      ".function f\n  LOAD_CONST r0, -7\n  RETURN r0, 2\n.end\n";
  const char* formats[] = {"", ".format size=4\n", ".format order=big\n", ".format size=4 order=big\n",
                           ".format order=7\n"};
  for (const char* fmt : formats) {
    Bytes b = assemble(std::string(fmt) + listing);
    for (size_t block : {0, 1, 3, 7}) EXPECT_EQ(load_and_run(*this, b, block), "2.5 \"s\" -7") << fmt << block;
  }
}

TEST_F(Chunks, DumpGivesBackTheBytesItWasLoadedFrom) {
  // Nested functions with the parent's source (written absent), lines,
  // locals, upvalue names and every constant type.
  const char* listing =
      ".source \"@prog.pms\"\n.line 1\n"
      "  LOAD_CONST r0, nil\n  LOAD_CONST r1, 3.25\n  LOAD_CONST r2, \"text\\0more\"\n"
      ".line 2\n  CLOSURE r3, inner\n  MOVE r0, r0\n"
      // Arithmetic that the loader gives forms of its own, and one it keeps.
      "  ADD r1, r1, r1\n  SUB r1, r1, 3.25\n  MUL r1, 3.25, r1\n  DIV r0, r1, r2\n  MUL r0, r1, 3.25\n"
      "  DIV r1, r1, 3.25\n  DIV r1, r1, \"text\\0more\"\n"
      "  RETURN r0, 4\n"
      ".local \"a\" 0 13\n.local \"b\" 1 13\n"
      ".function inner\n.source none\n.linedefined 2\n.upvalues 1\n.upvalue \"a\"\n.params 1\n.vararg\n"
      ".line 3\n  GET_UPVALUE r2, u0\n  RETURN r2, 2\n"
      "  .function deeper\n  .source \"@other\"\n  RETURN r0, 1\n  .end\n"
      ".end\n";
  Bytes original = assemble(listing);
  ASSERT_EQ(load(s, original), 0);
  EXPECT_EQ(dump(s, -1), original);
  vm_set_top(s, 0);

  // Chunks in the other formats dump to the form this program writes.
  for (const char* fmt : {".format size=4\n", ".format order=big\n", ".format size=4 order=big\n"}) {
    ASSERT_EQ(load(s, assemble(std::string(fmt) + listing)), 0) << fmt;
    EXPECT_EQ(dump(s, -1), original) << fmt;
    vm_set_top(s, 0);
  }
}

TEST_F(Chunks, NestedSourceComesFromTheParent) {
  // The nested function's source is written absent: on loading it is the
  // parent's, so a dump elides it again and an explicit copy is elided too.
  AsmFunction main = small_main();
  AsmFunction child;
  child.source = "@m";  // written out although it equals the parent's
  child.code = {encode_abc(AsmOp::RETURN, 0, 1, 0)};
  main.functions.push_back(child);
  ASSERT_EQ(load(s, encode_chunk(main)), 0);
  Bytes out = dump(s, -1);
  main.functions[0].source.reset();
  EXPECT_EQ(out, encode_chunk(main));
  vm_set_top(s, 0);
}

TEST_F(Chunks, DumpingANativeFunctionWritesNothing) {
  vm_push_native_closure(s, nat_pair, 0);
  Bytes out;
  EXPECT_EQ(vm_dump_function(s, -1, collect, &out), ERR_NOPMFUNC);
  EXPECT_TRUE(out.empty());
  vm_push_number(s, 1);
  EXPECT_EQ(vm_dump_function(s, -1, collect, &out), ERR_NOPMFUNC);
  vm_set_top(s, 0);
}

TEST_F(Chunks, MainFunctionWithUpvaluesGetsCellsOfItsOwn) {
  // A dumped closure loads as a main function naming upvalues nothing
  // provides: they read as nil and can be written.
  const char* listing =
      ".upvalues 2\n  GET_UPVALUE r0, u1\n  LOAD_CONST r1, 4\n  SET_UPVALUE r1, u0\n  GET_UPVALUE r1, u0\n"
      "  RETURN r0, 3\n";
  EXPECT_EQ(load_and_run(*this, assemble(listing)), "nil 4");
}

TEST_F(Chunks, CodeCheckRefusesWhatCouldReachOutside) {
  const struct {
    const char* what;
    const char* listing;
  } refused[] = {
      {"jump past the end", "  JUMP +5\n  RETURN r0, 1\n"},
      {"jump before the start", "  JUMP -3\n  RETURN r0, 1\n"},
      {"FOR_STEP target", ".maxstack 3\n  FOR_STEP r0, +9\n  RETURN r0, 1\n"},
      {"FOR_STEP registers", ".maxstack 3\n  FOR_STEP r1, -1\n  RETURN r0, 1\n"},
      {"FOR_IN_PREP target", ".maxstack 3\n  FOR_IN_PREP r0, -9\n  RETURN r0, 1\n"},
      {"FOR_IN_PREP registers", ".maxstack 3\n  FOR_IN_PREP r2, +0\n  RETURN r0, 1\n"},
      {"FOR_IN_STEP registers", ".maxstack 8\n  FOR_IN_STEP r0, 3\n  JUMP -2\n  RETURN r0, 1\n"},
      {"test without its jump", "  EQ 1, r0, r1\n  MOVE r0, r1\n  RETURN r0, 1\n"},
      {"test at the end", "  TEST r0, r1, 0\n  RETURN r0, 1\n"},
      {"LOAD_BOOL skipping the end", "  LOAD_BOOL r0, 1, 1\n  RETURN r0, 1\n"},
      {"RETURN values outside", ".maxstack 2\n  RETURN r1, 3\n"},
      {"RETURN values outside, C = 2", ".maxstack 2\n  RETURN r1, 3, 2\n  RETURN r0, 1\n"},
      {"CALL arguments outside", ".maxstack 2\n  CALL r0, 3, 1\n  RETURN r0, 1\n"},
      {"CALL results outside", ".maxstack 2\n  CALL r0, 1, 4\n  RETURN r0, 1\n"},
      {"open CALL not taken", "  CALL r0, 1, 0\n  MOVE r0, r1\n  RETURN r0, 1\n"},
      {"open CALL into a fixed RETURN", "  CALL r0, 1, 0\n  RETURN r0, 2\n"},
      {"NEW_TABLE size shift", "  NEW_TABLE r0, 201, 0\n  RETURN r0, 1\n"},
      {"SET_LIST registers", ".maxstack 3\n  SET_LIST r0, 3\n  RETURN r0, 1\n"},
      {"SELF registers", ".maxstack 2\n  SELF r1, r0, \"m\"\n  RETURN r0, 1\n"},
      {"CONCAT order", "  CONCAT r0, r1, r1\n  RETURN r0, 1\n"},
      {"CONCAT constant", "  .word 16026\n  RETURN r0, 1\n.const 1\n"},  // CONCAT r0, r0, k0
      {"register outside", ".maxstack 2\n  MOVE r0, r2\n  RETURN r0, 1\n"},
      {"constant outside", "  LOAD_CONST r0, k0\n  RETURN r0, 1\n"},
      {"RK constant outside", "  ADD r0, r0, k3\n  RETURN r0, 1\n.const 1\n"},
      {"global name not a string", "  GET_GLOBAL r0, k0\n  RETURN r0, 1\n.const 5\n"},
      {"upvalue outside", "  GET_UPVALUE r0, u0\n  RETURN r0, 1\n.upvalues 0\n"},
      {"CLOSURE function outside", "  CLOSURE r0, 0\n  RETURN r0, 1\n"},
      {"CLOSURE upvalue instruction",
       "  CLOSURE r0, f\n  ADD r0, r0, r0\n  RETURN r0, 1\n.function f\n.upvalues 1\n  RETURN r0, 1\n.end\n"},
      {"CLOSURE upvalues past the end", "  CLOSURE r0, f\n  RETURN r0, 1\n.function f\n.upvalues 3\n  RETURN r0, 1\n.end\n"},
      {"unknown opcode", "  .word 0x3f\n  RETURN r0, 1\n"},
      {"no code", ".maxstack 2\n"},
      {"vararg table outside", ".params 2\n.vararg\n.maxstack 2\n  RETURN r0, 1\n"},
      {"line table length", ".lines 1 2 3\n  RETURN r0, 1\n"},
  };
  for (const auto& c : refused) {
    Bytes b = assemble(c.listing);
    ASSERT_FALSE(b.empty()) << c.what;
    EXPECT_EQ(load(s, b), ERR_BADBYTECODE) << c.what;
    EXPECT_EQ(vm_get_top(s), 0);
  }

  // The limits themselves are fine.
  const struct {
    const char* what;
    const char* listing;
  } accepted[] = {
      {"FOR_STEP at the edge", ".maxstack 3\n  FOR_STEP r0, -1\n  RETURN r0, 1\n"},
      {"FOR_IN_STEP at the edge", ".maxstack 9\n  FOR_IN_STEP r0, 3\n  JUMP -2\n  RETURN r0, 1\n"},
      {"FOR_IN_PREP at the edge", ".maxstack 2\n  FOR_IN_PREP r0, +0\n  RETURN r0, 1\n"},
      {"RETURN gosub ignores B", ".maxstack 2\n  RETURN r1, 200, 1\n  RETURN r0, 1\n"},
      {"NEW_TABLE largest shift", "  NEW_TABLE r0, 192, 0\n  RETURN r0, 1\n"},
      {"open CALL into SET_LIST_OPEN", "  CALL r0, 1, 0\n  SET_LIST_OPEN r0, 0\n  RETURN r0, 1\n"},
      {"open CALL into a call", "  CALL r1, 1, 0\n  CALL r0, 0, 1\n  RETURN r0, 1\n"},
      {"CLOSURE with its upvalue instructions",
       "  CLOSURE r0, f\n  MOVE r0, r1\n  RETURN r0, 1\n.function f\n.upvalues 1\n  RETURN r0, 1\n.end\n"},
  };
  for (const auto& c : accepted) {
    EXPECT_EQ(load(s, assemble(c.listing)), 0) << c.what;
    vm_set_top(s, 0);
  }
}

TEST_F(Chunks, NestingDepthIsBounded) {
  // A chain of nested functions deeper than any compiler writes.
  AsmFunction leaf;
  leaf.code = {encode_abc(AsmOp::RETURN, 0, 1, 0)};
  AsmFunction f = leaf;
  for (int depth = 0; depth < 300; depth++) {
    AsmFunction parent = leaf;
    parent.functions.push_back(f);
    f = parent;
  }
  EXPECT_EQ(load(s, encode_chunk(f)), ERR_BADBYTECODE);
  // 150 levels load.
  f = leaf;
  for (int depth = 0; depth < 150; depth++) {
    AsmFunction parent = leaf;
    parent.functions.push_back(f);
    f = parent;
  }
  EXPECT_EQ(load(s, encode_chunk(f)), 0);
  vm_set_top(s, 0);
}

TEST_F(Chunks, ChunkNameDoesNotNameTheFunction) {
  Bytes b = encode_chunk(small_main());
  ByteSource src{&b, 0};
  ASSERT_EQ(vm_load(s, read_source, &src, nullptr), 0);
  EXPECT_EQ(dump(s, -1), b);
  vm_set_top(s, 0);
}

}  // namespace
