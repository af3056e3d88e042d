// The AVI writer with its part limits lowered: files of many RIFF parts and
// index groups, every standard index entry checked against the chunk it
// points at, the super indexes against the groups, and ffprobe's view; the
// end of the index groups; a file that cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/anim/avi_writer.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "support/run_in_folder.h"

namespace {

uint32_t u32(const std::string& d, uint64_t at)
{
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | uint8_t(d[at + i]);
  return v;
}
uint64_t u64(const std::string& d, uint64_t at) { return u32(d, at) | uint64_t(u32(d, at + 4)) << 32; }

struct Part {
  uint64_t offset, size;
  std::string type;
};

class AviWriterTest : public pm_test::FolderTest {
 protected:
  AviWriterTest() : FolderTest("pm_avi_writer") {}
  void TearDown() override
  {
    bitmap_free(bitmap);
    FolderTest::TearDown();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // A file of frames 16 x 16 of alternating colours, given a bitmap of 32 x 32
  // (the writer scales it); the limits of every part lowered to limit bytes.
  ErrorCode write(const char* name, int frames, int64_t limit, int* written)
  {
    bitmap = bitmap_new(32, 32, 0, nullptr);
    AviWriter* w = nullptr;
    EXPECT_EQ(avi_create(path(name).c_str(), 25, 16, 16, 90, 0, name, &w), ERR_NONE);
    if (!w) return ERR_INTERNAL;
    w->part_limit = w->later_part_limit = limit;
    ErrorCode code = ERR_NONE;
    for (*written = 0; *written < frames; ++*written) {
      bitmap_fill_rect(bitmap, 0, 0, 32, 32, *written % 2 ? 0xFF4080C0u : 0xFFC08040u);
      if ((code = avi_write_frame(w, bitmap, 32, 32)) != ERR_NONE) break;
    }
    const ErrorCode finished = avi_finish(w);
    return code ? code : finished;
  }
  std::vector<Part> parts(const std::string& d)
  {
    std::vector<Part> out;
    for (uint64_t at = 0; at + 12 <= d.size(); at += 8 + u32(d, at + 4))
      out.push_back(Part{at, u32(d, at + 4), d.substr(at + 8, 4)});
    return out;
  }
  std::string probe(const char* name)
  {
    pm_test::RunResult r = run(std::string("/usr/bin/ffprobe -v error -count_packets -select_streams v -show_entries "
                                           "stream=codec_name,width,height,nb_read_packets -of compact ") +
                               name);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  BitmapHandle* bitmap = nullptr;
};

// Checks each standard index of a part against the chunks it names, and
// returns the frames its video index lists.
uint32_t check_part_indexes(const std::string& d, const Part& p)
{
  uint32_t frames = 0;
  const uint64_t movi = p.offset + (p.type == "AVI " ? 12 + 8 + u32(d, p.offset + 16) : 12);
  EXPECT_EQ(d.substr(movi, 4), "LIST");
  EXPECT_EQ(d.substr(movi + 8, 4), "movi");
  for (uint64_t at = movi + 12; at < movi + 8 + u32(d, movi + 4); at += 8 + ((u32(d, at + 4) + 1) & ~1u)) {
    const std::string id = d.substr(at, 4);
    if (id != "ix00" && id != "ix01") continue;
    const std::string indexed = id == "ix00" ? "00wb" : "01dc";
    EXPECT_EQ(u32(d, at + 4), 16376u);
    EXPECT_EQ(d.substr(at + 16, 4), indexed);
    EXPECT_EQ(u64(d, at + 20), p.offset);  // based at its own part
    const uint32_t entries = u32(d, at + 12);
    for (uint32_t e = 0; e < entries; e++) {
      const uint64_t data = p.offset + u32(d, at + 32 + 8 * e);
      EXPECT_EQ(d.substr(data - 8, 4), indexed) << at << " " << e;
      EXPECT_EQ(u32(d, data - 4), u32(d, at + 36 + 8 * e)) << at << " " << e;
    }
    if (id == "ix01") frames += entries;
  }
  return frames;
}

TEST_F(AviWriterTest, PartsAndIndexGroups)
{
  int written = 0;
  ASSERT_EQ(write("parts.avi", 40, 60000, &written), ERR_NONE);
  const std::string d = pm_test::slurp(dir_ / "parts.avi");
  const std::vector<Part> all = parts(d);
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[0].type, "AVI ");
  uint64_t end = 0;
  uint32_t frames = 0;
  for (size_t k = 0; k < all.size(); k++) {
    EXPECT_EQ(all[k].offset, end) << k;  // each part's size reaches the next
    end = all[k].offset + 8 + all[k].size;
    if (k) EXPECT_EQ(all[k].type, "AVIX") << k;
    frames += check_part_indexes(d, all[k]);
  }
  EXPECT_EQ(end, d.size());
  EXPECT_EQ(frames, 40u);
  // The super indexes: one group per part, durations adding up.
  const uint32_t samples_per_frame = 1764;
  for (uint64_t indx = d.find("indx"); indx != std::string::npos; indx = d.find("indx", indx + 4)) {
    const bool audio = d.substr(indx + 16, 4) == "00wb";
    EXPECT_EQ(u32(d, indx + 12), all.size());
    uint64_t covered = 0;
    for (size_t g = 0; g < all.size(); g++) {
      const uint64_t entry = indx + 32 + 16 * g;
      EXPECT_EQ(d.substr(u64(d, entry), 4), audio ? "ix00" : "ix01");
      EXPECT_EQ(u32(d, entry + 8), 16384u);
      covered += u32(d, entry + 12);
    }
    EXPECT_EQ(covered, audio ? 40u * samples_per_frame : 40u);
  }
  // The legacy index covers the first part only.
  const uint64_t idx1 = d.find("idx1");
  ASSERT_NE(idx1, std::string::npos);
  EXPECT_LT(idx1, all[1].offset);
  EXPECT_EQ(u32(d, idx1 + 4), check_part_indexes(d, all[0]) * 32);
  EXPECT_NE(probe("parts.avi").find("codec_name=mjpeg|width=16|height=16|nb_read_packets=40"), std::string::npos);
  pm_test::RunResult r = run("/usr/bin/ffmpeg -nostdin -v error -i parts.avi -f null -");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(AviWriterTest, TheIndexGroupsRunOut)
{
  // Every frame begins a part, and with it an index group.
  int written = 0;
  EXPECT_EQ(write("full.avi", AVI_SUPER_INDEX_ENTRIES + 5, 0, &written), ERR_SAVEANIM);
  EXPECT_EQ(written, AVI_SUPER_INDEX_ENTRIES);
  const std::string d = pm_test::slurp(dir_ / "full.avi");
  EXPECT_EQ(parts(d).size(), size_t(AVI_SUPER_INDEX_ENTRIES));
  EXPECT_EQ(u32(d, d.find("indx") + 12), uint32_t(AVI_SUPER_INDEX_ENTRIES));
  EXPECT_NE(probe("full.avi").find("nb_read_packets=1022"), std::string::npos);
}

TEST_F(AviWriterTest, WritesThatFailAreReported)
{
  AviWriter* w = nullptr;
  EXPECT_EQ(avi_create("/dev/full", 25, 16, 16, 90, 0, "full", &w), ERR_WRITE);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(avi_create(path("none/x.avi").c_str(), 25, 16, 16, 90, 0, "x", &w), ERR_WRITEFILE);
  for (int fps : {0, -1, 43479, 1000001})
    EXPECT_EQ(avi_create(path("x.avi").c_str(), fps, 16, 16, 90, 0, "x", &w), ERR_WRONGUSAGE) << fps;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.avi"));
}

TEST_F(AviWriterTest, NamesAreCutOnACharacterBoundary)
{
  // 1022 bytes of "a" and a two-byte character: the character does not fit.
  const std::string name = std::string(1022, 'a') + "\xC3\xA9";
  AviWriter* w = nullptr;
  ASSERT_EQ(avi_create(path("n.avi").c_str(), 25, 16, 16, 90, 0, name.c_str(), &w), ERR_NONE);
  EXPECT_EQ(std::string(w->name), std::string(1022, 'a'));
  EXPECT_EQ(avi_finish(w), ERR_NONE);
  const std::string d = pm_test::slurp(dir_ / "n.avi");
  const uint64_t inam = d.find("INAM");
  ASSERT_NE(inam, std::string::npos);
  EXPECT_EQ(u32(d, inam + 4), 1023u);
}

}  // namespace
