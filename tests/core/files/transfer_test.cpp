// Copying files and reading whole files: block boundaries on every kind of
// source, sources of unknown size, and the errors with their file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/error/error.h"
#include "core/files/vfs.h"
#include "base/mem.h"
#include "fake_adapter.h"
#include "support/run_in_folder.h"

namespace fs = std::filesystem;

namespace {

// NoseekAdapter stands for a source that can neither seek nor tell its size, so it has to be read
// forward until it ends.
enum class Source { Plain, Virtual, Adapter, NoseekAdapter };

class Transfer : public pm_test::FolderTest {
 protected:
  Transfer() : FolderTest("pm_transfer_test") {}
  void SetUp() override {
    FolderTest::SetUp();
    vfs_adapter_add(VFS_CAP_FILEADAPTER, &fake_.record);
  }
  void TearDown() override {
    // The adapter list holds the address of a record inside fake_, so it is cleared while the
    // fixture still exists.
    vfs_adapters_clear();
    virtual_files_undefine_all();
    FolderTest::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string get(const std::string& name) const { return pm_test::slurp(path(name)); }

  // A source of the given kind holding data; returns the name that opens it.
  std::string make_source(Source kind, const std::string& data) {
    switch (kind) {
      case Source::Plain:
        std::ofstream(path("src.bin"), std::ios::binary) << data;
        return path("src.bin");
      case Source::Virtual: {
        // The record is made writable because a read-only one would use the bytes of data in place
        // and so depend on the caller's string.
        VirtualFile* r = virtual_file_new("src.bin", data.data(), static_cast<int64_t>(data.size()), 1);
        r->own_ref = 90;
        virtual_file_add(r);
        return ":::chunkS90:0*src.bin?unused";
      }
      case Source::Adapter:
      case Source::NoseekAdapter:
        fake_.noseek = kind == Source::NoseekAdapter;
        fake_.unknown_size = kind == Source::NoseekAdapter;
        fake_.files["fake:src"] = data;
        return "fake:src";
    }
    return "";
  }

  FakeAdapter fake_{"fakeT"};
};

std::string pattern(size_t n) {
  std::string s(n, 0);
  // The i / 251 term keeps the pattern from repeating every 256 bytes. Byte 0 is 0 but byte 16384
  // is 65, so a block that is dropped, doubled or swapped shows up in the comparison.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
  return s;
}

TEST_F(Transfer, BlockBoundariesOnEveryKindOfSource) {
  // The sizes lie just below, at and just above 16384, at twice that, and at 70000, which is four
  // such blocks and 4464 bytes more.
  const size_t sizes[] = {0, 1, 16383, 16384, 16385, 32768, 70000};
  const Source kinds[] = {Source::Plain, Source::Virtual, Source::Adapter, Source::NoseekAdapter};
  for (Source kind : kinds) {
    for (size_t n : sizes) {
      SCOPED_TRACE(testing::Message() << "source kind " << static_cast<int>(kind) << ", " << n << " bytes");
      // The virtual source uses reference 90 in every round, so the previous record must go before
      // the next is added.
      virtual_files_undefine_all();
      const std::string data = pattern(n);
      const std::string name = make_source(kind, data);

      uint8_t* buf = nullptr;
      size_t count = 99;
      // The last two arguments allow adapters and ask for three spare bytes behind the data. count
      // starts at 99 so that an empty source has to set it to 0.
      ASSERT_EQ(vfs_read_all(name.c_str(), nullptr, nullptr, &buf, &count, 1, 3), 0);
      ASSERT_NE(buf, nullptr);  // also for an empty file
      EXPECT_EQ(count, n);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), count), data);
      buf[count] = buf[count + 1] = buf[count + 2] = 0;  // the extra bytes are there
      mem_free(buf);

      // Without this, a copy left by the previous round could hide one that wrote nothing.
      fs::remove(path("dst.bin"));
      ASSERT_EQ(vfs_copy_file(name.c_str(), nullptr, path("dst.bin").c_str(), nullptr), 0);
      EXPECT_EQ(get("dst.bin"), data);
    }
  }
}

