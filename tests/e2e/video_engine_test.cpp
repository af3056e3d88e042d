// The system's own video engine through the real player on CDXL files that
// tests/media/make_cdxl.py writes with the pictures and sound they hold:
// GetAttribute's answers, the files it refuses, DumpVideo's pictures (read
// by PIL) and WAVE file, frame grabs in every order, and the sound of a
// played video on SDL's disk driver. Headless; the window tests are in
// video_engine_window_test.cpp.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/brush_support.h"
#include "e2e/cdxl_support.h"

namespace {

using brush_test::Argb;
using pm_test::quote;

// Writes small CDXL files into the test's directory, runs scripts on them in the player and checks
// the printed text, the dumped files or the recorded sound against the material the writer saved.
// Most tests call make() with the shape of the file, then printed() or fails() with a script, then
// compare pictures by index with expected(). Files in the directory outlive a single run within a
// test, so a second make() or dump there works beside the earlier results.
class CdxlVideo : public brush_test::BrushTest, public cdxl_test::CdxlFiles {
 protected:
  // BrushTest is the first base and therefore constructed before CdxlFiles, which needs dir_
  // ready. The trailing space lets a test append further settings to env_.
  CdxlVideo() : CdxlFiles(dir_) { env_ += "SDL_AUDIODRIVER=dummy "; }
  std::string printed(const std::string& source) { return ok(std::string(cdxl_test::kPrelude) + source); }
  std::string fails(const std::string& source) { return error_of(std::string(cdxl_test::kPrelude) + source); }
  Argb png(const std::string& file) { return pil((dir_ / file).string(), "opaque"); }
  // Replaces any earlier v.cdxl and opens it as video 1, so the lines passed in can start using
  // that number directly.
  std::string make_and_run(const std::string& args, const std::string& lines)
  {
    make("v.cdxl", args);
    return printed("OpenVideo(1, 'v.cdxl')\n" + lines);
  }
};

TEST_F(CdxlVideo, AttributesOfCdxlFiles)
{
  // The durations are in milliseconds and fit 25 chunks read at a fixed byte rate, cut to a whole
  // number. An odd chunk size gets twice the rate of the even one beside it: 25 * 13000 / 153600
  // is 2.1159 s, giving 2115, while 25 * 13001 / 307200 gives 1058.
  struct Case {
    int chunk;
    int duration;
  } cases[] = {{13000, 2115}, {13001, 1058}, {40000, 3255}, {40001, 1627}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk);
    const std::string got = make_and_run("--chunk " + std::to_string(c.chunk),
                                         "DebugPrint(A(1, 'NUMFRAMES'), A(1, 'DURATION'), A(1, 'FORMAT'), "
                                         "A(1, 'LOADER'), A(1, 'DRIVER'), A(1, 'WIDTH'), A(1, 'HEIGHT'))\n");
    EXPECT_EQ(got, "25 " + std::to_string(c.duration) + " CDXL inbuilt 1 64 48\n");
  }
}

TEST_F(CdxlVideo, FilesThatAreNoCdxlAreRefused)
{
  const std::string refused = "File \"v.cdxl\" not recognized as a video stream!";
  // Each option spoils one property of an otherwise default file, so a failure names the check
  // that let it through. ForceVideoDriver(1) picks the driver number that the attribute test
  // reports for the inbuilt loader.
  for (const char* args : {"--second-size 12000", "--size-field 0", "--size-field 40", "--header-planes 0",
                           "--header-planes 9", "--header-width 0", "--type 2", "--frames 1"}) {
    SCOPED_TRACE(args);
    make("v.cdxl", args);
    EXPECT_EQ(fails("ForceVideoDriver(1)\nOpenVideo(1, 'v.cdxl')\n"), refused);
  }
}

