// The layer's shared state under several threads: the virtual-file list,
// live memory buffers and the per-thread result buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/files/vfs.h"

namespace {

TEST(Threads, VirtualAndMemoryFilesFromManyThreads) {
  constexpr int kThreads = 4, kRounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads run. failures is shared by
    // reference and atomic, and it is tested once after the joins.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string text = "thread " + std::to_string(t) + " round " + std::to_string(i);
        VirtualFile* r = virtual_file_new("t.txt", text.data(), static_cast<int64_t>(text.size()), 1);
        if (!r) {
          ++failures;
          continue;
        }
        // Every record gets its own reference: thread 0 uses 1000 to 1299, thread 1 starts at
        // 1300, and the last is 2199.
        r->own_ref = 1000 + t * kRounds + i;
        virtual_file_add(r);
        char name[128];
        make_linked_file_name("t.txt", name, sizeof name, -1, 0, r->own_ref, "unused");
        FileHandle* h = vfs_open(name, VFS_READ, nullptr);
        virtual_file_undefine(r);  // while open: the handle keeps it
        char buf[64] = {0};
        if (!h || vfs_read(h, buf, sizeof buf - 1) != text.size() || text != buf) ++failures;
        vfs_close(h);

        MemoryFileSpec spec;
        // The spec refers to the bytes of text, so the handle is closed and the spec released
        // before text goes out of scope at the end of the round.
        vfs_memory_file_spec(&spec, text.data(), text.size());
        FileHandle* m = vfs_open(spec.name, VFS_READ, nullptr);
        if (!m || vfs_size(m) != static_cast<int64_t>(text.size())) ++failures;
        vfs_close(m);
        vfs_memory_file_spec_release(&spec);

        // Each thread's file part stays its own.
        const std::string path = "dir/t" + std::to_string(t) + ".bin";
        std::string linked(":::chunk0:1*" + path + "?c");
        const char* part = file_part(linked.c_str());
        // Yielding between the call and the comparison gives other threads a chance to overwrite
        // the result if the buffer were shared.
        std::this_thread::yield();
        if (std::string(part) != "t" + std::to_string(t) + ".bin") ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