TEST_F(Transfer, OpenHandlesAreRewoundAndStayOpen) {
  const std::string data = pattern(20000);
  const std::string name = make_source(Source::Plain, data);
  FileHandle* h = vfs_open(name.c_str(), VFS_READ, nullptr);
  ASSERT_NE(h, nullptr);
  // Both calls get a handle that is not at the start, 12345 here and 100 below, and must still
  // deliver all 20000 bytes. The source name is null because the handle takes its place.
  vfs_seek(h, 12345, VFS_SEEK_BEGINNING);
  uint8_t* buf = nullptr;
  size_t count = 0;
  ASSERT_EQ(vfs_read_all(nullptr, nullptr, h, &buf, &count, 0, 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), count), data);
  mem_free(buf);
  vfs_seek(h, 100, VFS_SEEK_BEGINNING);
  ASSERT_EQ(vfs_copy_file(nullptr, nullptr, path("dst.bin").c_str(), h), 0);
  EXPECT_EQ(get("dst.bin"), data);
  EXPECT_EQ(vfs_getc(h), -1);  // still open, at the end
  vfs_close(h);
}

TEST_F(Transfer, ErrorsNameTheFile) {
  const std::string missing = path("missing.bin");
  const std::string nowhere = path("no/such/dir/out.bin");
  const std::string good = make_source(Source::Plain, "abc");
  // A window that claims more bytes than its container holds.
  char window[1024];
  // The container holds three bytes, so a window from position 1 has only two of the 100 it
  // claims. That must give ERR_READ and not a short result that looks like success.
  ASSERT_EQ(make_linked_file_name("w.bin", window, sizeof window, 1, 100, 0, good.c_str()), 1);

  const struct {
    const char* what;
    std::string source, destination;
    ErrorCode code;
    std::string arg;  // "" when the code carries no name
  } cases[] = {
      {"missing source", missing, path("d1.bin"), ERR_READFILE, missing},
      {"destination not writable", good, nowhere, ERR_WRITEFILE, nowhere},
      {"short window", window, path("d2.bin"), ERR_READ, ""},
      {"forged memory name", ":::memory", path("d3.bin"), ERR_READFILE, ":::memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each call so that a name left by the previous one cannot satisfy the check.
    set_error_arg_string("");
    EXPECT_EQ(vfs_copy_file(c.source.c_str(), nullptr, c.destination.c_str(), nullptr), c.code);
    if (!c.arg.empty()) {
      EXPECT_EQ(std::string(error_arg_string()), c.arg);
    }
    if (c.code == ERR_WRITEFILE) continue;  // read_all writes nothing
    set_error_arg_string("");
    // Both outputs start with values that are clearly wrong, to show that a failed read resets
    // them. The pointer is only compared and not followed, and after a failure there is nothing to
    // free.
    uint8_t* buf = reinterpret_cast<uint8_t*>(1);
    size_t count = 7;
    EXPECT_EQ(vfs_read_all(c.source.c_str(), nullptr, nullptr, &buf, &count, 0, 0), c.code);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(count, 0u);
    if (!c.arg.empty()) {
      EXPECT_EQ(std::string(error_arg_string()), c.arg);
    }
  }
}

TEST_F(Transfer, FailedSizeQueryIsNoEmptyFile) {
  const std::string data = pattern(30000);
  fake_.files["fake:nostat"] = data;
  // The source now fails when asked for its size. That must be treated as unknown and not as 0, so
  // the data is read until it ends; 30000 bytes need more than one block of 16384.
  fake_.stat_fails = true;
  uint8_t* buf = nullptr;
  size_t count = 0;
  ASSERT_EQ(vfs_read_all("fake:nostat", nullptr, nullptr, &buf, &count, 1, 0), 0);
  EXPECT_EQ(count, data.size());
  mem_free(buf);
  // Copying takes no flag for adapters and still finds the name that only the adapter knows,
  // whereas vfs_read_all() uses adapters only when its flag is set.
  ASSERT_EQ(vfs_copy_file("fake:nostat", nullptr, path("dst.bin").c_str(), nullptr), 0);
  EXPECT_EQ(get("dst.bin"), data);
  // Without the adapters a name that only the adapter knows cannot be read.
  EXPECT_EQ(vfs_read_all("fake:nostat", nullptr, nullptr, &buf, &count, 0, 0), ERR_READFILE);
}

}  // namespace
