// The IFF ANIM reader through the anim reader front end, on files that
// make_iff_anim.py writes from index frames: every frame equals the one the
// writer models, asked in order, backwards and in replays; damaged deltas
// change only what their good ops say; files it cannot show do not open.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "media/anim/anim_reader.h"
#include "support/applet_run.h"

namespace {

using pm_test::quote;

// unique_ptr skips its deleter for a null pointer, so a ReaderPtr left empty by a failed open
// closes nothing.
struct ReaderCloser {
  void operator()(AnimReader* r) const { anim_reader_close(r); }
};
using ReaderPtr = std::unique_ptr<AnimReader, ReaderCloser>;

// What the writer says a fixture shows.
struct Expected {
  int width = 0, height = 0, frames = 0;
  std::vector<int32_t> delays;
  std::vector<uint32_t> words;  // frame after frame
  // Frame n takes the words from n * size up to (n + 1) * size: of 8 x 8 frames, frame 2 is words
  // 128 to 191. Nothing checks n here, so callers first make sure that words holds every frame.
  std::vector<uint32_t> frame(int n) const
  {
    const size_t size = static_cast<size_t>(width) * height;
    return std::vector<uint32_t>(words.begin() + n * size, words.begin() + (n + 1) * size);
  }
};

class IffAnimReaderTest : public pm_test::FolderTest {
 protected:
  IffAnimReaderTest() : FolderTest("pm_iffanim") {}

