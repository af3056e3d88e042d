// File and directory adapters: which adapter is asked, what it is handed,
// emulated seeking on noseek streams, and the records it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/error/error.h"
#include "core/files/vfs.h"
#include "fake_adapter.h"

namespace {

// The same record is registered for files and for directories, so one FakeAdapter answers both
// kinds of request. The record is handed over by address, which lets a test change its fields
// after SetUp. TearDown runs before fake_ is destroyed, so the registrations are cleared while the
// record still exists.
class Adapters : public ::testing::Test {
 protected:
  void SetUp() override {
    // Exactly 12 bytes; the size checks in the later tests depend on this length.
    fake_.files["fake:a"] = "adapter data";
    vfs_adapter_add(VFS_CAP_FILEADAPTER, &fake_.record);
    vfs_adapter_add(VFS_CAP_DIRADAPTER, &fake_.record);
  }
  void TearDown() override {
    vfs_adapters_clear();
    virtual_files_undefine_all();
  }
  FakeAdapter fake_{"fakeA"};
};

// The rows change the one registered record in place, so the layer has to judge its fields at each
// open. An ordinary adapter gets in by default or through the "plugin" wildcard, while one with
// added_by_name set needs its own name in the list: "plugin" is not enough, "fakea" is.
TEST_F(Adapters, AdmissionRules) {
  const struct {
    const char* what;
    int disabled, foreign, only_required, required, added_by_name;
    const char* loaders;
    uint32_t flags;
    bool used;
  } cases[] = {
      {"plain", 0, 0, 0, 0, 0, nullptr, VFS_READ | VFS_ADAPTERS, true},
      {"not asked", 0, 0, 0, 0, 0, nullptr, VFS_READ, false},
      {"disabled", 1, 0, 0, 0, 0, nullptr, VFS_READ | VFS_ADAPTERS, false},
      {"foreign code", 0, 1, 0, 0, 0, nullptr, VFS_READ | VFS_ADAPTERS, false},
      {"waits to be required", 0, 0, 1, 0, 0, nullptr, VFS_READ | VFS_ADAPTERS, false},
      {"required", 0, 0, 1, 1, 0, nullptr, VFS_READ | VFS_ADAPTERS, true},
      {"default list", 0, 0, 0, 0, 0, "default", VFS_READ | VFS_ADAPTERS, true},
      {"other plug-in named", 0, 0, 0, 0, 0, "other|inbuilt", VFS_READ | VFS_ADAPTERS, false},
      {"named, any case", 0, 0, 0, 0, 0, "inbuilt|FAKEA", VFS_READ | VFS_ADAPTERS, true},
      {"plugin admits all", 0, 0, 0, 0, 0, "plugin", VFS_READ | VFS_ADAPTERS, true},
      {"added by name, not named", 0, 0, 0, 0, 1, nullptr, VFS_READ | VFS_ADAPTERS, false},
      {"added by name, via plugin", 0, 0, 0, 0, 1, "plugin", VFS_READ | VFS_ADAPTERS, false},
      {"added by name, named", 0, 0, 0, 0, 1, "fakea", VFS_READ | VFS_ADAPTERS, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_.record.disabled = c.disabled;
    fake_.record.foreign = c.foreign;
    fake_.record.file_flags = c.only_required ? uint32_t{VFS_FA_ONLY_REQUIRED} : 0u;
    fake_.record.required = c.required;
    fake_.record.added_by_name = c.added_by_name;
    // Emptied for each row, so that the check after the open speaks of this row alone.
    fake_.opened.clear();
    FileHandle* h = vfs_open("fake:a", c.flags, c.loaders);
    EXPECT_EQ(h != nullptr, c.used);
    if (h) {
      EXPECT_STREQ(vfs_adapter_name(h), "fakeA");
    }
    // A null handle could also come from an adapter that was asked and declined. The empty list
    // shows that f_open was not called at all.
    if (!c.used) {
      EXPECT_TRUE(fake_.opened.empty());
    }
    vfs_close(h);
  }
}

TEST_F(Adapters, ModeCodesAndTags) {
  // Flags without a mode bit mean reading, and VFS_WRITE wins when all three bits are set, as in
  // the last row.
  const struct {
    uint32_t flags;
    int mode;
  } modes[] = {
      {VFS_READ, VFS_MODE_READ},
      {0, VFS_MODE_READ},
      {VFS_READWRITE, VFS_MODE_READWRITE},
      {VFS_WRITE, VFS_MODE_WRITE},
      {VFS_WRITE | VFS_READWRITE | VFS_READ, VFS_MODE_WRITE},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.flags);
    // Set again on every pass, because f_open empties the entry when it is opened for writing.
    fake_.files["fake:m"] = "m";
    FileHandle* h = vfs_open("fake:m", m.flags | VFS_ADAPTERS | VFS_EMULATE_SEEK, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fake_.last_mode, m.mode);
    // The handle keeps the resolved mode and not the requested bits: the last row asks for three
    // modes and ends with VFS_MODE_WRITE plus the seek flag.
    EXPECT_EQ(h->open_flags, static_cast<uint32_t>(m.mode) | VFS_EMULATE_SEEK);
    ASSERT_EQ(fake_.last_tags.size(), 2u);  // the stream flags, then the end
    EXPECT_EQ(fake_.last_tags[0].tag, VFS_TAG_STREAMFLAGS);
    // The tag carries the address of the field inside the handle. The adapter reports its stream
    // flags by writing through it during FOpen, so the handle has to exist before the adapter is
    // called.
    EXPECT_EQ(fake_.last_tags[0].value, reinterpret_cast<uintptr_t>(&h->stream_flags));
    vfs_close(h);
  }

  // Linked names go only to adapters that serve them, with the inner name
  // and the window as tags.
  fake_.files["pics/in.png"] = "window";
  // The name reads offset:size*inner?container, here 6 bytes at offset 10 of /some/container. The
  // adapter looks up the inner name only.
  const char* linked = ":::chunk10:6*pics/in.png?/some/container";
  fake_.opened.clear();
  EXPECT_EQ(vfs_open(linked, VFS_READ | VFS_ADAPTERS, nullptr), nullptr);  // the container is missing
  // f_open would have found "pics/in.png", so an empty list means the layer passed the adapter
  // over until VFS_FA_LINKED is set.
  EXPECT_TRUE(fake_.opened.empty());
  fake_.record.file_flags = VFS_FA_LINKED;
  FileHandle* h = vfs_open(linked, VFS_READ | VFS_ADAPTERS, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(fake_.opened.back(), "pics/in.png");
  // Stream flags, container, offset, size and the end mark.
  ASSERT_EQ(fake_.last_tags.size(), 5u);
  EXPECT_EQ(fake_.last_tags[1].tag, VFS_TAG_CONTAINER);
  EXPECT_STREQ(reinterpret_cast<const char*>(fake_.last_tags[1].value), "/some/container");
  EXPECT_EQ(fake_.last_tags[2].tag, VFS_TAG_OFFSET);
  EXPECT_EQ(fake_.last_tags[2].value, 10u);
  EXPECT_EQ(fake_.last_tags[3].tag, VFS_TAG_SIZE);
  EXPECT_EQ(fake_.last_tags[3].value, 6u);
  vfs_close(h);

  // Virtual and memory files: data and size; the adapter's handle replaces
  // the memory record, which no longer counts the handle.
  VirtualFile* r = virtual_file_new("v.dat", "virtual", 7, 0);
  // A fixed reference lets the name below be written out: the 31 in "chunkS31" selects this
  // record.
  r->own_ref = 31;
  virtual_file_add(r);
  fake_.files["v.dat"] = "virtual";
  h = vfs_open(":::chunkS31:0*v.dat?unused", VFS_READ | VFS_ADAPTERS, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->memory, nullptr);
  EXPECT_EQ(r->open_count, 0);
  // Stream flags, data, size and the end mark. The size handed over is the record's 7, not the 0
  // written in the name, and no container or offset is passed.
  ASSERT_EQ(fake_.last_tags.size(), 4u);
  EXPECT_EQ(fake_.last_tags[1].tag, VFS_TAG_DATA);
  // The adapter gets the record's own pointer and not a copy, so the record must stay alive while
  // the adapter uses it.
  EXPECT_EQ(fake_.last_tags[1].value, reinterpret_cast<uintptr_t>(r->data));
  EXPECT_EQ(fake_.last_tags[2].value, 7u);
  vfs_close(h);

  const char bytes[] = "mem";
  MemoryFileSpec spec;
  ASSERT_EQ(vfs_memory_file_spec(&spec, bytes, 3), 1);
  // The spec was made without a name of its own, and "Unnamed" is what the adapter is asked for.
  fake_.files["Unnamed"] = "mem";
  h = vfs_open(spec.name, VFS_READ | VFS_ADAPTERS, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(fake_.opened.back(), "Unnamed");
  // This is the caller's array itself, so it has to outlive the handle.
  EXPECT_EQ(fake_.last_tags[1].value, reinterpret_cast<uintptr_t>(bytes));
  vfs_close(h);
  vfs_memory_file_spec_release(&spec);
}

// The two UTF-8 bytes C3 A9 must arrive as the single byte E9. The map of the fake adapter
// compares bytes, so an unconverted name would not be found and the open would fail.
TEST_F(Adapters, Latin1NameForTheAdapter) {
  fake_.files["fake:caf\xE9"] = "x";
  FileHandle* h = vfs_open("fake:caf\xC3\xA9", VFS_READ | VFS_ADAPTERS | VFS_LATIN1_NAME, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(fake_.opened.back(), "fake:caf\xE9");
  vfs_close(h);
}

TEST_F(Adapters, EmulatedSeekOnNoseekStreams) {
  std::string data(50000, 0);
  // The byte at position p is p % 251, so 40000 holds 91. The period does not divide a block of
  // 16384 bytes, so a skip that is wrong by one block lands on a different value.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  fake_.files["fake:s"] = data;
  // Must be set before the open, since f_open reports the stream flags only then.
  fake_.noseek = true;

  FileHandle* plain = vfs_open("fake:s", VFS_READ | VFS_ADAPTERS, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(vfs_is_noseek(plain));
  EXPECT_EQ(vfs_stream_flags(plain), VFS_STREAMING | VFS_NOSEEK);
  // The position query and the rewind always reach the adapter.
  fake_.seeks.clear();
  EXPECT_EQ(vfs_seek(plain, 0, VFS_SEEK_CURRENT), 0);
  EXPECT_EQ(vfs_seek(plain, 0, VFS_SEEK_BEGINNING), 0);
  // Two logged calls show that neither request was answered from a position kept by the layer.
  EXPECT_EQ(fake_.seeks.size(), 2u);
  EXPECT_EQ(vfs_seek(plain, 10, VFS_SEEK_BEGINNING), -1);  // not opened with 0x10
  vfs_close(plain);

  FileHandle* h = vfs_open("fake:s", VFS_READ | VFS_ADAPTERS | VFS_EMULATE_SEEK, nullptr);
  ASSERT_NE(h, nullptr);
  // The rows share one handle, so each starts where the one before it ended. A successful seek
  // returns the old position: from 40000, an offset of -39990 returns 40000 and leaves the stream
  // at 10.
  const struct {
    int64_t offset;
    int mode;
    int64_t result;
    int64_t at;  // position afterwards (-1: not checked)
  } steps[] = {
      {40000, VFS_SEEK_BEGINNING, 0, 40000},  // forward: skipped in bounded blocks
      {-39990, VFS_SEEK_CURRENT, 40000, 10},  // backward: rewind and skip
      {5, VFS_SEEK_BEGINNING, 10, 5},         // before the current position
      {100, VFS_SEEK_CURRENT, 5, 105},
      {0, VFS_SEEK_END, -1, -1},              // never from the end
      {-1000, VFS_SEEK_CURRENT, -1, -1},      // before the start
      {60000, VFS_SEEK_BEGINNING, -1, -1},    // past the end: short skip
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.offset << " mode " << s.mode);
    fake_.largest_read = 0;
    const int64_t before = vfs_seek(h, 0, VFS_SEEK_CURRENT);
    EXPECT_EQ(vfs_seek(h, s.offset, s.mode), s.result);
    if (s.at >= 0) {
      EXPECT_EQ(vfs_seek(h, 0, VFS_SEEK_CURRENT), s.at);
      // f_read logs the requested count, so this bounds the block size asked for. Skipping 40000
      // bytes this way takes at least three reads.
      EXPECT_LE(fake_.largest_read, 16384);
      // Reading a byte proves that the stream really stands there, and not just that the layer
      // says so.
      const int c = vfs_getc(h);
      EXPECT_EQ(c, static_cast<unsigned char>(data[static_cast<size_t>(s.at)]));
      // Takes back the byte just read; otherwise the result expected in the next row would be off
      // by one.
      vfs_seek(h, -1, VFS_SEEK_CURRENT);
    } else if (s.mode == VFS_SEEK_END || s.offset < 0) {
      // A refused seek must leave the position alone. The row past the end meets neither branch,
      // so its position stays unchecked.
      EXPECT_EQ(vfs_seek(h, 0, VFS_SEEK_CURRENT), before);
    }
  }
  vfs_close(h);
}

TEST_F(Adapters, SizeAndExamine) {
  FileHandle* h = vfs_open("fake:a", VFS_READ | VFS_ADAPTERS, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_size(h), 12);
  FileInfo info;
  ASSERT_EQ(vfs_examine(h, &info), 1);
  EXPECT_EQ(info.size, 12);
  EXPECT_EQ(info.flags, 0x8000u);
  EXPECT_STREQ(info.comment, "a comment from the adapter");
  EXPECT_EQ(info.pass32, 0x1234u);
  // f_fstat sets no date, so the write time found here can only be the one filled in before the
  // adapter was called.
  DateFields start = vfs_startup_date(), got{};
  ASSERT_EQ(filetime_to_date_fields(info.times, &got, FILETIME_WRITE), 1);
  EXPECT_EQ(std::memcmp(&got, &start, sizeof got), 0);  // preset by the layer
  // f_fstat reads these switches on each call, so they take effect on the open handle.
  fake_.unknown_size = true;
  EXPECT_EQ(vfs_size(h), -1);
  fake_.unknown_size = false;
  fake_.stat_fails = true;
  EXPECT_EQ(vfs_size(h), -1);  // a failed query is no size of 0
  // vfs_size gives -1 both for an unknown size and for a failed query; the 0 returned here tells
  // the failure apart.
  EXPECT_EQ(vfs_examine(h, &info), 0);
  vfs_close(h);
  EXPECT_EQ(fake_.closes, 1);
}

TEST_F(Adapters, DirectoriesAndPathsKnownToAdapters) {
  fake_.dir_entries = {"one", "sub/", "two"};
  DirHandle* d = vfs_opendir("fake:dir", VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(vfs_dir_adapter_name(d), "fakeA");
  EXPECT_EQ(vfs_dir_check(d), 0);
  std::string seen;
  const char* name;
  int is_dir;
  FileInfo info;
  while (vfs_dir_next(d, &name, &is_dir, &info)) {
    // The adapter keeps the trailing slash in the name and marks the entry as a directory through
    // its kind, hence "sub/[d]". The name is copied at once, because f_nextdir reuses its buffer
    // for the next entry.
    seen += std::string(name) + (is_dir ? "[d]" : "") + ",";
    EXPECT_EQ(info.path, name);
    EXPECT_EQ(info.size, 3);
  }
  EXPECT_EQ(seen, "one,sub/[d],two,");
  vfs_dir_examine(d, &info);
  EXPECT_EQ(info.is_directory, 1u);
  EXPECT_EQ(info.flags, 15u);
  char buf[64];
  EXPECT_EQ(vfs_dir_name(d, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "fake:dir");
  vfs_closedir(d);

  // Without flag 4 the adapters are not asked.
  EXPECT_EQ(vfs_opendir("fake:dir", VFS_DIR_SHARED, nullptr), nullptr);

  // A file the adapter knows: examined through its Stat record, no directory.
  d = vfs_opendir("fake:a", VFS_DIR_SHARED | VFS_DIR_ADAPTERS, nullptr);
  ASSERT_NE(d, nullptr);
  // f_opendir declines this name, yet a handle comes back because Stat knows it. A non-null handle
  // therefore does not prove a directory; vfs_dir_check does.
  EXPECT_EQ(vfs_dir_check(d), ERR_NOTADIR);
  EXPECT_STREQ(error_arg_string(), "fake:a");
  vfs_dir_examine(d, &info);
  EXPECT_EQ(info.size, 12);
  // f_stat and f_fstat supply different comments, so the text shows which of them was asked.
  EXPECT_STREQ(info.comment, "stat comment");
  vfs_closedir(d);

  PathInfo pi;
  // The last argument admits the adapters: the same name is found with 1 and unknown with 0 at the
  // end of the test.
  ASSERT_EQ(vfs_examine_path("fake:a", &pi, 1), 1);
  EXPECT_EQ(pi.size, 12);
  EXPECT_EQ(pi.modification.year, 2006);
  EXPECT_STREQ(pi.path, "fake:a");
  EXPECT_STREQ(pi.comment, "stat comment");
  EXPECT_EQ(vfs_examine_path("fake:a", &pi, 0), 0);
}

}  // namespace
