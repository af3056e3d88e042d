// Plain files of the system through the file layer: streams, windows of a
// container, separators and "PROGDIR:", directory scans, times and the
// single file operations.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "core/files/vfs.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/temp.h"
#include "support/run_in_folder.h"

namespace fs = std::filesystem;

namespace {

class PlainFiles : public pm_test::FolderTest {
 protected:
  PlainFiles() : FolderTest("pm_files_test") {}
  void TearDown() override {
    // The text mode is global and the Latin-1 test changes it. Resetting it here also covers a
    // test that stops early at a failed ASSERT.
    set_text_mode(TEXTMODE_UTF8);
    FolderTest::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) const { pm_test::spit(path(name), bytes); }
  std::string get(const std::string& name) const { return pm_test::slurp(path(name)); }
};

TEST_F(PlainFiles, WriteReadAndSwitchDirections) {
  FileHandle* h = vfs_open(path("a.bin").c_str(), VFS_WRITE, nullptr);
  ASSERT_NE(h, nullptr);
  vfs_write_string(h, "abcdef");
  // The size counts the bytes just written although the file has not been closed yet.
  EXPECT_EQ(vfs_size(h), 6);
  EXPECT_EQ(vfs_close(h), 1);
  EXPECT_EQ(get("a.bin"), "abcdef");

  // Update mode: read, then write, then read again on the same stream.
  h = vfs_open(path("a.bin").c_str(), VFS_READWRITE, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_getc(h), 'a');
  // No seek stands between the read and the write, so the layer itself must let the handle change
  // direction. After 'a' the position is 1, "XY" replaces "bc", and the next read gives 'd' and
  // leaves 4. The 'g' added at the end then makes seven bytes.
  EXPECT_EQ(vfs_write(h, "XY", 2), 2u);
  EXPECT_EQ(vfs_getc(h), 'd');
  EXPECT_EQ(vfs_seek(h, 0, VFS_SEEK_END), 4);
  EXPECT_EQ(vfs_putc(h, 'g'), 1);
  EXPECT_EQ(vfs_size(h), 7);
  EXPECT_EQ(vfs_seek(h, 0, VFS_SEEK_BEGINNING), 7);
  char buf[16] = {0};
  EXPECT_EQ(vfs_read(h, buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "aXYdefg");
  vfs_close(h);

  // A missing file opened for update is created empty.
  h = vfs_open(path("new.bin").c_str(), VFS_READWRITE, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_size(h), 0);
  EXPECT_TRUE(vfs_eof(h));
  vfs_close(h);
  EXPECT_TRUE(fs::exists(path("new.bin")));

  EXPECT_EQ(vfs_open(path("missing.bin").c_str(), VFS_READ, nullptr), nullptr);
  EXPECT_EQ(vfs_open(dir_.string().c_str(), VFS_READ, nullptr), nullptr);  // a directory
  EXPECT_EQ(vfs_open("", VFS_READ, nullptr), nullptr);
  // A LoaderList that does not admit the built-in backend opens nothing.
  EXPECT_EQ(vfs_open(path("a.bin").c_str(), VFS_READ, "someplugin"), nullptr);
  // The list is split at "|", and one entry that admits the built-in backend is enough.
  h = vfs_open(path("a.bin").c_str(), VFS_READ, "someplugin|inbuilt");
  EXPECT_NE(h, nullptr);
  vfs_close(h);
}

TEST_F(PlainFiles, SeekPastTheEnd) {
  put("s.bin", "0123456789");
  FileHandle* w = vfs_open(path("w.bin").c_str(), VFS_WRITE, nullptr);
  ASSERT_NE(w, nullptr);
  vfs_write_string(w, "12345");
  // The first seek returns the old position 5. Where it really ended shows only in the second one,
  // which moves by 0 and returns the current position.
  EXPECT_EQ(vfs_seek(w, 100, VFS_SEEK_BEGINNING), 5);
  EXPECT_EQ(vfs_seek(w, 0, VFS_SEEK_CURRENT), 5);  // held at the size
  vfs_close(w);

  FileHandle* r = vfs_open(path("s.bin").c_str(), VFS_READ, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(vfs_seek(r, 20, VFS_SEEK_BEGINNING), 0);
  EXPECT_EQ(vfs_seek(r, 0, VFS_SEEK_CURRENT), 20);  // a read-only file may go past
  char buf[4];
  EXPECT_EQ(vfs_read(r, buf, 4), 0u);
  // 20 - 50 is -30, which is held at 0.
  EXPECT_EQ(vfs_seek(r, -50, VFS_SEEK_CURRENT), 20);
  EXPECT_EQ(vfs_getc(r), '0');  // before the start: held at 0
  vfs_close(r);
}

TEST_F(PlainFiles, WindowOfAContainer) {
  std::string bytes;
  // Each byte's value is its own offset in the container, so any byte read tells directly where it
  // came from.
  for (int i = 0; i < 200; ++i) bytes.push_back(static_cast<char>(i));
  put("container.pma", bytes);
  char name[1024];
  // Position 50 and size 60 cover the container's bytes 50 to 109.
  ASSERT_EQ(make_linked_file_name("pics/w.png", name, sizeof name, 50, 60, 0,
                                  path("container.pma").c_str()),
            1);
  FileHandle* h = vfs_open(name, VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_size(h), 60);
  EXPECT_EQ(vfs_getc(h), 50);
  // Offsets count from the start of the window: 20 means container byte 70. Of the 100 bytes asked
  // for, 60 - 20 = 40 remain, ending at byte 109, although the container itself goes on to 199.
  EXPECT_EQ(vfs_seek(h, 20, VFS_SEEK_BEGINNING), 1);
  uint8_t buf[100];
  EXPECT_EQ(vfs_read(h, buf, 100), 40u);  // what is left of the window
  EXPECT_EQ(buf[0], 70);
  EXPECT_EQ(buf[39], 109);
  EXPECT_EQ(vfs_getc(h), -1);
  // Unlike a plain file opened to read, a window does not let the position go past its end.
  EXPECT_EQ(vfs_seek(h, 500, VFS_SEEK_BEGINNING), 60);
  EXPECT_EQ(vfs_seek(h, 0, VFS_SEEK_CURRENT), 60);  // held at the window's end
  EXPECT_EQ(vfs_write(h, "x", 1), 0u);
  FileInfo info;
  EXPECT_EQ(vfs_examine(h, &info), 1);
  EXPECT_EQ(info.size, 60);
  vfs_close(h);

  // Windows are never opened to write: that would damage the container.
  EXPECT_EQ(vfs_open(name, VFS_WRITE, nullptr), nullptr);
  EXPECT_EQ(vfs_open(name, VFS_READWRITE, nullptr), nullptr);
  EXPECT_EQ(get("container.pma"), bytes);

  // An empty container reads nothing.
  ASSERT_EQ(make_linked_file_name("n", name, sizeof name, 0, 10, 0, ""), 1);
  h = vfs_open(name, VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_read(h, buf, 10), 0u);
  vfs_close(h);

  // A linked directory handle is a file of the window's size, no directory.
  ASSERT_EQ(make_linked_file_name("pics/w.png", name, sizeof name, 50, 60, 0, "c"), 1);
  // The container "c" is not created by this test, yet the handle opens: the size of 60 comes from
  // the name.
  DirHandle* d = vfs_opendir(name, VFS_DIR_SHARED, nullptr);
  ASSERT_NE(d, nullptr);
  // The handle opens without complaint and the check reports the error. It also stores the full
  // linked name as the error argument, so the argument has to be read before another call can
  // replace it.
  EXPECT_EQ(vfs_dir_check(d), ERR_NOTADIR);
  EXPECT_STREQ(error_arg_string(), name);
  vfs_dir_examine(d, &info);
  EXPECT_EQ(info.size, 60);
  EXPECT_EQ(info.flags, 15u);
  DateFields date;
  // Months count from 0, so this fixed time is 4 November 2002, 10:30.
  ASSERT_EQ(filetime_to_date_fields(info.times, &date, FILETIME_WRITE), 1);
  EXPECT_EQ(date.year, 2002);
  EXPECT_EQ(date.month, 10);
  EXPECT_EQ(date.day, 4);
  EXPECT_EQ(date.hour, 10);
  EXPECT_EQ(date.minute, 30);
  char dname[1024];
  EXPECT_EQ(vfs_dir_name(d, dname, sizeof dname), 1);
  EXPECT_EQ(fs::path(dname).filename().string(), "w.png");
  vfs_closedir(d);
}

TEST_F(PlainFiles, BackslashesSeparateAndVolumeNamesStayNames) {
  fs::create_directories(dir_ / "sub");
  put("sub/f.txt", "sub file");
  // The folder part keeps the system's own separators, so a single name mixes both kinds.
  std::string win = dir_.string() + "\\sub\\f.txt";
  FileHandle* h = vfs_open(win.c_str(), VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_size(h), 8);
  vfs_close(h);

  // The call returns the previous directory in memory that the caller must release with
  // mem_free(). The call that switches back returns such a string too, which is why it is freed
  // directly.
  char* previous = change_current_dir(dir_.string().c_str());
  ASSERT_NE(previous, nullptr);
  // The name is relative, so the file lands in the current directory. "C:" is kept as part of the
  // file name and not taken as a drive.
  h = vfs_open("C:vol.txt", VFS_WRITE, nullptr);
  ASSERT_NE(h, nullptr);
  vfs_close(h);
  mem_free(change_current_dir(previous));
  mem_free(previous);
  EXPECT_TRUE(fs::exists(dir_ / "C:vol.txt"));
}

TEST_F(PlainFiles, ProgdirIsTheExecutablesFolder) {
  char exe[4096], dir[4096];
  ASSERT_EQ(executable_path(exe, sizeof exe, 1), 1);
  ASSERT_EQ(program_dir(dir, sizeof dir, 1), 1);
  EXPECT_EQ(fs::path(exe).parent_path().string(), dir);
  // This folder lies beside the test program and outside dir_, so the fixture does not remove it.
  // Adding the name of the test folder keeps it apart from other folders there.
  const fs::path data = fs::path(dir) / ("pm_progdir_" + dir_.filename().string());
  fs::create_directories(data);
  std::ofstream(data / "x.bin", std::ios::binary) << "beside";
  const std::string name = "PROGDIR:" + data.filename().string() + "/x.bin";
  FileHandle* h = vfs_open(name.c_str(), VFS_READ, nullptr);
  // A failed ASSERT would leave the test at once and skip remove_all() below, so this is an EXPECT
  // with a guard around the size check.
  EXPECT_NE(h, nullptr);
  if (h) {
    EXPECT_EQ(vfs_size(h), 6);
  }
  vfs_close(h);
  fs::remove_all(data);
}

TEST_F(PlainFiles, DirectoryScans) {
  fs::create_directories(dir_ / "empty");
  DirHandle* d = vfs_opendir(path("empty").c_str(), VFS_DIR_SHARED, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(vfs_dir_check(d), 0);
  EXPECT_EQ(vfs_dir_next(d, nullptr, nullptr, nullptr), 0);  // no "." or ".."
  vfs_closedir(d);

  // "b.txt" is made before "a.txt", so the expected list shows that a scan returns names in sorted
  // order and not in order of creation.
  put("b.txt", "bb");
  put("a.txt", "a");
  fs::create_directories(dir_ / "c");
  d = vfs_opendir(dir_.string().c_str(), VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(vfs_dir_check(d), 0);
  std::vector<std::string> seen;
  const char* name;
  int is_dir;
  FileInfo info;
  while (vfs_dir_next(d, &name, &is_dir, &info)) {
    // The name is copied before the next call, so the list does not depend on how long the
    // returned pointer stays valid. Each entry joins name, "/" for a directory, and size: "b.txt"
    // with two bytes becomes "b.txt2", and directories report 0.
    seen.push_back(std::string(name) + (is_dir ? "/" : "") + std::to_string(info.size));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt1", "b.txt2", "c/0", "empty/0"}));
  char full[1024];
  EXPECT_EQ(vfs_dir_name(d, full, sizeof full), 1);
  EXPECT_EQ(fs::path(full), dir_);
  vfs_closedir(d);

  // A file opens as a directory handle; scanning it is refused with its path.
  d = vfs_opendir(path("a.txt").c_str(), VFS_DIR_SHARED, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(vfs_dir_check(d), ERR_NOTADIR);
  EXPECT_STREQ(error_arg_string(), path("a.txt").c_str());
  vfs_dir_examine(d, &info);
  EXPECT_EQ(info.is_directory, 0u);
  EXPECT_EQ(info.size, 1);
  vfs_closedir(d);

  EXPECT_EQ(vfs_opendir(path("missing").c_str(), VFS_DIR_SHARED, nullptr), nullptr);
  EXPECT_EQ(vfs_opendir(dir_.string().c_str(), 2, nullptr), nullptr);  // write lock unsupported

  PathInfo pi;
  ASSERT_EQ(vfs_examine_path(path("b.txt").c_str(), &pi, 1), 1);
  // Here kind is 0 for a file and 1 for a directory.
  EXPECT_EQ(pi.kind, 0);
  EXPECT_EQ(pi.size, 2);
  EXPECT_STREQ(pi.path, path("b.txt").c_str());
  ASSERT_EQ(vfs_examine_path(path("c").c_str(), &pi, 0), 1);
  EXPECT_EQ(pi.kind, 1);
  EXPECT_EQ(vfs_examine_path(path("nothing").c_str(), &pi, 1), 0);
}

TEST_F(PlainFiles, Latin1NamesMeetUtf8Names) {
  set_text_mode(TEXTMODE_LATIN1);
  // In this mode a name is one byte per character. The single byte E9 must reach the disk as the
  // UTF-8 pair C3 A9, which the check below looks for.
  const std::string latin1 = path("caf\xE9.txt");
  FileHandle* h = vfs_open(latin1.c_str(), VFS_WRITE, nullptr);
  ASSERT_NE(h, nullptr);
  vfs_close(h);
  EXPECT_TRUE(fs::exists(dir_ / "caf\xC3\xA9.txt"));
  put("\xE2\x82\xAC.txt", "euro");  // no Latin-1 form
  DirHandle* d = vfs_opendir(dir_.string().c_str(), VFS_DIR_SHARED, nullptr);
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  const char* name;
  while (vfs_dir_next(d, &name, nullptr, nullptr)) names.push_back(name);
  vfs_closedir(d);
  // The order is that of the stored UTF-8 names: 'c' (0x63) comes before 0xE2. Sorting the
  // converted names would put "?" (0x3F) first. A "?" name cannot be turned back into the real
  // one.
  EXPECT_EQ(names, (std::vector<std::string>{"caf\xE9.txt", "?.txt"}));
}

TEST_F(PlainFiles, AttributesTimesAndSingleOperations) {
  put("t.txt", "times");
  DateFields when{12, 34, 15, 29, 1, 2024};  // 29 February 2024 15:34:12
  FileTime times[3] = {};
  // All three slots get the same moment; the access and modification times are then read back.
  for (int slot = 0; slot < 3; ++slot) ASSERT_EQ(date_fields_to_filetime(&when, times, slot), 1);
  ASSERT_NE(set_file_times(path("t.txt").c_str(), times), 0);
  PathInfo pi;
  ASSERT_EQ(vfs_examine_path(path("t.txt").c_str(), &pi, 0), 1);
  EXPECT_EQ(pi.modification.year, 2024);
  EXPECT_EQ(pi.modification.month, 1);
  EXPECT_EQ(pi.modification.day, 29);
  EXPECT_EQ(pi.modification.hour, 15);
  EXPECT_EQ(pi.modification.minute, 34);
  EXPECT_EQ(pi.modification.second, 12);
  EXPECT_EQ(pi.access.day, 29);

  ASSERT_NE(set_file_attributes(path("t.txt").c_str(), FILEATTR_READONLY), 0);
  ASSERT_EQ(vfs_examine_path(path("t.txt").c_str(), &pi, 0), 1);
  EXPECT_TRUE(pi.flags & FILEATTR_READONLY);
  // FILEATTR_NORMAL wins over the flags given with it, so this call clears the read-only state.
  ASSERT_NE(set_file_attributes(path("t.txt").c_str(), FILEATTR_NORMAL | FILEATTR_READONLY), 0);
  ASSERT_EQ(vfs_examine_path(path("t.txt").c_str(), &pi, 0), 1);
  EXPECT_FALSE(pi.flags & FILEATTR_READONLY);

  // Two result conventions meet here: make_directory() and move_path() return 0 on success and an
  // error code otherwise, while rename_path() and remove_path() return 0 on failure.
  EXPECT_EQ(make_directory(path("made").c_str()), 0);
  EXPECT_EQ(make_directory(path("made").c_str()), ERR_CREATEDIR);
  EXPECT_STREQ(error_arg_string(), path("made").c_str());
  EXPECT_NE(rename_path(path("t.txt").c_str(), path("u.txt").c_str()), 0);
  EXPECT_EQ(move_path(path("u.txt").c_str(), path("made/v.txt").c_str()), 0);
  EXPECT_EQ(get("made/v.txt"), "times");
  // A directory is removed only when empty, so the file inside has to go first. Removing the same
  // path once more fails because it no longer exists.
  EXPECT_EQ(remove_path(path("made").c_str()), 0);  // not empty
  EXPECT_NE(remove_path(path("made/v.txt").c_str()), 0);
  EXPECT_NE(remove_path(path("made").c_str()), 0);
  EXPECT_EQ(remove_path(path("made").c_str()), 0);
  EXPECT_EQ(path_is_root("/"), 1);
  EXPECT_EQ(path_is_root(dir_.string().c_str()), 0);
}

TEST(FileDates, FieldConversions) {
  // The cases stand at the edges of each range. Years run from 1601 to 9999 and months from 0 to
  // 11, so month 12 fails. 29 February is valid in 2000, which 400 divides, but not in 1900, which
  // only 100 divides, nor in 2023.
  const struct {
    DateFields f;
    int valid;
  } cases[] = {
      {{0, 0, 0, 1, 0, 1601}, 1},     {{59, 59, 23, 31, 11, 9999}, 1}, {{0, 30, 10, 4, 10, 2002}, 1},
      {{0, 0, 0, 29, 1, 2023}, 0},    {{0, 0, 0, 29, 1, 2000}, 1},     {{0, 0, 0, 29, 1, 1900}, 0},
      {{60, 0, 0, 1, 0, 2000}, 0},    {{0, 0, 24, 1, 0, 2000}, 0},     {{0, 0, 0, 0, 0, 2000}, 0},
      {{0, 0, 0, 1, 12, 2000}, 0},    {{0, 0, 0, 1, 0, 1600}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f.year << "-" << c.f.month << "-" << c.f.day);
    // The -1 marks a slot as unwritten: a conversion may set only the slot it is given, and none
    // at all when the date is refused.
    FileTime t[3] = {{-1}, {-1}, {-1}};
    EXPECT_EQ(date_fields_to_filetime(&c.f, t, FILETIME_ACCESS), c.valid);
    EXPECT_EQ(t[FILETIME_CREATION].ticks, -1);  // other slots untouched
    if (!c.valid) {
      EXPECT_EQ(t[FILETIME_ACCESS].ticks, -1);
      continue;
    }
    DateFields back{};
    ASSERT_EQ(filetime_to_date_fields(t, &back, FILETIME_ACCESS), 1);
    // Comparing the whole structure requires every field to survive the round trip exactly.
    EXPECT_EQ(std::memcmp(&back, &c.f, sizeof back), 0);
  }
}

TEST(TempFiles, CreatedAtOnceWithTheExtension) {
  char name[1024];
  // The function creates the file as well as naming it, so each successful call here needs a
  // matching remove.
  ASSERT_EQ(make_temp_file_name(name, sizeof name), 1);
  EXPECT_EQ(fs::path(name).filename().string().rfind("pantomime", 0), 0u);
  EXPECT_TRUE(fs::exists(name));
  fs::remove(name);
  // The extension comes from the inner path "pics/a.png", not from the container named after "?".
  ASSERT_EQ(temp_name_with_extension(name, sizeof name, ":::chunk1:2*pics/a.png?c"), 1);
  EXPECT_EQ(fs::path(name).extension().string(), ".png");
  EXPECT_TRUE(fs::exists(name));
  fs::remove(name);
  // The dot belongs to the folder "dir.v2", so it must not be taken for the start of an extension.
  ASSERT_EQ(temp_name_with_extension(name, sizeof name, "dir.v2/noext"), 1);
  EXPECT_EQ(fs::path(name).extension().string(), "");
  fs::remove(name);
}

TEST_F(PlainFiles, TempFilesGoToTheChosenFolderAndStayInIt) {
  // The TEMPDIR option reaches the file layer's temporary names too.
  temp_folder_set(dir_.string().c_str());
  char name[1024];
  ASSERT_EQ(make_temp_file_name(name, sizeof name, ".dat"), 1);
  EXPECT_EQ(fs::path(name).parent_path(), dir_);
  EXPECT_EQ(fs::path(name).extension().string(), ".dat");
  EXPECT_TRUE(fs::exists(name));
  // A suffix with a separator would put the file outside the folder.
  EXPECT_EQ(make_temp_file_name(name, sizeof name, "/../x"), 0);
  // A refused call empties the buffer, so the name from the earlier call cannot be mistaken for a
  // new one.
  EXPECT_EQ(name[0], 0);
  char tiny[8];
  // Eight bytes cannot even hold the nine letters "pantomime" that begin the file name, so the
  // call must fail without creating a file.
  EXPECT_EQ(make_temp_file_name(tiny, sizeof tiny), 0);
  // The chosen folder is a global setting, and dir_ is only this test's folder, so it is reset
  // before the test ends.
  temp_folder_set(nullptr);
  // Only the first file was made: the refused ones left nothing behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