TEST_F(CdxlVideo, DumpWritesEveryPictureAndTheSound)
{
  make("v.cdxl", "--chunk 13000 --sound 1000 --expect want");
  printed("OpenVideo(1, 'v.cdxl')\nDumpVideo(1, 0, 0, 'd', 1)\nDebugPrint('done')\n");
  for (int k = 0; k < 25; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(png("d" + std::to_string(k) + ".png"), expected("want", k, 64, 48));
  }
  // Pictures are numbered from 0, so 25 of them end at d24.png.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "d25.png"));
  const std::string wav = pm_test::slurp(dir_ / "d.wav");
  // 25 chunks of 1000 samples at two bytes each make 50000 bytes after the 44-byte header. The
  // assertion stops the test here on a short file, before the header fields are read by offset.
  ASSERT_EQ(wav.size(), 44u + 50000u);
  // One chunk lasts 13000 / 153600 s and holds 1000 samples, which makes 11815.4 a second, cut to
  // 11815.
  EXPECT_EQ(u32(wav, 24), 11815u);                       // rate
  EXPECT_EQ(u16(wav, 22), 1u);                           // mono
  EXPECT_EQ(u16(wav, 34), 16u);                          // bits
  EXPECT_EQ(u32(wav, 40), 50000u);
  EXPECT_EQ(u32(wav, 4), 50036u);
  EXPECT_EQ(wav.substr(44), pm_test::slurp(dir_ / "want" / "sound.pcm"));
  // ffmpeg's decoder reads the writer's palette pictures alike.
  tool("ffmpeg -v error -y -i v.cdxl -fps_mode passthrough -pix_fmt rgb24 -f rawvideo ff.rgb");
  // Joined by number, since the order of names would put frame10 before frame2. The comparison
  // below is a plain bool, so a mismatch does not print 230400 raw bytes.
  std::string all;
  for (int k = 0; k < 25; k++) all += pm_test::slurp(dir_ / "want" / ("frame" + std::to_string(k) + ".rgb"));
  EXPECT_TRUE(pm_test::slurp(dir_ / "ff.rgb") == all);
}

TEST_F(CdxlVideo, DumpPadsOddSoundAndNamesNothingWithoutABaseName)
{
  make("v.cdxl", "--frames 25 --chunk 13000 --sound 1001");
  printed("OpenVideo(1, 'v.cdxl')\nDumpVideo(1, 0, 0, 'd', 1)\nDumpVideo(1, 0, 0)\nDebugPrint('done')\n");
  const std::string wav = pm_test::slurp(dir_ / "d.wav");
  // 25 * 1001 samples are 50050 bytes, which is no multiple of four, so two zero bytes follow. The
  // data size leaves them out, but the RIFF size counts them: 50096 - 8 = 50088.
  ASSERT_EQ(wav.size(), 50096u);
  EXPECT_EQ(u32(wav, 40), 50050u);
  EXPECT_EQ(u32(wav, 4), 50088u);
  EXPECT_EQ(wav.substr(wav.size() - 2), std::string(2, '\0'));
  // The second DumpVideo has no base name and must add no picture, so the count stays at the 25 of
  // the first.
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir_)) files += f.path().extension() == ".png";
  EXPECT_EQ(files, 25);
}

TEST_F(CdxlVideo, DumpedColoursOfPalettesAndHam)
{
  struct Case {
    const char* args;
  } cases[] = {{"--planes 5"}, {"--planes 6 --ham"}, {"--planes 8 --ham"}, {"--planes 7 --ham"}, {"--planes 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Without this, reference pictures of the previous case could remain and be compared with the
    // new ones.
    std::filesystem::remove_all(dir_ / "want");
    make("v.cdxl", std::string(c.args) + " --frames 3 --width 40 --height 9 --expect want");
    printed("OpenVideo(1, 'v.cdxl')\nDumpVideo(1, 0, 0, 'd', 1)\n");
    for (int k = 0; k < 3; k++) EXPECT_EQ(png("d" + std::to_string(k) + ".png"), expected("want", k, 40, 9));
  }
  // The palette word holds four bits per colour, F, 8 and 0, and each digit is doubled to give FF,
  // 88 and 00.
  make("v.cdxl", "--frames 2 --palette-word 0x0F80");
  printed("OpenVideo(1, 'v.cdxl')\nDumpVideo(1, 0, 0, 'd', 1)\n");
  const Argb orange = png("d1.png");
  EXPECT_EQ(std::count(orange.words.begin(), orange.words.end(), 0xFFFF8800u), 64 * 48);
}

TEST_F(CdxlVideo, LaterChunksThatDifferEndTheStream)
{
  // A palette past the 256 colours plays on; a larger sound ends the video.
  make("v.cdxl", "--chunk 13000 --palette-in 3 1000 --expect want");
  printed("OpenVideo(1, 'v.cdxl')\nDumpVideo(1, 0, 0, 'd', 1)\n");
  EXPECT_EQ(png("d2.png"), expected("want", 2, 64, 48));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "d24.png"));
  // The chunk numbers of the options count from 1: the sound grows in the second chunk, so picture
  // e0 is written and e1 is not. The new base name keeps the pictures of the first dump out of
  // this check.
  make("w.cdxl", "--chunk 13000 --sound 500 --sound-in 2 600");
  printed("OpenVideo(2, 'w.cdxl')\nDumpVideo(2, 0, 0, 'e', 1)\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "e0.png"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "e1.png"));
}