  // The writer gets "." as its folder while path() and expected() look in dir_, so the command has
  // to run there. The assertion leaves only this helper, and the calling test goes on.
  void write(const std::string& names)
  {
    pm_test::RunResult r = run("/usr/bin/python3 " + quote(pm_test::source_dir() + "/tests/media/make_iff_anim.py") +
                               " . " + names);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string path(const std::string& name) const { return (dir_ / (name + ".anim")).string(); }

  // The .txt file holds width, height, frame count and then delays up to its end. A mode picks
  // another picture file, such as pen.keyed.argb, but shares the .txt file of the name.
  Expected expected(const std::string& name, const std::string& mode = "")
  {
    Expected e;
    std::istringstream meta(pm_test::slurp(dir_ / (name + ".txt")));
    meta >> e.width >> e.height >> e.frames;
    for (int32_t d; meta >> d;) e.delays.push_back(d);
    const std::string raw = pm_test::slurp(dir_ / (name + (mode.empty() ? "" : "." + mode) + ".argb"));
    // The division drops the bytes of an incomplete last word, and the copy takes the words in the
    // byte order of the host.
    e.words.resize(raw.size() / 4);
    std::memcpy(e.words.data(), raw.data(), e.words.size() * 4);
    return e;
  }

  ErrorCode open(const std::string& name, ReaderPtr* out, AnimReaderInfo* info,
                 int deinterlace = DEINTERLACE_DEFAULT, int transparency = 0)
  {
    AnimReader* r = nullptr;
    ErrorCode code = anim_reader_open(path(name).c_str(), "inbuilt", nullptr, deinterlace, transparency, &r, info);
    // The result is handed over on failure too: r started as null, so the caller sees null unless
    // the reader stored something.
    out->reset(r);
    return code;
  }

  // Frame n, with its transparency flag.
  static std::vector<uint32_t> frame(AnimReader* r, int n, const AnimReaderInfo& info, int* transparency = nullptr)
  {
    uint32_t* p = anim_reader_load_frame(r, n, 0, transparency);
    // A frame that cannot be loaded comes back as an empty vector, which no picture of a valid
    // size equals. Otherwise the pixels are copied, so that the reader's buffer can be given back
    // at once.
    if (!p) return {};
    std::vector<uint32_t> out(p, p + static_cast<size_t>(info.width) * info.height);
    anim_reader_free_frame(r, p);
    return out;
  }

  // Every frame in order, then in the orders that replay deltas.
  void check(const std::string& name, int deinterlace = DEINTERLACE_DEFAULT, int transparency = 0,
             const std::string& mode = "")
  {
    SCOPED_TRACE(name + " " + mode);
    const Expected e = expected(name, mode);
    ReaderPtr r;
    AnimReaderInfo info{};
    ASSERT_EQ(open(name, &r, &info, deinterlace, transparency), ERR_NONE);
    ASSERT_EQ(info.width, e.width);
    ASSERT_EQ(info.height, e.height);
    ASSERT_EQ(info.frame_count, e.frames);
    // This guards the slices below: once it holds, e.frame(n) stays inside words for every n below
    // the frame count.
    ASSERT_EQ(e.words.size(), static_cast<size_t>(e.frames) * e.width * e.height);
    std::vector<int> order;
    for (int n = 0; n < e.frames; n++) order.push_back(n);
    for (int n = e.frames - 1; n >= 0; n--) order.push_back(n);
    // For 4 frames the jumps are 2, 1, 3, 0, 3: back, forward over a gap, back to the start and
    // across the whole anim. The fixed 1 needs a fixture of at least two frames.
    for (int n : {e.frames / 2, 1, e.frames - 1, 0, e.frames - 1}) order.push_back(n);
    for (int n : order) {
      // The flag starts at 0 for each frame, so an expected 1 can only come from the reader.
      int t = 0;
      EXPECT_EQ(frame(r.get(), n, info, &t), e.frame(n)) << "frame " << n;
      EXPECT_EQ(t, transparency) << "frame " << n;
    }
    // The delays are compared after the frames, because they are known only once decoding has
    // passed them.
    for (int n = 0; n < e.frames; n++) EXPECT_EQ(anim_reader_frame_delay(r.get(), n), e.delays[n]) << n;
  }
};

TEST_F(IffAnimReaderTest, FramesAsTheWriterModelsThem)
{
  write("");
  for (const char* name : {"basic", "long_delay", "big5", "big5xor", "m7w40", "m7l40", "m7w64", "m7l64", "m8w40",
                           "m8l40", "m8w64", "m8l64", "m100", "m101", "m5one", "ehb", "ham6", "ham8", "pen", "ham6pen",
                           "cmap"})
    check(name);
  for (const char* name : {"pen", "ham6pen"}) check(name, DEINTERLACE_DEFAULT, 1, "keyed");
  for (const char* name : {"lace_odd", "lace_even", "lace_even_late"}) {
    check(name, DEINTERLACE_DEFAULT, 0, "default");
    check(name, DEINTERLACE_DOUBLE, 0, "double");
  }
  // Line doubling asked of a progressive stream changes nothing.
  check("m100", DEINTERLACE_DOUBLE);
  // This checks the fixture itself: check() compared the reader with these delays, which proves
  // the largest one is kept only if the file really has it.
  EXPECT_EQ(expected("long_delay").delays[2], INT32_MAX);
}

TEST_F(IffAnimReaderTest, DamagedDeltasKeepWhatTheirGoodOpsDid)
{
  write("bad_literals bad_skip bad_past bad_short bad_offset");
  for (const char* name : {"bad_literals", "bad_skip", "bad_past", "bad_short", "bad_offset"}) check(name);
  // Plane 0's delta ends at the run of 127 rows: frame 2 is index 3 everywhere.
  ReaderPtr r;
  AnimReaderInfo info{};
  ASSERT_EQ(open("bad_literals", &r, &info), ERR_NONE);
  // The index counts from 0, so 1 is the frame 2 named above. Comparing with 64 words also pins
  // the size of the picture.
  EXPECT_EQ(frame(r.get(), 1, info), std::vector<uint32_t>(64, 0xFF0000FFu));
}

TEST_F(IffAnimReaderTest, ADeltaOfFourGigabytesFailsItsFrameOnly)
{
  write("huge_delta basic");
  // The frame before the damaged one is the same in both fixtures, so the model of basic serves
  // for huge_delta.
  const Expected e = expected("basic");
  ReaderPtr r;
  AnimReaderInfo info{};
  ASSERT_EQ(open("huge_delta", &r, &info), ERR_NONE);
  EXPECT_EQ(frame(r.get(), 1, info), e.frame(1));
  EXPECT_TRUE(frame(r.get(), 2, info).empty());
  // Asking for the good frame again shows that the failure left the reader usable.
  EXPECT_EQ(frame(r.get(), 1, info), e.frame(1));
}

TEST_F(IffAnimReaderTest, EveryDelayOfFiveThousandFramesIsKept)
{
  write("many");
  const Expected e = expected("many");
  ReaderPtr r;
  AnimReaderInfo info{};
  ASSERT_EQ(open("many", &r, &info), ERR_NONE);
  ASSERT_EQ(info.frame_count, 5000);
  // Delays are known once a frame has been decoded.
  EXPECT_EQ(anim_reader_frame_delay(r.get(), 4999), 0);
  for (int n = 0; n < 5000; n++) ASSERT_EQ(frame(r.get(), n, info), e.frame(n)) << n;
  for (int n = 0; n < 5000; n++) EXPECT_EQ(anim_reader_frame_delay(r.get(), n), e.delays[n]) << n;
}

TEST_F(IffAnimReaderTest, FilesItCannotShowDoNotOpen)
{
  write("planes9 planes0 height_neg width0 op74 nodelta dpan0");
  for (const char* name : {"planes9", "planes0", "height_neg", "width0", "op74", "nodelta", "dpan0"}) {
    ReaderPtr r;
    AnimReaderInfo info{};
    EXPECT_EQ(open(name, &r, &info), ERR_OPENANIM2) << name;
    // If a failed open did hand out a reader, the test would fail here and the ReaderPtr would
    // still close it.
    EXPECT_EQ(r.get(), nullptr) << name;
  }
}

}  // namespace
