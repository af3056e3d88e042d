// The command-line tools end to end: pmasm, pmdis and pmapplet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "applet/applet_writer.h"
#include "asm/assembler.h"
#include "support/run_in_folder.h"

namespace {

const std::string kTools = std::string(PM_BINARY_DIR) + "/tools/";

// Prefixes the scratch files in the build folder. The names are fixed, so a later step that reuses
// a name overwrites the earlier file.
std::string path(const std::string& name) { return std::string(PM_BINARY_DIR) + "/tools_cli_" + name; }

// The temporary stream closes at the end of the statement, so the file is complete before a tool
// reads it. Binary mode keeps the bytes as given.
void write_text(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

using pm_test::slurp;

AppletBytes read_bytes(const std::string& p) {
  std::string s = slurp(p);
  return AppletBytes(s.begin(), s.end());
}

int run(const std::string& cmd) {
  // std::system returns a wait status, not the exit code. A shell that did not exit normally gives
  // -1, which no expected code equals.
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

const char* kListing =
    ".format size=4\n"
    ".function main\n"
    "  .source \"@cli.pms\"\n"
    "  .line 1\n"
    "  GET_GLOBAL r0, \"debugprint\"\n"
    "  LOAD_CONST r1, \"hi\"\n"
    "  CALL r0, 2, 1\n"
    "  RETURN r0, 1\n"
    ".end\n";

TEST(ToolsCli, AssembleWrapDisassembleReassemble) {
  write_text(path("a.pmasm"), kListing);
  ASSERT_EQ(run(kTools + "pmasm " + path("a.pmasm") + " -o " + path("a.pmb")), 0);
  std::vector<uint8_t> want;
  std::string err;
  // The same listing assembled in-process gives the reference bytes for the tool's output and for
  // both round trips below.
  ASSERT_TRUE(asm_assemble(kListing, want, err)) << err;
  EXPECT_EQ(read_bytes(path("a.pmb")), want);

  // Plain and packed applets must both lead back to the same chunk: wrap a.pmb, disassemble the
  // applet, assemble that listing and compare. The second pass overwrites the files of the first.
  for (const char* pack : {"", " --pack"}) {
    ASSERT_EQ(run(kTools + "pmapplet " + path("a.pmb") + " -o " + path("a.pma") + " --version 7.1 --title T" + pack), 0);
    ASSERT_EQ(run(kTools + "pmdis " + path("a.pma") + " -o " + path("b.pmasm")), 0) << pack;
    ASSERT_EQ(run(kTools + "pmasm " + path("b.pmasm") + " -o " + path("b.pmb")), 0) << slurp(path("b.pmasm"));
    EXPECT_EQ(read_bytes(path("b.pmb")), want) << pack;
  }
}

TEST(ToolsCli, AppletOptionsMatchTheWriter) {
  write_text(path("chunk.bin"), "\x1bPMBxyz");
  write_text(path("link.bin"), "DATA");
  // The length is given because a plain literal would end at its first zero byte and leave the
  // file empty; the icon block below needs it for the same reason.
  write_text(path("decl.bin"), std::string("\0\0\0\0", 4));
  write_text(path("icon.bin"), std::string("\0I", 2));
  std::string cmd = kTools + "pmapplet " + path("chunk.bin") + " -o " + path("opts.pma") +
                    " --section 3:028001E0 --version 6.2 --encoding latin1 --title Tt --author Au"
                    " --identifier com.x --flags 0x10 --label start=4 --label end=9"
                    " --source-map 1,20,1,main.pms --source-map-chunk 21,30,1,inc.pms,inc"
                    " --link ::font:a=" + path("link.bin") + " --link-external big=100@2000 --link-dropped gone"
                    " --constant max=10 --constant-string who=Bob --declared " + path("decl.bin") +
                    " --section-file 29:/dev/null --icon-block " + path("icon.bin");
  ASSERT_EQ(run(cmd), 0) << cmd;

  // Repeats the command line as direct writer calls, value by value: --link-external big=100@2000
  // becomes the pair 100 and 2000, and /dev/null becomes an empty section 29. Section 3 comes
  // first on the command line but is added late here, and the bytes must still agree.
  AppletWriter w;
  w.version(6, 2);
  w.encoding(0);
  w.title("Tt");
  w.author("Au");
  w.identifier("com.x");
  w.applet_flags(0x10, true);
  w.labels({{4, "start"}, {9, "end"}});
  w.source_map({{1, 20, 1, "main.pms", ""}});
  w.source_map_with_chunks({{21, 30, 1, "inc.pms", "inc"}});
  w.linked_files({{AppletLinkedFile::Inline, "::font:a", {'D', 'A', 'T', 'A'}, 0, 0},
                  {AppletLinkedFile::External, "big", {}, 100, 2000},
                  {AppletLinkedFile::Dropped, "gone", {}, 0, 0}});
  w.user_constants({{"max", false, "", 10}, {"who", true, "Bob", 0}});
  w.section(kTagDeclaredObjects, {0, 0, 0, 0});
  w.section(3, {0x02, 0x80, 0x01, 0xE0});
  w.section(29, {});
  AppletBytes want = w.finish({0x1B, 'P', 'M', 'B', 'x', 'y', 'z'}, {0, 'I'});
  EXPECT_EQ(read_bytes(path("opts.pma")), want);

  // Icon entries build the block behind the code; packed, it goes behind the stream.
  ASSERT_EQ(run(kTools + "pmapplet " + path("chunk.bin") + " -o " + path("icon.pma") + " --pack --icon 16x16:2=" +
                path("link.bin")),
            0);
  AppletBytes block = encode_icon_block({{16, 16, 2, {'D', 'A', 'T', 'A'}}});
  // The block is passed to the packer and not to finish, so it stays outside the packed data. The
  // four-byte view keeps the zero that ends the PMZ mark.
  AppletBytes packed = pak_pack_bytes(AppletWriter().finish({0x1B, 'P', 'M', 'B', 'x', 'y', 'z'}),
                                      std::string_view("PMZ\0", 4), block);
  EXPECT_EQ(read_bytes(path("icon.pma")), packed);
}

TEST(ToolsCli, FailuresExitNonZeroWithTheLine) {
  write_text(path("bad.pmasm"), "MOVE r0, r1\n\nFROB r2\n");
  std::string log = path("bad.log");
  EXPECT_EQ(run(kTools + "pmasm " + path("bad.pmasm") + " -o " + path("bad.pmb") + " 2>" + log), 1);
  std::string msg = slurp(log);
  EXPECT_NE(msg.find("bad.pmasm:3: unknown opcode 'FROB'"), std::string::npos) << msg;

  write_text(path("junk.bin"), "not a chunk");
  EXPECT_EQ(run(kTools + "pmdis " + path("junk.bin") + " 2>" + log), 1);
  EXPECT_NE(slurp(log).find("signature"), std::string::npos);
  // An unknown option and a label without the =line part must both be refused; here only a nonzero
  // result is asked for, not a message.
  EXPECT_NE(run(kTools + "pmapplet " + path("junk.bin") + " -o " + path("x.pma") + " --bogus 2>/dev/null"), 0);
  EXPECT_NE(run(kTools + "pmapplet " + path("junk.bin") + " -o " + path("x.pma") + " --label nolines 2>/dev/null"), 0);
}

}  // namespace
