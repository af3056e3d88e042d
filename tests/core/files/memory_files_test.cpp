// Memory files: virtual files named by ":::chunkS" names, live ":::memory"
// buffers, growth past 64 KiB, seek clamping and read-only refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "core/files/vfs.h"

namespace {

// Passing -1 as the position makes the name point to the record by own_ref instead of to a byte
// window of a container, so own_ref must be set before this is called.
std::string name_of(const VirtualFile* r) {
  char buf[1024];
  EXPECT_EQ(make_linked_file_name(r->name, buf, sizeof buf, -1, 0, r->own_ref, "unused"), 1);
  return buf;
}

class VirtualFiles : public ::testing::Test {
 protected:
  // Read-only records use the bytes in place: keep them alive here.
  VirtualFile* define(const std::string& bytes, int writable, int32_t ref) {
    // A std::list keeps its elements where they are as it grows, so data.data() stays valid for
    // earlier records. In a vector, a short string stored inside its own object would move on
    // reallocation and leave a read-only record with a stale pointer.
    const std::string& data = kept_.emplace_back(bytes);
    VirtualFile* r = virtual_file_new("data.bin", data.data(), static_cast<int64_t>(data.size()), writable);
    EXPECT_NE(r, nullptr);
    r->own_ref = ref;
    virtual_file_add(r);
    return r;
  }
  void TearDown() override {
    // The fixture's members are destroyed after TearDown, so the records go first, while the bytes
    // in kept_ that they may point into still exist. The resolver is shared by the whole process
    // and would otherwise act on the next test.
    virtual_files_undefine_all();
    vfs_set_virtual_file_resolver(nullptr);
  }
  std::list<std::string> kept_;
  std::string text_ = "hello virtual world";
};

TEST_F(VirtualFiles, ReadOnlyRecordReadsInPlaceAndRefusesWrites) {
  VirtualFile* r = define(text_, 0, 7);
  EXPECT_EQ(r->data, reinterpret_cast<const uint8_t*>(kept_.back().data()));  // not copied
  const std::string name = name_of(r);
  EXPECT_EQ(vfs_open(name.c_str(), VFS_WRITE, nullptr), nullptr);
  EXPECT_EQ(vfs_open(name.c_str(), VFS_READWRITE, nullptr), nullptr);
  FileHandle* h = vfs_open(name.c_str(), VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_size(h), static_cast<int64_t>(text_.size()));
  char buf[64] = {0};
  // The text has 19 bytes and the buffer 64, so the read stops at the end of the record. The zeros
  // left behind it terminate the string for the next comparison.
  EXPECT_EQ(vfs_read(h, buf, sizeof buf), text_.size());
  EXPECT_EQ(std::string(buf), text_);
  EXPECT_EQ(vfs_getc(h), -1);
  EXPECT_TRUE(vfs_eof(h));
  EXPECT_EQ(vfs_write(h, "x", 1), 0u);
  FileInfo info;
  EXPECT_EQ(vfs_examine(h, &info), 1);
  EXPECT_EQ(info.size, static_cast<int64_t>(text_.size()));
  EXPECT_EQ(info.flags, 15u);
  EXPECT_STREQ(info.path, "data.bin");
  EXPECT_EQ(vfs_close(h), 1);
}

TEST_F(VirtualFiles, WritableRecordGrowsPast64KiBAndNeverTruncates) {
  VirtualFile* r = define("", 1, 8);
  EXPECT_EQ(r->capacity, 0x10000);
  EXPECT_EQ(r->size, 0);
  const std::string name = name_of(r);
  FileHandle* h = vfs_open(name.c_str(), VFS_WRITE, nullptr);
  ASSERT_NE(h, nullptr);
  // 70000 lies between 0x10000 (65536) and 0x20000 (131072), so this one write must cross exactly
  // one 64 KiB step.
  std::vector<uint8_t> data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(vfs_write(h, data.data(), data.size()), data.size());
  EXPECT_EQ(r->size, 70000);
  EXPECT_EQ(r->capacity, 0x20000);  // grown in 64 KiB steps
  // Overwriting at the start keeps the size.
  EXPECT_EQ(vfs_seek(h, 0, VFS_SEEK_BEGINNING), 70000);
  // Byte 0 was written as 0 * 7 = 0, so 0xAB is a visible change. Opening with VFS_WRITE and
  // writing at the start must neither cut the record to one byte nor lengthen it.
  EXPECT_EQ(vfs_putc(h, 0xAB), 1);
  EXPECT_EQ(r->size, 70000);
  vfs_close(h);

  h = vfs_open(name.c_str(), VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  // The read asks for 10000 bytes more than the record holds and gets the size, not the capacity
  // of 131072. The vector is then cut to 70000 so that it can be compared with the data.
  std::vector<uint8_t> back(80000);
  EXPECT_EQ(vfs_read(h, back.data(), back.size()), 70000u);
  data[0] = 0xAB;
  back.resize(70000);
  EXPECT_EQ(back, data);
  vfs_close(h);
}

TEST_F(VirtualFiles, SeekIsHeldWithinTheFile) {
  VirtualFile* r = define("0123456789", 0, 9);
  FileHandle* h = vfs_open(name_of(r).c_str(), VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  // The steps form a chain: each old_pos is where the previous seek and one-byte read left the
  // handle, so they cannot be reordered. Seeking to 4 and reading '4' leaves 5; 5 + 100 is held at
  // 10, where a failed read does not move on; 10 - 100 is held at 0, and reading '0' leaves 1. The
  // INT64 rows need the limit applied without overflow, since 10 + INT64_MAX does not fit.
  const struct {
    int64_t offset;
    int mode;
    int64_t old_pos;
    int next;  // the byte read after the seek, -1 at the end
  } steps[] = {
      {4, VFS_SEEK_BEGINNING, 0, '4'},
      {100, VFS_SEEK_CURRENT, 5, -1},    // beyond the end: held at the end
      {-100, VFS_SEEK_CURRENT, 10, '0'}, // before the start: held at 0
      {-3, VFS_SEEK_END, 1, '7'},
      {5, VFS_SEEK_END, 8, -1},
      {INT64_MAX, VFS_SEEK_CURRENT, 10, -1},
      {INT64_MIN, VFS_SEEK_END, 10, '0'},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.offset);
    // The result is the position before the move, not the new one, so the byte read next is what
    // shows where the seek ended.
    EXPECT_EQ(vfs_seek(h, s.offset, s.mode), s.old_pos);
    EXPECT_EQ(vfs_getc(h), s.next);
  }
  // An unknown mode gives -1, which no valid old position can be.
  EXPECT_EQ(vfs_seek(h, 0, 7), -1);
  vfs_close(h);
}

TEST_F(VirtualFiles, ReferencesThatNameNoRecordFail) {
  define("abc", 0, 11);
  // Record 11 exists, so the last two names fail for their form alone: one lacks the "?" part and
  // the other the ":size" part. The first two are well formed but carry a reference that no record
  // has.
  for (const char* name : {":::chunkS12:0*x?unused", ":::chunkS-1:0*x?unused", ":::chunkS11:0*x",
                           ":::chunkS11*x?unused"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(vfs_open(name, VFS_READ, nullptr), nullptr);
    EXPECT_EQ(vfs_opendir(name, VFS_DIR_SHARED, nullptr), nullptr);
  }
}

TEST_F(VirtualFiles, UndefinedRecordStaysAliveWhileOpen) {
  int freed = 0;
  VirtualFile* r = define("still here", 1, 12);
  r->owner = &freed;
  // The lambda captures nothing and finds the counter through owner, so freed must outlive the
  // record.
  r->on_free = [](VirtualFile* rec) { ++*static_cast<int*>(rec->owner); };
  const std::string name = name_of(r);
  FileHandle* h = vfs_open(name.c_str(), VFS_READWRITE, nullptr);
  DirHandle* d = vfs_opendir(name.c_str(), VFS_DIR_SHARED, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(d, nullptr);
  // Undefining takes the record off the list at once, but h and d each still hold it. It is freed
  // when the second of them closes, whichever kind of handle that is.
  virtual_file_undefine(r);
  EXPECT_FALSE(is_virtual_file(r));
  EXPECT_EQ(freed, 0);
  // The name no longer opens, but the open handle still works.
  EXPECT_EQ(vfs_open(name.c_str(), VFS_READ, nullptr), nullptr);
  char buf[16] = {0};
  EXPECT_EQ(vfs_read(h, buf, 5), 5u);
  EXPECT_STREQ(buf, "still");
  // After reading five bytes the handle stands at 5, so the "!" replaces the space and the size
  // stays 10, as the directory handle then confirms.
  EXPECT_EQ(vfs_write(h, "!", 1), 1u);
  FileInfo info;
  vfs_dir_examine(d, &info);
  EXPECT_EQ(info.size, 10);
  vfs_close(h);
  EXPECT_EQ(freed, 0);
  vfs_closedir(d);
  EXPECT_EQ(freed, 1);
}

TEST_F(VirtualFiles, ResolverHookIsTrustedOnlyForListedRecords) {
  VirtualFile* listed = define("listed", 0, 20);
  static VirtualFile* s_listed;
  // Assigned separately because a static initialiser runs only once per process, while the test
  // may be repeated with a new record. The lambda below captures nothing, so it needs statics to
  // reach both records.
  s_listed = listed;
  // A resolver (as the machine's registry would be) maps 500 to the record
  // and 501 to something that is no record at all.
  static VirtualFile stray{};
  // While a resolver is set, its answer decides which record a reference means. The own_ref of 20
  // therefore no longer opens, since the resolver returns null for it, and stray is refused
  // because it was not added to the list.
  vfs_set_virtual_file_resolver([](int32_t ref) -> VirtualFile* {
    return ref == 500 ? s_listed : ref == 501 ? &stray : nullptr;
  });
  FileHandle* h = vfs_open(":::chunkS500:0*x?unused", VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(vfs_size(h), 6);
  vfs_close(h);
  EXPECT_EQ(vfs_open(":::chunkS501:0*x?unused", VFS_READ, nullptr), nullptr);
  EXPECT_EQ(vfs_open(":::chunkS20:0*x?unused", VFS_READ, nullptr), nullptr);

  VirtualFile* got = nullptr;
  LinkedFileNameParts parts;
  ASSERT_EQ(parse_linked_file_name(":::chunkS500:99*x.dat?unused", &parts, &got), 1);
  EXPECT_EQ(got, listed);
  EXPECT_EQ(parts.size, 6u);  // the record's size replaces the name's
  EXPECT_EQ(parse_linked_file_name(":::chunkS501:0*x?unused", &parts, &got), 0);
  // A reference of -1 parses successfully but yields no record. Callers must test the record as
  // well as the result; vfs_open refuses such a name.
  EXPECT_EQ(parse_linked_file_name(":::chunkS-1:0*x?unused", &parts, &got), 1);
  EXPECT_EQ(got, nullptr);
}

TEST(MemoryFiles, LiveBufferOpensReadOnlyWithoutCopy) {
  const char data[] = "memory bytes";
  MemoryFileSpec spec;
  // The size leaves out the terminating zero, which makes 12 bytes.
  ASSERT_EQ(vfs_memory_file_spec(&spec, data, sizeof data - 1), 1);
  EXPECT_EQ(std::strncmp(spec.name, ":::memory", 9), 0);
  EXPECT_EQ(vfs_open(spec.name, VFS_WRITE, nullptr), nullptr);
  EXPECT_EQ(vfs_open(spec.name, VFS_READWRITE, nullptr), nullptr);
  // The name works from any copy of it.
  const std::string copy = spec.name;
  FileHandle* h = vfs_open(copy.c_str(), VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  // The handle reads straight from the caller's array, so the array has to stay alive until the
  // handle is closed and the spec released.
  EXPECT_EQ(h->memory->data, reinterpret_cast<const uint8_t*>(data));
  EXPECT_EQ(vfs_size(h), static_cast<int64_t>(sizeof data - 1));
  EXPECT_EQ(vfs_read_u32_be(h), 0x6D656D6Fu);  // "memo"
  FileInfo info;
  EXPECT_EQ(vfs_examine(h, &info), 1);
  EXPECT_STREQ(info.path, "Unnamed");
  EXPECT_EQ(vfs_close(h), 1);
  vfs_memory_file_spec_release(&spec);
  EXPECT_EQ(vfs_open(copy.c_str(), VFS_READ, nullptr), nullptr);
}

// Names that merely look like memory files must fail cleanly: nothing in the
// text is ever taken as an address (this runs under the sanitizers too).
TEST(MemoryFiles, NamesThatAreNotLiveFailCleanly) {
  std::string forged(40, '\0');
  // Ten bytes are the nine characters and their terminator. The pointer at offset 16 and the size
  // at 24 thus lie behind the end of the string, where only code that treats the name as a
  // structure would find them.
  std::memcpy(&forged[0], ":::memory", 10);
  const uintptr_t bogus = 0xDEADBEEF;
  std::memcpy(&forged[16], &bogus, sizeof bogus);
  const uint32_t size = 0x7FFFFFFF;
  std::memcpy(&forged[24], &size, sizeof size);
  // The numeric names cover zero, the largest 64-bit value, a number too large for 64 bits, and
  // digits followed by other text.
  for (const char* name : {forged.c_str(), ":::memory", ":::memory:", ":::memory:0",
                           ":::memory:18446744073709551615", ":::memory:99999999999999999999",
                           ":::memory:12x", ":::memoryfoo"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(vfs_open(name, VFS_READ, nullptr), nullptr);
    EXPECT_EQ(vfs_open(name, VFS_READ | VFS_ADAPTERS, nullptr), nullptr);
  }
}

TEST(ByteOrder, HelpersBuildValuesFromSingleBytes) {
  VirtualFile* r = virtual_file_new("b", nullptr, 0, 1);
  ASSERT_NE(r, nullptr);
  r->own_ref = 77;
  virtual_file_add(r);
  FileHandle* h = vfs_open(":::chunkS77:0*b?unused", VFS_READWRITE, nullptr);
  ASSERT_NE(h, nullptr);
  // The four writes produce 4 + 4 + 2 + 2 = 12 bytes in call order. The reads below must follow
  // the same order, as each one consumes the bytes of its counterpart.
  vfs_write_u32_be(h, 0x11223344);
  vfs_write_u32_le(h, 0x11223344);
  vfs_write_u16_be(h, 0xA1B2);
  vfs_write_u16_le(h, 0xA1B2);
  const uint8_t expected[] = {0x11, 0x22, 0x33, 0x44, 0x44, 0x33, 0x22, 0x11, 0xA1, 0xB2, 0xB2, 0xA1};
  ASSERT_EQ(r->size, 12);
  EXPECT_EQ(std::memcmp(r->data, expected, sizeof expected), 0);
  vfs_seek(h, 0, VFS_SEEK_BEGINNING);
  EXPECT_EQ(vfs_read_u32_be(h), 0x11223344u);
  EXPECT_EQ(vfs_read_u32_le(h), 0x11223344u);
  EXPECT_EQ(vfs_read_u16_be(h), 0xA1B2);
  EXPECT_EQ(vfs_read_u16_le(h), 0xA1B2);
  // Past the end every byte reads as 0xFF; the caller tests the end.
  EXPECT_EQ(vfs_read_u16_be(h), 0xFFFF);
  EXPECT_TRUE(vfs_eof(h));
  vfs_close(h);
  // There is no fixture here to clean up, so the record is taken off the shared list by hand.
  virtual_files_undefine_all();
}

}  // namespace
