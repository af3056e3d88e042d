// Compile errors name the file and line; line tables follow the source;
// the pmtlc command writes applets whose code and source map the player reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "applet_writer.h"
#include "support/run_in_folder.h"
#include "tlc.h"

namespace {

// One program that must be refused, with its complete message. The text is compared whole, so the
// file name, the line and any "near" part belong in it. The source is a std::string because
// several rows are built by the helpers below.
struct CompileErrorCase {
  const char* name;
  std::string source;
  std::string error;
};
// Shown by name in test listings instead of as raw bytes.
void PrintTo(const CompileErrorCase& c, std::ostream* os) { *os << c.name; }

std::string too_many_registers() {
  std::string src = "local a0";
  for (int i = 1; i < 260; i++) src += ", a" + std::to_string(i);
  return "x = 1\n" + src + "\n";
}

std::string too_many_locals() {
  std::string src;
  for (int i = 0; i < 201; i++) src += "local a" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  return src;
}

// Gives an empty string when n is zero or negative.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

const CompileErrorCase kCompileErrors[] = {
    {"missing_name", "local = 1", "prog.tl:1: name expected near '='"},
    {"unclosed_if", "x = 1\nif x then\n  y = 2\n", "prog.tl:4: 'end' expected (to close 'if' at line 2) at end of file"},
    {"unclosed_function", "function f()\n  return 1\n\nx = 2", "prog.tl:4: 'end' expected after 'return' near 'x'"},
    {"unfinished_string", "x = 1\nx = 'abc\n", "prog.tl:2: unfinished string"},
    {"unfinished_long_string", "x = [[abc\n\n", "prog.tl:1: unfinished long string"},
    {"unfinished_long_comment", "x = 1\n--[==[ text\n", "prog.tl:2: unfinished long comment"},
    {"bad_escape", "x = '\\q'", "prog.tl:1: unknown escape sequence in string"},
    {"malformed_number", "x = 0x", "prog.tl:1: malformed number"},
    {"number_glued_to_name", "x = 12abc", "prog.tl:1: malformed number"},
    {"break_outside_loop", "x = 1\nbreak", "prog.tl:2: 'break' outside a loop"},
    {"break_in_function_inside_loop", "while 1 do\n  local f = function() break end\nend",
     "prog.tl:2: 'break' outside a loop"},
    {"dangling_operator", "x = 1 +\n", "prog.tl:2: unexpected symbol at end of file"},
    {"assign_to_call", "f() = 1", "prog.tl:1: cannot assign to this expression"},
    {"expression_statement", "x = 1\nx + 1", "prog.tl:2: syntax error: a statement must be a call or an assignment"},
    {"dots_as_value", "local function f(...)\n  return ...\nend",
     "prog.tl:2: the extra arguments are a table: name it after '...' (default 'arg') near '...'"},
    {"for_without_equals", "for i do end", "prog.tl:1: '=' or 'in' expected near 'do'"},
    {"stray_character", "x = 1 @ 2", "prog.tl:1: unexpected character '@'"},
    {"too_many_registers", too_many_registers(), "prog.tl:2: function or expression needs too many registers"},
    {"too_many_locals", too_many_locals(), "prog.tl:201: too many local variables in one function"},
    // Inputs that would exhaust the compiler's stack are refused instead.
    {"deep_parentheses", "x = 1\nx = " + repeat("(", 100000) + "1" + repeat(")", 100000),
     "prog.tl:2: expressions or blocks nested too deeply near '('"},
    {"long_operator_chain", "x = " + repeat("1 + ", 100000) + "1", "prog.tl:1: expressions or blocks nested too deeply"},
    {"long_field_chain", "x = a" + repeat(".b", 100000), "prog.tl:1: expressions or blocks nested too deeply"},
    {"deep_functions", "x = " + repeat("function() return ", 3000) + "1" + repeat(" end", 3000),
     "prog.tl:1: expressions or blocks nested too deeply near 'return'"},
    {"deep_blocks", repeat("if x then\n", 3000) + repeat("end\n", 3000),
     "prog.tl:200: expressions or blocks nested too deeply near 'x'"},
};

class CompileErrorTest : public testing::TestWithParam<CompileErrorCase> {};

TEST_P(CompileErrorTest, ReportsFileAndLine) {
  AsmFunction main;
  std::string error;
  EXPECT_FALSE(tlc_compile(GetParam().source, "prog.tl", main, error));
  EXPECT_EQ(error, GetParam().error);
}

// The row name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Source, CompileErrorTest, testing::ValuesIn(kCompileErrors),
                         [](const testing::TestParamInfo<CompileErrorCase>& i) { return std::string(i.param.name); });

// Line of the first instruction with `op` (searching nested functions too).
int line_of(const AsmFunction& f, AsmOp op) {
  // A function's own code is searched before its children. at() throws if the line table is
  // shorter than the code, so a missing entry cannot pass as a line.
  for (size_t i = 0; i < f.code.size(); i++)
    if (AsmOp(instr_op(f.code[i])) == op) return f.lines.at(i);
  // Depth first, in the order of the function list. A child without the instruction returns 0 and
  // the search goes on with the next one.
  for (const auto& child : f.functions) {
    int l = line_of(child, op);
    if (l) return l;
  }
  // Source lines start at 1, so 0 can only mean that the instruction was not found.
  return 0;
}

// Pairs a source with one instruction to look for. Since line_of stops at the first match, the op
// must not occur earlier in the compiled program than the place meant.
struct LineCase {
  const char* source;
  AsmOp op;
  int line;
};

