// Directories, paths, attributes and the delete, copy and move engines
// through the real player, on a temporary tree.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/dos_test_support.h"

namespace fs = std::filesystem;

namespace {


using dos_test::message;

// Runs small scripts in the player and compares what they print, or the error they end with,
// against fixed text. SetUp builds one small tree under the inherited dir_, and the tests then
// change it step by step, so later checks in a test often depend on what its earlier scripts left
// behind. Where a command changes the disk, the result is also read back with std::filesystem or
// stat, not just through the script. TearDown restores permissions before the base class finishes.
class DosDirs : public dos_test::DosTest {
 protected:
  void SetUp() override
  {
    // The base set-up goes first because the tree below is built inside the inherited dir_.
    DosTest::SetUp();
    // tree/a.txt, tree/b.doc, tree/sub/c.txt, tree/sub/deep/d.txt
    fs::create_directories(dir_ / "tree/sub/deep");
    // The four files differ in length (3, 2, 1 and 4 bytes) as well as in letters, so a size or a
    // content alone tells which file a command reached. Several tests rely on these sizes.
    put("tree/a.txt", "aaa");
    put("tree/b.doc", "bb");
    put("tree/sub/c.txt", "c");
    put("tree/sub/deep/d.txt", "dddd");
  }
  void TearDown() override
  {
    // The error code keeps a missing dir_ or a refused permission change from throwing here, so
    // that the base TearDown is still reached.
    std::error_code ec;
    for (auto& p : fs::recursive_directory_iterator(dir_, ec))
      fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // This comes after the loop: tests may leave write-protected files, and the base clean-up
    // should meet them with their owner rights restored.
    DosTest::TearDown();
  }
  // Looks at the entry itself and does not follow a link, so a link whose target is gone still
  // counts as existing.
  bool exists(const std::string& name) const { return fs::exists(fs::symlink_status(dir_ / name)); }
  void read_only(const std::string& name) const
  {
    // Removes just the write bits, so 0644 becomes 0444. POSIX lets a file be deleted when its
    // folder is writable, whatever the file's own mode, so where a test expects a protected file
    // to stay, the engine's own check must have kept it.
    fs::permissions(dir_ / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
};

TEST_F(DosDirs, ExaminingAndPathTexts)
{
  // The pattern cases fix these rules: a semicolon separates alternatives, letter case counts, #
  // stands for a digit, [!a] excludes a letter, and an unclosed bracket matches nothing. The four
  // backslashes reach the script as two, which it reads as one, and that one separates path parts
  // like a slash.
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"Exists('tree/a.txt')", "1"},       {"Exists('tree/none')", "0"},   {"Exists('')", "0"},
      {"FileSize('tree/sub/deep/d.txt')", "4"}, {"FileSize('tree')", "-1"}, {"FileSize('none')", "-1"},
      {"IsDirectory('tree/sub')", "1"},    {"IsDirectory('tree/a.txt')", "0"},
      {"PathPart('a/b/c.txt')", "a/b/"},   {"PathPart('c.txt')", ""},      {"PathPart('vol:x')", "vol:"},
      {"FilePart('a/b/c.txt')", "c.txt"},  {"FilePart('a\\\\b.txt')", "b.txt"},
      {"FullPath('a', 'b.txt')", "a/b.txt"}, {"FullPath('a/', 'b.txt')", "a/b.txt"}, {"FullPath('', 'b')", "b"},
      {"MatchPattern('x.txt', '*.doc;*.txt')", "1"}, {"MatchPattern('X.TXT', '*.txt')", "0"},
      {"MatchPattern('f7', 'f#')", "1"},   {"MatchPattern('fx', 'f#')", "0"},
      {"MatchPattern('b', '[!a]')", "1"},  {"MatchPattern('a', '[!a]')", "0"},
      {"MatchPattern('a', '[a')", "0"},
  };
  // All cases go into one script, one printed line per case, so both strings must grow in the same
  // order.
  std::string source, expected;
  for (const Case& c : cases) {
    source += std::string("DebugPrint(") + c.expression + ")\n";
    expected += std::string(c.value) + "\n";
  }
  EXPECT_EQ(ok(source), expected);
  // A missing name is an error for IsDirectory, while Exists answers 0 and FileSize answers -1 for
  // it.
  EXPECT_EQ(error_of("IsDirectory('none')"), message(ERR_STAT));
  EXPECT_EQ(error_of("PathPart(DefineVirtualFile('tree/a.txt', 0, 1, 'v.txt'))"), message(ERR_WRONGUSAGE));
}

// Names are taken whole. A path built on a long folder name and the path a
// file's attributes give were cut to 1023 bytes, which named another file.
// "./" repeated up to "x.txt" at byte 4095, then "zzz/y.txt", names nothing
// the system opens: delete finds nothing to delete (as for any missing name),
// copy cannot make its folder, and x.txt, which the cut name named, stays.
TEST_F(DosDirs, LongNamesAreTakenWhole)
{
  std::string relative;
  // Fourteen names of 100 letters and 13 slashes make 1413 bytes, beyond 1023 in total while each
  // single name stays within the usual limit of 255.
  for (int i = 0; i < 14; i++) relative += (i ? "/" : "") + std::string(100, static_cast<char>('a' + i));
  fs::create_directories(dir_ / relative);
  put(relative + "/f.txt", "ff");
  // The temporary folder may itself be reached through a link, and a.path is expected in resolved
  // form, so the comparison starts from the canonical folder.
  const std::string absolute = fs::canonical(dir_).string() + "/" + relative + "/f.txt";
  // 1100 letters, the added slash and the five characters of b.txt give 1106.
  EXPECT_EQ(ok("local d = RepeatStr('d', 1100)\nlocal p = FullPath(d, 'b.txt')\n"
               "DebugPrint(StrLen(p), p == d .. '/b.txt')\n"
               "local a = GetFileAttributes('" + relative + "/f.txt')\n"
               "DebugPrint(a.path == '" + absolute + "')\n"),
            "1106 1\n1\n");
  put("x.txt", "keep");
  // 2045 repeats are 4090 bytes, x.txt ends at 4095, and the nine bytes after it make 4104, which
  // is more than the 4096 that Linux accepts for a path.
  const std::string n = "RepeatStr('./', 2045) .. 'x.txt' .. 'zzz/y.txt'";
  // ExitOnError(0) lets the script run on after a failing command, so that GetLastError can be
  // asked after the delete and again after the copy.
  EXPECT_EQ(ok("ExitOnError(0)\nDeleteFile(" + n + ")\nDebugPrint(GetLastError())\n"
               "CopyFile('tree/a.txt', " + n + ")\nDebugPrint(GetLastError())\n"),
            "0\n" + std::to_string(ERR_CREATEDIR) + "\n");
  EXPECT_EQ(pm_test::slurp(dir_ / "x.txt"), "keep");
}

TEST_F(DosDirs, CurrentDirectoryAndVolumes)
{
  std::string here = fs::canonical(dir_).string();
  // The relative name c.txt is found only if the change of directory also applies to later file
  // commands; its size of 1 shows that it was.
  EXPECT_EQ(ok("DebugPrint(GetCurrentDirectory())\nChangeDirectory('tree/sub')\nDebugPrint(GetCurrentDirectory(), FileSize('c.txt'))\n"),
            here + "\n" + here + "/tree/sub 1\n");
  EXPECT_EQ(error_of("ChangeDirectory('none')"), "Error locking none!");
  EXPECT_EQ(error_of("GetVolumeInfo('none', 1)"), "Error locking none!");
  EXPECT_EQ(error_of("GetVolumeName('none')"), "Error locking none!");
  EXPECT_EQ(error_of("GetVolumeName('')"), message(ERR_WRONGUSAGE));
  struct statvfs_like {
    std::string out;
  };
  // Python confirms first that the file system has free space at all; otherwise the check for a
  // positive number below would mean nothing. Exact amounts are not compared because they can
  // change between the two calls.
  pm_test::RunResult df = run("/usr/bin/python3 -c \"import os; s=os.statvfs('.'); print(s.f_bavail*s.f_frsize > 0)\"");
  EXPECT_EQ(df.out, "True\n");
  EXPECT_EQ(ok("DebugPrint(GetVolumeInfo('.', 1) > 0, GetVolumeInfo('.', 0) > 0)\n"), "1 1\n");
}

TEST_F(DosDirs, ListingsInEveryForm)
{
  // This empty file is created last but sorts first, so a listing in order of creation would
  // differ from the expected one.
  put("tree/0.txt", "");
  // The tables are filled from index 0 and closed with an empty string: three files put it at
  // f[3], one folder puts it at d[1]. The returned counts leave it out.
  EXPECT_EQ(ok("local f, d = {}, {}\nlocal nf, nd = ReadDirectory('tree', f, d)\n"
               "DebugPrint(nf, nd, f[0], f[1], f[2], f[3] == '', d[0], d[1] == '')\n"),
            "3 1 0.txt a.txt b.doc 1 sub 1\n");
  // Entries come in order of their names; the iterator and the objects give attributes.
  EXPECT_EQ(ok("for name, a in DirectoryItems('tree') do DebugPrint(name, a.type, a.type == 0 and a.size or '-') end\n"),
            "0.txt 0 -\na.txt 0 3\nb.doc 0 2\nsub 1 -\n");
  // The listing covers direct entries only, so d.txt inside deep does not appear. Asking again
  // after the end gives nil once more, not an error.
  EXPECT_EQ(ok("OpenDirectory(3, 'tree/sub')\nlocal e = NextDirectoryEntry(3)\nwhile e do DebugPrint(e.name, e.type)\n"
               "e = NextDirectoryEntry(3) end\nlocal z = NextDirectoryEntry(3)\nDebugPrint(z == nil)\nCloseDirectory(3)\n"),
            "c.txt 0\ndeep 1\n1\n");
  EXPECT_EQ(error_of("NextDirectoryEntry(3)"), "Could not find directory handle 3!");
  EXPECT_EQ(error_of("OpenDirectory(1, 'none')"), "Error locking none!");
  EXPECT_EQ(error_of("ReadDirectory('tree', {}, 5)"), "Table expected in argument 3!");
}

TEST_F(DosDirs, AttributesAndTimes)
{
  // The month is accepted in any case: dec is given and Dec comes back. A table with one field
  // sets that field only, and flags are replaced, not added: after 32768, setting 65536 reads back
  // as 0.
  std::string out = ok("local a = GetFileAttributes('tree/a.txt')\nDebugPrint(a.type, a.size, a.virtual, a.flags)\n"
                       "SetFileAttributes('tree/a.txt', {time = '04-Nov-2002 10:30:00', lastaccesstime = '05-dec-2003 11:31:01'})\n"
                       "a = GetFileAttributes('tree/a.txt')\nDebugPrint(a.time, a.lastaccesstime, a.path)\n"
                       "SetFileAttributes('tree/a.txt', {flags = 32768})\nDebugPrint(GetFileAttributes('tree/a.txt').flags)\n"
                       "SetFileAttributes('tree/a.txt', {flags = 65536})\nDebugPrint(GetFileAttributes('tree/a.txt').flags)\n"
                       "OpenFile(1, 'tree/b.doc')\nlocal f = FileAttributes(1)\nDebugPrint(f.size, f.streaming, f.noseek)\n");
  std::string full = fs::canonical(dir_ / "tree/a.txt").string();
  EXPECT_EQ(out, "0 3 0 0\n04-Nov-2002 10:30:00 05-Dec-2003 11:31:01 " + full + "\n32768\n0\n2 0 0\n");
  // The times as the system keeps them (local time).
  struct stat st;
  // An assertion that ends the test, because the checks below would otherwise read an unfilled st.
  ASSERT_EQ(stat((dir_ / "tree/a.txt").c_str(), &st), 0);
  struct tm t;
  localtime_r(&st.st_mtime, &t);
  EXPECT_EQ(t.tm_year + 1900, 2002);
  // tm_mon counts from 0, so 10 is November.
  EXPECT_EQ(t.tm_mon, 10);
  EXPECT_EQ(t.tm_hour, 10);
  // Each text breaks one field of a valid date (day too low, day too high, hour, month name), and
  // the file exists, so the date alone can cause the error.
  for (const char* bad : {"00-Nov-2002 10:30:00", "32-Nov-2002 10:30:00", "04-Nov-2002 24:30:00", "04-Xyz-2002 10:30:00"})
    EXPECT_EQ(error_of(std::string("SetFileAttributes('tree/a.txt', {time = '") + bad + "'})"), message(ERR_INVALIDDATE)) << bad;
  // The file must exist even when the table holds nothing to set.
  EXPECT_EQ(error_of("SetFileAttributes('none', {})"), "Error locking none!");
  EXPECT_EQ(error_of("GetFileAttributes('none')"), "Cannot read file none !");
}

TEST_F(DosDirs, RenameAndMakeDirectory)
{
  // Rename uses only the last part of its second argument, so tree/sub becomes tree/sub2 and the
  // folders other/ignored play no part. MakeDirectory creates missing parents too.
  ok("Rename('tree/a.txt', 'z.txt')\nMakeDirectory('new/one/two')\nRename('tree/sub', 'other/ignored/sub2')\n");
  EXPECT_EQ(file("tree/z.txt"), "aaa");
  EXPECT_TRUE(fs::is_directory(dir_ / "new/one/two"));
  EXPECT_TRUE(fs::is_directory(dir_ / "tree/sub2"));
  EXPECT_EQ(error_of("Rename('tree/none', 'x')"), message(ERR_RENAME));
  EXPECT_EQ(error_of("MakeDirectory('tree/b.doc/x')"), "Error creating directory tree/b.doc/x !");
  EXPECT_EQ(error_of("MakeDirectory('')"), message(ERR_WRONGUSAGE));
}

TEST_F(DosDirs, DeleteKeepsWhatIsProtectedOrUnmatched)
{
  // With a trailing slash the folder is emptied but stays itself.
  ok("DeleteFile('none')\nDeleteFile('tree/sub/')\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "tree/sub"));
  EXPECT_TRUE(fs::is_empty(dir_ / "tree/sub"));
  // With a pattern, only matching files go. Folders stay, even sub, which is empty by now.
  ok("DeleteFile('tree', nil, nil, '*.txt')\n");
  EXPECT_FALSE(exists("tree/a.txt"));
  EXPECT_TRUE(exists("tree/b.doc"));
  EXPECT_TRUE(exists("tree/sub"));
  EXPECT_EQ(error_of("DeleteFile('tree/b.doc', nil, nil, '*.doc')"), message(ERR_NODIRPATTERN));
  // A protected file is skipped without a callback, so its folder stays and the delete fails.
  read_only("tree/b.doc");
  // The delete goes on past the protected file and reports the failure at the end, which is why
  // sub is gone although the command failed.
  EXPECT_EQ(error_of("DeleteFile('tree')"), message(ERR_DELETEFILE));
  EXPECT_TRUE(exists("tree/b.doc"));
  EXPECT_FALSE(exists("tree/sub"));
  // With a callback: asked to unprotect, then told before it goes.
  EXPECT_EQ(ok("DeleteFile('tree', function(m) DebugPrint(m.action, FilePart(m.file), m.userdata) return 2 end, 'u')\n"),
            "1 b.doc u\n0 b.doc u\n0 tree u\n");
  EXPECT_FALSE(exists("tree"));
}

TEST_F(DosDirs, DeleteCallbacksStopTheEngine)
{
  // Returning 1 stops the delete without an error, so the script goes on. The callback runs before
  // the file is removed, so even a.txt, for which it was called, survives.
  EXPECT_EQ(ok("DeleteFile('tree', function(m) DebugPrint(FilePart(m.file)) return 1 end)\nDebugPrint('after')\n"),
            "a.txt\nafter\n");
  EXPECT_TRUE(exists("tree/a.txt"));
  EXPECT_EQ(error_of("DeleteFile('tree', function(m) local x = nil\nx() end)"), "Function x() not found!");
  EXPECT_EQ(error_of("DeleteFile('tree', 5)"), "Function expected in argument 2!");
  // A stop requested inside the callback ends the engine and then the script.
  EXPECT_EQ(ok("DeleteFile('tree', function(m) End() end)\nDebugPrint('after')\n"), "");
  EXPECT_TRUE(exists("tree/a.txt"));
}

TEST_F(DosDirs, DeleteRemovesALinkNotWhatItPointsTo)
{
  fs::create_directories(dir_ / "outside");
  put("outside/keep.txt", "k");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "tree/link");
  ok("DeleteFile('tree')\n");
  EXPECT_FALSE(exists("tree"));
  // A walk that followed the link would have emptied outside, so the file behind it is what counts
  // here.
  EXPECT_EQ(file("outside/keep.txt"), "k");
}

TEST_F(DosDirs, CopyTreesFilesAndPatterns)
{
  // The content of tree goes straight into the destination, not into a tree folder below it, and
  // missing destination folders are created.
  ok("CopyFile('tree', 'dest/deeper')\n");
  EXPECT_EQ(file("dest/deeper/a.txt"), "aaa");
  EXPECT_EQ(file("dest/deeper/sub/deep/d.txt"), "dddd");
  // The third argument is a new name, the fourth the callback and the sixth the pattern; nil
  // leaves a place unused. The pattern is applied at all depths, so d.txt arrives with its
  // folders.
  ok("CopyFile('tree/a.txt', 'single', 'renamed.txt')\nCopyFile('tree/', 'txt', nil, nil, nil, '*.txt', 0)\n");
  EXPECT_EQ(file("single/renamed.txt"), "aaa");
  EXPECT_TRUE(exists("txt/sub/deep/d.txt"));
  EXPECT_FALSE(exists("txt/b.doc"));
  // The copy keeps the source's times.
  struct stat copy, original;
  ASSERT_EQ(stat((dir_ / "dest/deeper/a.txt").c_str(), &copy), 0);
  ASSERT_EQ(stat((dir_ / "tree/a.txt").c_str(), &original), 0);
  EXPECT_EQ(copy.st_mtime, original.st_mtime);
  // A new name is accepted for a single file only, and a pattern, in the next check, for a folder
  // only.
  EXPECT_EQ(error_of("CopyFile('tree', 'x', 'name')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error_of("CopyFile('tree/a.txt', 'x', nil, nil, nil, '*.txt')"), message(ERR_NODIRPATTERN));
  EXPECT_EQ(error_of("CopyFile('none.txt', 'x')"), "Cannot read file none.txt !");
  EXPECT_EQ(error_of("CopyFile('', '')"), message(ERR_WRONGUSAGE));
  // Into its own subtree: refused before anything is written.
  EXPECT_EQ(error_of("CopyFile('tree', 'tree/sub/inner')"), message(ERR_WRONGUSAGE));
  EXPECT_FALSE(exists("tree/sub/inner"));
}

TEST_F(DosDirs, CopyCallbacksAndExistingFiles)
{
  fs::create_directories(dir_ / "dest");
  put("dest/a.txt", "old");
  // Shared callback body: action 0 reports progress in bytes, and the other actions name the two
  // files concerned. Each script adds its own return value, which decides what happens to the
  // existing file.
  const std::string show = "if m.action == 0 then DebugPrint(m.action, m.copied, m.filesize)\n"
                           "else DebugPrint(m.action, FilePart(m.source), FilePart(m.destination)) end\n";
  // Returning 0 for action 1 keeps the existing file, and no progress call follows. Returning 2,
  // as below, replaces it, and progress then shows 3 of 3 bytes.
  EXPECT_EQ(ok("CopyFile('tree/a.txt', 'dest', nil, function(m)\n" + show + "return 0 end)\n"), "1 a.txt a.txt\n");
  EXPECT_EQ(file("dest/a.txt"), "old");
  EXPECT_EQ(ok("CopyFile('tree/a.txt', 'dest', nil, function(m)\n" + show + "return 2 end)\n"), "1 a.txt a.txt\n0 3 3\n");
  EXPECT_EQ(file("dest/a.txt"), "aaa");
  // The callback has to return a number, even when there is no existing file to decide about.
  EXPECT_EQ(error_of("CopyFile('tree/b.doc', 'dest', nil, function(m) end)"), message(ERR_NUMCALLBACK));
  // A copy that fails midway leaves the old file whole and no partial file.
  std::string big(100000, 'B');
  put("big.bin", big);
  put("dest/big.bin", "old");
  // The error is raised only once more than 20000 of the 100000 bytes are reported as copied, so
  // the old file must survive a copy already under way.
  EXPECT_EQ(error_of("CopyFile('big.bin', 'dest', nil, function(m) if m.action == 0 and m.copied > 20000 then "
                     "local x = nil\nx() end return 2 end)"),
            "Function x() not found!");
  EXPECT_EQ(file("dest/big.bin"), "old");
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir_ / "dest")) entries += e.is_regular_file();
  // The two are a.txt and big.bin, as the copy of b.doc above ended in an error. A leftover
  // partial file would make three.
  EXPECT_EQ(entries, 2);
  // A protected destination: skipped without a callback.
  put("dest/b.doc", "old");
  read_only("dest/b.doc");
  ok("CopyFile('tree/b.doc', 'dest')\n");
  EXPECT_EQ(file("dest/b.doc"), "old");
  // The order is fixed: first the question about the existing file, then the one about its
  // protection, then progress.
  EXPECT_EQ(ok("CopyFile('tree/b.doc', 'dest', nil, function(m) DebugPrint(m.action) return 2 end)\n"), "1\n2\n0\n");
  EXPECT_EQ(file("dest/b.doc"), "bb");
  // The replaced file keeps its permissions: a private one stays private.
  put("dest/c.txt", "old");
  fs::permissions(dir_ / "dest/c.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ok("CopyFile('tree/sub/c.txt', 'dest')\n");
  EXPECT_EQ(file("dest/c.txt"), "c");
  EXPECT_EQ(fs::status(dir_ / "dest/c.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(DosDirs, CopyRecreatesLinksInsideATree)
{
  fs::create_directories(dir_ / "outside");
  put("outside/o.txt", "o");
  fs::create_directory_symlink("../../outside", dir_ / "tree/sub/out");
  ok("CopyFile('tree', 'copy')\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "copy/sub/out"));
  // read_symlink gives the stored text, so a link rewritten to an absolute path would fail here
  // even though it led to the same folder.
  EXPECT_EQ(fs::read_symlink(dir_ / "copy/sub/out"), "../../outside");
}

TEST_F(DosDirs, MoveRenamesOrCopiesAndDeletes)
{
  // A destination that does not exist becomes the new name of the file or folder itself, whereas
  // CopyFile creates a folder of that name.
  ok("MoveFile('tree/a.txt', 'moved.txt')\nMoveFile('tree/sub', 'moved')\n");
  EXPECT_EQ(file("moved.txt"), "aaa");
  EXPECT_EQ(file("moved/deep/d.txt"), "dddd");
  EXPECT_FALSE(exists("tree/sub"));
  // An existing destination is refused. This check and the last one of the test need moved.txt and
  // moved from the first script.
  EXPECT_EQ(error_of("MoveFile('tree/b.doc', 'moved.txt')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error_of("MoveFile('none', 'x')"), "Cannot read file none !");
  EXPECT_EQ(error_of("MoveFile('/', 'x')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(error_of("MoveFile('moved', 'moved/inside')"), message(ERR_WRONGUSAGE));
}

TEST_F(DosDirs, MoveAcrossFileSystemsCopiesThenDeletes)
{
  struct stat a, b;
  // A rename cannot cross file systems, so the copying path is reached only if /dev/shm is on
  // another device and writable. Without that the test is skipped, not failed.
  if (stat("/dev/shm", &b) != 0 || stat(dir_.c_str(), &a) != 0 || a.st_dev == b.st_dev || access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system to move to";
  // The process id keeps test runs at the same time from sharing a target.
  std::string target = "/dev/shm/pm_move_" + std::to_string(getpid());
  fs::remove_all(target);
  EXPECT_EQ(ok("MoveFile('tree', '" + target + "', function(m) DebugPrint(m.action) return 2 end)\n").substr(0, 2), "1\n");
  EXPECT_FALSE(exists("tree"));
  EXPECT_EQ(pm_test::slurp(target + "/sub/deep/d.txt"), "dddd");
  // The target lies outside dir_, so the fixture's clean-up does not cover it.
  fs::remove_all(target);
}

}  // namespace