TEST_F(CdxlVideo, DumpOffTheDisplayStillSavesWholeFrames)
{
  make("v.cdxl", "--frames 4 --expect want");
  // The grab follows a complete dump in the same script, so it also shows that picture 1 can still
  // be reached afterwards.
  const std::string got = printed(
      "OpenVideo(1, 'v.cdxl')\nDumpVideo(1, -20, 0, 'd', 1)\n"
      "GetVideoFrame(5, 1, 1)\ndump(5, 64, 48)\n");
  EXPECT_EQ(png("d0.png"), expected("want", 0, 64, 48));
  EXPECT_EQ(png("d3.png"), expected("want", 3, 64, 48));
  const std::vector<Argb> grabbed = parse_dumps(got);
  ASSERT_EQ(grabbed.size(), 1u);
  EXPECT_EQ(grabbed[0], expected("want", 0, 64, 48));
}

TEST_F(CdxlVideo, FrameGrabsByIndexAndTime)
{
  make("v.cdxl", "--frames 40 --width 24 --height 8 --chunk 13000 --expect want");
  const std::vector<Argb> got = parse_dumps(printed(R"(
OpenVideo(1, 'v.cdxl')
for _, f in ipairs({10, 20, 30, 5}) do GetVideoFrame(2, f, 1) dump(2, 24, 8) end
GetVideoFrame(2, 1000, 1, 1) dump(2, 24, 8)
GetVideoFrame(2, 1000, 1, 1, 0) dump(2, 24, 8)
GetVideoFrame(2, 5, 1) dump(2, 24, 8)
GetVideoFrame(2, 0, 1, 1) dump(2, 24, 8)
)"));
  // Indices of the writer's pictures, from 0, while the script counts from 1: grab 10 is picture
  // 9. With the fourth argument 1 the position is a time: at 84.6 ms a picture, 1000 ms falls in
  // picture 11, which the call ending in 0 returns. The same call without that 0 is expected to
  // give 26, and time 0 gives 1.
  const int want[] = {9, 19, 29, 4, 26, 11, 4, 1};
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], expected("want", want[i], 24, 8)) << i;
}

// Played after a dump, which left the decoder at the end: from the start.
TEST_F(CdxlVideo, PlayedSoundReachesTheDiskDriver)
{
  make("v.cdxl", "--chunk 13000 --sound 1000");
  const std::string out = (dir_ / "out.raw").string();
  // Comes after the dummy driver set in the constructor, and the later assignment of the same
  // variable wins.
  env_ += "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quote(out) + " ";
  const std::string got = printed(R"(
ends = 0
InstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})
OpenVideo(1, 'v.cdxl')
DumpVideo(1)
PlayVideo(1)
while ends == 0 do WaitEvent() end
DebugPrint('end', A(1, 'PLAYING'), ends)
)");
  EXPECT_EQ(got, "end 0 1\n");
  // 48 kHz stereo: the span of sound is the video's 2.116 s, give or take a block.
  const std::string raw = pm_test::slurp(out);
  std::vector<int16_t> s(raw.size() / 2);
  std::memcpy(s.data(), raw.data(), s.size() * 2);
  // Silence before and after the video is left out by measuring from the first to the last sample
  // that is not zero. The distance is halved for the two channels and divided by the rate to get
  // seconds.
  size_t first = 0, last = 0;
  for (size_t i = 0; i < s.size(); i++)
    if (s[i]) {
      if (!first) first = i;
      last = i;
    }
  EXPECT_NEAR(double(last - first) / 2 / 48000, 2.116, 0.18);
}

}  // namespace