const LineCase kLines[] = {
    {"local a = 1\n\nlocal b = a .. 'x'", AsmOp::CONCAT, 3},
    {"local t = {\n  1,\n  g(),\n}", AsmOp::CALL, 3},
    {"local x = 1\nwhile x do\n  x = x - 1\nend", AsmOp::TEST, 2},
    {"local a\nif a then\nelse\n  b = 1\nend", AsmOp::SET_GLOBAL, 4},
    {"local t = {}\nlocal v = t\n  .field\n", AsmOp::GET_TABLE, 3},
    {"local function f()\n  return 1\nend\n\nlocal g = function(x)\n\n  return x / 2\nend", AsmOp::DIV, 7},
    {"for i = 1, 10 do\n  local y = i\nend", AsmOp::FOR_STEP, 1},
};

TEST(CompilerLines, EveryInstructionCarriesItsSourceLine) {
  for (const LineCase& c : kLines) {
    AsmFunction main;
    std::string error;
    ASSERT_TRUE(tlc_compile(c.source, "prog.tl", main, error)) << error;
    // Code and lines are parallel arrays, one line for each instruction. Only the main function is
    // measured here; line_of covers nested ones as far as it reads them.
    EXPECT_EQ(main.lines.size(), main.code.size());
    EXPECT_EQ(line_of(main, c.op), c.line) << c.source;
  }
}

TEST(CompilerOutput, NamesTheSourceAndLowerCasesGlobals) {
  AsmFunction main;
  std::string error;
  // LOCAL_X was never declared local, so it is a global and folds to local_x. Obj2 is a real
  // local: it lives in a register and leaves no name among the constants, and only Method remains
  // from the last statement.
  ASSERT_TRUE(tlc_compile("DebugPrint(Obj.Field, LOCAL_X)\nlocal Obj2 = {}\nObj2:Method()", "dir/t.tl", main, error));
  // An assertion, because the next check dereferences the optional.
  ASSERT_TRUE(main.source.has_value());
  EXPECT_EQ(*main.source, "@dir/t.tl");
  std::vector<std::string> strings;
  for (const auto& k : main.constants)
    if (k.type == kAsmConstString) strings.push_back(k.text);
  // Globals fold to lower case; field and method names are kept as written.
  EXPECT_EQ(strings, (std::vector<std::string>{"debugprint", "obj", "Field", "local_x", "Method"}));
}


// Drives the built command through the shell, so exit status, error stream and written files are
// tested as a user meets them.
class PmtlcCommand : public pm_test::FolderTest {
 protected:
  PmtlcCommand() : FolderTest("pm_tlc_cli") {}
  // Runs pmtlc from the current folder; its stdout is left to the caller's
  // redirection.
  int run(const std::string& args, std::string* err = nullptr) {
    // The file is truncated by each run, so a second run in the same test reads only its own
    // messages.
    std::string errfile = (dir_ / "stderr.txt").string();
    std::string cmd = std::string(PM_BINARY_DIR) + "/tools/pmtlc " + args + " 2>" + errfile;
    int status = std::system(cmd.c_str());
    if (err) *err = pm_test::slurp(errfile);
    // Yields -1 when the shell did not exit normally, a value that no exit status can have.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    auto p = dir_ / name;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the command is started. Binary mode keeps the newlines as given.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

TEST_F(PmtlcCommand, WritesAnAppletWithCodeAndSourceMap) {
  auto src = write("ok.tl", "local x = 1\nprint(x)\n");
  auto out = dir_ / "ok.pma";
  // Without an old file, the bytes read below must come from this run.
  std::filesystem::remove(out);
  ASSERT_EQ(run("-o " + out.string() + " " + src.string()), 0);
  std::string bytes = pm_test::slurp(out);
  ASSERT_GE(bytes.size(), 4u);
  // The length is given because the magic holds a zero byte, at which a plain literal would end
  // after three characters.
  EXPECT_EQ(bytes.substr(0, 4), std::string("PMA\0", 4));
  AppletBytes chunk;
  std::string error;
  ASSERT_TRUE(applet_find_code(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), chunk, error)) << error;
  std::vector<uint8_t> expected;
  // The same path must be passed as on the command line, since the source name is stored in the
  // chunk and another name would give other bytes.
  ASSERT_TRUE(tlc_compile_chunk("local x = 1\nprint(x)\n", src.string(), expected, error));
  EXPECT_EQ(chunk, expected);
  // The source map's chunk name is the chunk's source name.
  EXPECT_NE(bytes.find(tlc_source_name(src.string())), std::string::npos);
}

TEST_F(PmtlcCommand, ReportsCompileErrorsWithFileAndLine) {
  auto src = write("bad.tl", "local x = 1\n\nif x then\n");
  std::string err;
  EXPECT_EQ(run(src.string(), &err), 1);
  EXPECT_EQ(err, src.string() + ":4: 'end' expected (to close 'if' at line 3) at end of file\n");
  // A file that cannot be opened ends with the same status as a compile error; the message tells
  // them apart.
  EXPECT_EQ(run((dir_ / "missing.tl").string(), &err), 1);
  EXPECT_NE(err.find("cannot open"), std::string::npos);
}

TEST_F(PmtlcCommand, WritesBareChunksAndListings) {
  auto src = write("chunk.tl", "return 1 + 2\n");
  auto out = dir_ / "chunk.pmc";
  ASSERT_EQ(run("--chunk -o " + out.string() + " " + src.string()), 0);
  // The hex escape ends before P, which is not a hex digit, so the literal is one escape byte and
  // three letters.
  EXPECT_EQ(pm_test::slurp(out).substr(0, 4), "\x1bPMB");
  // The listing goes to standard output, so the redirection is passed along as part of the
  // arguments.
  ASSERT_EQ(run("--list " + src.string() + " > " + (dir_ / "list.txt").string()), 0);
  EXPECT_NE(pm_test::slurp(dir_ / "list.txt").find("RETURN"), std::string::npos);
}

}  // namespace
