// Programs started by Execute and Run, the environment they inherit,
// virtual files, temporary file names and patches, through the real player.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "e2e/dos_test_support.h"

namespace fs = std::filesystem;

namespace {


using dos_test::message;

// The scripts are written anew before each test. args.sh truncates args.out when it starts, so the
// file holds the words of the latest start alone and can be read after each Execute without
// deleting it. slow.out, in contrast, stays until a script deletes it.
class DosPrograms : public dos_test::DosTest {
 protected:
  void SetUp() override
  {
    DosTest::SetUp();
    // Writes each argument on a line of its own, then the variable PM_SEEN.
    script("args.sh", "for a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/args.out\"\n"
                      "echo \"env=$PM_SEEN\" >> \"$(dirname \"$0\")/args.out\"\n");
    // The sleep makes waiting visible: a caller that goes on at once finds no slow.out, one that
    // waits finds "done" and a newline, 5 bytes.
    script("slow.sh", "sleep 0.3\necho done > \"$(dirname \"$0\")/slow.out\"\n");
  }
  // Puts the shebang line before the body, so the system can start the file directly by its name.
  void script(const std::string& name, const std::string& body)
  {
    pm_test::spit(dir_ / name, "#!/bin/sh\n" + body);
    // Must follow the write, as the file has to exist. The call replaces the mode with 0700;
    // without the execute bit the script could not be started.
    fs::permissions(dir_ / name, fs::perms::owner_all);
  }
};

TEST_F(DosPrograms, ExecuteWaitsAndPassesArgumentsAsWords)
{
  // FileToString comes straight after Execute, so it finds args.out only if Execute waited. The
  // quotes keep the spaces and the semicolon in one word and are dropped, and the two spaces
  // before "three" make no empty argument.
  ok("SetEnv('PM_SEEN', 'from script')\nExecute('./args.sh one \"two words; and more\"  three')\n"
     "DebugPrint(FileToString('args.out'))\n");
  EXPECT_EQ(file("args.out"), "[one]\n[two words; and more]\n[three]\nenv=from script\n");
  // A bare name from the current folder, a quoted program name, a name from PATH.
  ok("Execute('args.sh x')\n");
  // This is a second player run: PM_SEEN, set in the first one, is gone, so its line is empty.
  EXPECT_EQ(file("args.out"), "[x]\nenv=\n");
  // A shell would end the command at the semicolon and run rm. Here ";rm" must arrive as an
  // ordinary first argument.
  ok("Execute('\"./args.sh\" ;rm -rf nothing')\n");
  EXPECT_EQ(file("args.out"), "[;rm]\n[-rf]\n[nothing]\nenv=\n");
  // The folder has no touch of its own, so the name must be found through PATH. That made.txt
  // appears in dir_ shows which folder the program runs in.
  ok("Execute('touch made.txt')\n");
  EXPECT_TRUE(fs::exists(dir_ / "made.txt"));
  ok("Execute('./slow.sh')\nDebugPrint(FileToString('slow.out'))\n");
  // FileToString gives the text and its length. The text ends in a newline, so the separating
  // space and the 5 land on the next line.
  EXPECT_EQ(file("debug.txt"), "done\n 5\n");
}

TEST_F(DosPrograms, ProgramsThatCannotStart)
{
  EXPECT_EQ(error_of("Execute('./missing.sh')"), "Error executing program ./missing.sh!");
  EXPECT_EQ(error_of("Run('no-such-program-here')"), "Error executing program no-such-program-here!");
  // An empty command and an open quote yield no program name, so the error is wrong usage and not
  // the one that names a program.
  EXPECT_EQ(error_of("Execute('')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error_of("Execute('\"unterminated')"), message(ERR_WRONGUSAGE));
  // With a handler installed the watcher cannot start it either.
  EXPECT_EQ(error_of("InstallEventHandler({RunFinished = function() end})\nRun('./missing.sh')"), message(ERR_THREAD));
}

TEST_F(DosPrograms, RunReportsTheEndThroughRunFinished)
{
  // Run returns while slow.sh still sleeps, so "started 0" is printed first. The loop then has to
  // keep calling WaitEvent until the handler sets done; otherwise the script could end before the
  // event arrives.
  std::string out = ok("local done = 0\n"
                       "InstallEventHandler({RunFinished = function(m)\n"
                       "  DebugPrint(m.action, m.program, m.args, m.runuserdata, FileToString('slow.out'))\n"
                       "  done = 1 end})\n"
                       "Run('./slow.sh', 1, 'mine')\n"
                       "DebugPrint('started', Exists('slow.out'))\n"
                       "while done == 0 do WaitEvent() end\n");
  // The two spaces before "mine" surround the empty m.args.
  EXPECT_EQ(out, "started 0\nRunFinished ./slow.sh  mine done\n 5\n");
  // Without a handler Run does not wait and reports nothing.
  EXPECT_EQ(ok("DeleteFile('slow.out')\nRun('./slow.sh')\nDebugPrint(Exists('slow.out'))\n"), "0\n");
}

TEST_F(DosPrograms, LinkedProgramsAreExtractedOnce)
{
  // The applet carries the script as a linked file named tool.sh.
  script("tool_source.sh", "echo \"$0 $1\" >> \"$PM_OUT\"\nstat -c %a \"$0\" >> \"$PM_OUT\"\n");
  // No file named tool.sh lies in the folder, only tool_source.sh, so Execute has to find the
  // linked one. PM_OUT is a full path, so the output lands here wherever the tool is extracted.
  put("t.tl", "SetEnv('PM_OUT', '" + (dir_ / "runs.txt").string() + "')\nExecute('tool.sh one')\nExecute('tool.sh two')\n");
  ASSERT_EQ(run(pm_test::quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
  ASSERT_EQ(run(pm_test::quote(pm_test::binary_dir() + "/tools/pmapplet") +
                " --version 7.1 --encoding utf8 --link tool.sh=tool_source.sh t.pmc -o linked.pma").status, 0);
  pm_test::RunResult r = play(device() + " -QUIET linked.pma");
  EXPECT_EQ(r.status, 0) << r.err << debug_text();
  std::string runs = file("runs.txt");
  // The script prints its own path as $0, so the text up to the first space is where it was
  // extracted. This needs a temporary path without spaces.
  std::string first = runs.substr(0, runs.find(' '));
  // The same path in both runs shows that the second Execute reused the extracted file. 700 is its
  // mode as stat prints it: rights for the owner only.
  EXPECT_EQ(runs, first + " one\n700\n" + first + " two\n700\n");
  EXPECT_EQ(fs::path(first).extension(), ".sh");
  EXPECT_FALSE(fs::exists(first)) << "deleted when the library closed";
}

TEST_F(DosPrograms, Environment)
{
  // GetEnv prints a value and a flag. A variable set to '' reads back as empty with 0, just like
  // one never set or one removed.
  EXPECT_EQ(ok("DebugPrint(GetEnv('PM_SURELY_UNSET'))\nSetEnv('PM_X', 'v\xc3\xa4')\nDebugPrint(GetEnv('PM_X'))\n"
               "SetEnv('PM_X', '')\nDebugPrint(GetEnv('PM_X'))\nSetEnv('PM_Y', 'y')\nUnsetEnv('PM_Y')\nDebugPrint(GetEnv('PM_Y'))\n"),
            " 0\nv\xc3\xa4 1\n 0\n 0\n");
  EXPECT_EQ(error_of("SetEnv('A=B', 'x')"), message(ERR_SETENV));
  // In UTF-8 the byte C3 needs a continuation byte from 80 to BF after it; "(" is 28, so the text
  // is invalid.
  EXPECT_EQ(error_of("SetEnv('PM_X', '\xc3(')"), message(ERR_TEXTCONVERT));
}

TEST_F(DosPrograms, VirtualFilesAndTemporaryNames)
{
  put("data.bin", "0123456789");
  // Offsets count from the start of the file named, virtual or not: v covers bytes 2 to 6 of
  // data.bin, "23456", and w starts 1 byte into v, giving "345".
  EXPECT_EQ(ok("local v = DefineVirtualFile('data.bin', 2, 5, 'part.txt')\n"
               "DebugPrint(FileToString(v))\n"
               "local w = DefineVirtualFile(v, 1, 3, 'inner.txt')\nDebugPrint(FileToString(w), FilePart(w))\n"
               "local s = DefineVirtualFileFromString('from a string', 'str.txt')\n"
               "OpenFile(1, s)\nDebugPrint(ReadString(1, 4), FileLength(1))\nCloseFile(1)\n"
               "UndefineVirtualStringFile(s)\nDebugPrint(Exists(s))\n"),
            "23456 5\n345 inner.txt\nfrom 13\n0\n");
  // The file starts with no bytes and must grow to take the 7 written. Seek goes back to the
  // start, as the write leaves the position at the end.
  EXPECT_EQ(ok("local s = DefineVirtualFileFromString('', 'rw.txt', 1)\n"
               "OpenFile(1, s, 1004)\nWriteString(1, 'written')\nSeek(1, 0)\nDebugPrint(ReadString(1))\nCloseFile(1)\n"),
            "written\n");
  // Offset 3 plus length 3 is 6, one byte past the 5 that the inner file holds.
  EXPECT_EQ(error_of("DefineVirtualFile(DefineVirtualFile('data.bin', 2, 5, 'p'), 3, 3, 'q')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error_of("DefineVirtualFile('data.bin', 0, 0, 'p')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error_of("DefineVirtualFileFromString('x', '')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error_of("UndefineVirtualStringFile('data.bin')"), message(ERR_WRONGUSAGE));

  // The file exists as soon as its name is returned, and a second call gives a different name.
  std::string name = ok("local t = GetTempFileName()\nDebugPrint(t, Exists(t), FilePart(t) ~= FilePart(GetTempFileName()))\n");
  std::string path = name.substr(0, name.find(' '));
  EXPECT_EQ(name.substr(name.find(' ')), " 1 1\n");
  EXPECT_EQ(fs::path(path).filename().string().substr(0, 9), "pantomime");
  EXPECT_FALSE(fs::exists(path)) << "deleted when the library closed";
  // The TEMPDIR option chooses the folder.
  fs::create_directory(dir_ / "tmp");
  pm_test::RunResult r = run_tl("DebugPrint(PathPart(GetTempFileName()))\n", device() + " -QUIET -TEMPDIR " + (dir_ / "tmp").string());
  EXPECT_EQ(debug_text(), (dir_ / "tmp").string() + "/\n");
}

TEST_F(DosPrograms, ApplyPatchXorsAndComplements)
{
  // The length is passed because the first byte is zero, which would end a plain C string at once.
  put("src.bin", std::string("\x00\x0f\xf0\xff", 4));
  put("same.bin", std::string("\x00\x0f\xf0\xff", 4));
  put("short.bin", std::string("\xff\xff", 2));
  put("empty.bin", "");
  // While the patch has bytes, each is XORed with the source byte; after its end the source bytes
  // are complemented. With short.bin, 00 and 0F XOR FF give FF and F0, then F0 and FF complement
  // to 0F and 00. An empty patch complements all four.
  struct Case {
    const char* patch;
    std::string result;
  } cases[] = {
      {"same.bin", std::string(4, '\0')},
      {"short.bin", std::string("\xff\xf0\x0f\x00", 4)},
      {"empty.bin", std::string("\xff\xf0\x0f\x00", 4)},
  };
  for (const Case& c : cases) {
    // Handle 3 is closed before the test reads out.bin, so the written bytes are in the file.
    ok(std::string("OpenFile(1, 'src.bin')\nOpenFile(2, '") + c.patch + "')\nOpenFile(3, 'out.bin', 1006)\n"
       "ApplyPatch(1, 2, 3)\nCloseFile(3)\n");
    EXPECT_EQ(file("out.bin"), c.result) << c.patch;
  }
  // The source has four bytes and the callback runs after each, hence steps of 25.
  EXPECT_EQ(ok("OpenFile(1, 'src.bin')\nOpenFile(2, 'same.bin')\nOpenFile(3, 'out.bin', 1006)\n"
               "ApplyPatch(1, 2, 3, function(m) DebugPrint(m.progress) end)\n"),
            "25\n50\n75\n100\n");
  EXPECT_EQ(error_of("OpenFile(1, 'src.bin')\nApplyPatch(1, 1, 9)"), "Could not find file handle 9!");
  // A progress callback that closes one of the files ends the patch with
  // that file's lookup error.
  for (int closed = 1; closed <= 3; closed++) {
    std::string n = std::to_string(closed);
    // At 50 two of the four bytes are done. The error appears only if ApplyPatch looks its handles
    // up again after the callback, so a file found once must not be kept for the whole patch.
    EXPECT_EQ(error_of("OpenFile(1, 'src.bin')\nOpenFile(2, 'same.bin')\nOpenFile(3, 'out.bin', 1006)\n"
                       "ApplyPatch(1, 2, 3, function(m) if m.progress == 50 then CloseFile(" + n + ") end end)"),
              "Could not find file handle " + n + "!");
  }
}

}  // namespace
