// Saving anims through the real player: SaveAnim and the anim streams as
// AVI (read back by an independent RIFF walker, ffprobe, ffmpeg, djpeg and
// cjpeg) and as GIF (ImageMagick), their errors, and failed saves.
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/avi_support.h"

namespace {

using avi_test::Argb;
using avi_test::ChunkLine;
using brush_test::message;
using brush_test::message_with;

class AnimSaveTest : public avi_test::AviTest {
 protected:
  // Three 64 x 48 frames cut from one picture, and each frame as a PPM.
  void three_frames()
  {
    // The fixed seed makes the same picture on each run. A plasma differs from place to place, so
    // swapped or shifted frames would not compare equal.
    magick("-seed 3 -size 192x48 plasma: PNG24:strip.png");
    // The crops start at columns 0, 64 and 128, the same cuts that load_three() asks CreateAnim to
    // make. +repage drops the offset a crop keeps from the strip.
    for (int k = 0; k < 3; k++)
      magick("strip.png -crop 64x48+" + std::to_string(64 * k) + "+0 +repage frame" + std::to_string(k) + ".ppm");
  }
  // Needs strip.png, so three_frames() has to run first.
  static std::string load_three() { return "LoadBrush(9, 'strip.png')\nCreateAnim(1, 9, 64, 48, 3, 3)\n"; }
  // -count_frames decodes the whole stream. The tests with long files pass -count_packets instead,
  // which only reads the packets and leaves nb_read_frames at N/A.
  std::string probe(const std::string& file, const std::string& count = "-count_frames")
  {
    return tool("/usr/bin/ffprobe -v error " + count +
                " -show_entries stream=codec_name,sample_rate,channels,width,height,r_frame_rate,nb_read_frames,"
                "nb_read_packets -of compact " + file);
  }
  // Keeps the order of the file, so index k is the k-th such chunk.
  static std::vector<ChunkLine> with_id(const std::vector<ChunkLine>& all, const std::string& id)
  {
    std::vector<ChunkLine> out;
    for (const ChunkLine& c : all)
      if (c.id == id) out.push_back(c);
    return out;
  }
};

TEST_F(AnimSaveTest, AviLayout)
{
  three_frames();
  printed(load_three() + "SaveAnim(1, 'saved.avi', C('ANMFMT_MJPEG'), {fps = 25})\n");
  // One second over 25 frames. The offsets are absolute, so a header field that grows or moves
  // shows in these checks.
  EXPECT_EQ(u32_at("saved.avi", 32), 40000u);     // avih microseconds per frame
  // Bytes per second: 44100 samples of two 16-bit channels, 4 bytes each.
  EXPECT_EQ(u32_at("saved.avi", 132), 176400u);   // audio strh rate
  EXPECT_EQ(u32_at("saved.avi", 176), 44100u);    // audio strf samples per second
  EXPECT_EQ(u32_at("saved.avi", 16612), 40000u);  // video strh scale
  EXPECT_EQ(u32_at("saved.avi", 16624), 3u);      // video strh length
  const std::vector<ChunkLine> all = chunks("saved.avi");
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[1].id + " " + all[1].type, "LIST hdrl");
  uint32_t texts = 0;
  for (const char* id : {"INAM", "ISFT", "ICMT"}) {
    ASSERT_EQ(with_id(all, id).size(), 1u) << id;
    // A RIFF chunk of odd size is followed by a padding byte that its own size leaves out, though
    // the enclosing list counts it: 27 bytes of text take 28.
    texts += (with_id(all, id)[0].size + 1) & ~1u;
  }
  EXPECT_EQ(all[1].size, 33120 + texts);
  const std::string file = pm_test::slurp(dir_ / "saved.avi");
  const ChunkLine name = with_id(all, "INAM")[0], software = with_id(all, "ISFT")[0];
  // Skips the 8 bytes of id and size. The length of 10 includes the zero that ends the nine
  // characters.
  EXPECT_EQ(file.substr(name.offset + 8, name.size), std::string("saved.avi", 10));
  EXPECT_EQ(file.substr(software.offset + 8, software.size), std::string("Pantomime by Corvane Works", 27));
  const std::vector<ChunkLine> audio = with_id(all, "00wb");
  ASSERT_EQ(audio.size(), 3u);
  for (size_t k = 0; k < 3; k++) {
    // 44100 / 25 = 1764 samples for each frame, at 4 bytes each.
    EXPECT_EQ(audio[k].size, 7056u);
    // All zeros is silence in signed 16-bit sound.
    EXPECT_EQ(file.substr(audio[k].offset + 8, 7056), std::string(7056, '\0'));
  }
  ASSERT_EQ(with_id(all, "idx1").size(), 1u);
  // Six entries of 16 bytes: a video and an audio chunk for each of the three frames.
  EXPECT_EQ(with_id(all, "idx1")[0].size, 96u);
  const std::string streams = probe("saved.avi");
  EXPECT_NE(streams.find("codec_name=mjpeg|width=64|height=48|r_frame_rate=25/1|nb_read_frames=3"), std::string::npos)
      << streams;
  EXPECT_NE(streams.find("codec_name=pcm_s16le|sample_rate=44100|channels=2"), std::string::npos) << streams;
  // Decodes the whole file and throws the result away. Errors are sent to the output, so empty
  // text means there was no complaint.
  EXPECT_EQ(tool("/usr/bin/ffmpeg -nostdin -v error -i saved.avi -f null - 2>&1"), "");
}

TEST_F(AnimSaveTest, AudioRateFollowsTheFrameRate)
{
  three_frames();
  // Both the frame time in microseconds and the samples per frame are rounded down, and the sound
  // rate is then samples times fps. For 24 fps, 44100 / 24 gives 1837 samples and 1837 * 24 =
  // 44088; the frame lasts 41666 microseconds, so the frame rate is 1000000/41666, shortened to
  // 500000/20833. At 43478 fps one sample is left for each frame.
  const struct {
    int fps;
    uint32_t rate, samples;
    std::string frame_rate;
  } cases[] = {
      {24, 44088, 1837, "500000/20833"},
      {30, 44100, 1470, "1000000/33333"},
      {43478, 43478, 1, "1000000/23"},
  };
  for (const auto& c : cases) {
    printed(load_three() + "SaveAnim(1, 's.avi', C('ANMFMT_MJPEG'), {fps = " + std::to_string(c.fps) + "})\n");
    // The byte rate has to follow the adjusted sample rate, or sound and picture would drift
    // apart.
    EXPECT_EQ(u32_at("s.avi", 132), c.rate * 4) << c.fps;
    EXPECT_EQ(u32_at("s.avi", 176), c.rate) << c.fps;
    EXPECT_EQ(with_id(chunks("s.avi"), "00wb")[0].size, c.samples * 4) << c.fps;
    const std::string streams = probe("s.avi");
    EXPECT_NE(streams.find("r_frame_rate=" + c.frame_rate + "|nb_read_frames=3"), std::string::npos) << streams;
    EXPECT_NE(streams.find("sample_rate=" + std::to_string(c.rate)), std::string::npos) << streams;
  }
  // 43479 is the first rate above the highest one accepted in the table.
  for (const char* fps : {"0", "43479", "1000001"}) {
    // Removes the file of the round before, so the check below proves that a refused save creates
    // none.
    std::filesystem::remove(dir_ / "s.avi");
    EXPECT_EQ(fails(load_three() + "SaveAnim(1, 's.avi', C('ANMFMT_MJPEG'), {fps = " + fps + "})\n"),
              message(ERR_WRONGUSAGE))
        << fps;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "s.avi")) << fps;
  }
}

TEST_F(AnimSaveTest, FramesAreCjpegsAndReadBackAsDjpegDoes)
{
  three_frames();
  // No options are given, so this pins the default quality to the 90 handed to cjpeg below.
  printed(load_three() + "SaveAnim(1, 'saved.avi', C('ANMFMT_MJPEG'))\n");
  // Prints the number of video chunks and leaves each as payload-N.jpg for the comparisons below.
  ASSERT_EQ(avi_files("payloads saved.avi 01dc payload jfif"), "3\n");
  for (int k = 0; k < 3; k++) {
    const std::string n = std::to_string(k);
    tool("/usr/bin/cjpeg -quality 90 -outfile cjpeg" + n + ".jpg frame" + n + ".ppm");
    // Compared byte for byte, not by picture: the frame has to be the very file cjpeg writes.
    EXPECT_EQ(pm_test::slurp(dir_ / ("payload-" + n + ".jpg")), pm_test::slurp(dir_ / ("cjpeg" + n + ".jpg"))) << k;
  }
  // The player's reader is measured against djpeg on the same data and not against the source
  // pictures, since JPEG does not keep those exactly.
  const std::vector<Argb> want = djpeg_frames("saved.avi", "01dc");
  EXPECT_EQ(frames("LoadAnim(2, 'saved.avi')\ndumpall(2)\n"), want);
}

TEST_F(AnimSaveTest, IndexGroupsOf2044Frames)
{
  // One frame more than a group holds, the smallest number that starts a second group. The tiny
  // plain brush keeps the file small.
  printed("CreateBrush(1, 8, 8, 0x336699)\nBeginAnimStream(1, 'long.avi', 8, 8, C('ANMFMT_MJPEG'))\n"
          "for i = 1, 2045 do WriteAnimFrame(1, 1) end\nFinishAnimStream(1)\n");
  const std::vector<ChunkLine> all = chunks("long.avi");
  for (const char* id : {"ix00", "ix01"}) {
    const std::vector<ChunkLine> groups = with_id(all, id);
    ASSERT_EQ(groups.size(), 2u) << id;
    // The count comes after the 8-byte chunk header and 4 bytes that describe the index.
    EXPECT_EQ(u32_at("long.avi", groups[0].offset + 12), 2044u) << id;  // entries in use
    EXPECT_EQ(u32_at("long.avi", groups[1].offset + 12), 1u) << id;
  }
  const std::vector<ChunkLine> supers = with_id(all, "indx");
  ASSERT_EQ(supers.size(), 2u);
  // Each stream's upper index has one entry for each of its two groups.
  for (const ChunkLine& c : supers) EXPECT_EQ(u32_at("long.avi", c.offset + 12), 2u);
  const std::string streams = probe("long.avi", "-count_packets");
  EXPECT_NE(streams.find("codec_name=mjpeg|width=8|height=8|r_frame_rate=25/1|nb_read_frames=N/A|nb_read_packets=2045"),
            std::string::npos)
      << streams;
  EXPECT_EQ(tool("/usr/bin/ffmpeg -nostdin -v error -i long.avi -f null - 2>&1"), "");
}

// The real part limit: a file past 1,000,000,000 bytes (frames of noise,
// which JPEG cannot shrink) goes on in a second RIFF part.
TEST_F(AnimSaveTest, LargeFilesGoOnInFurtherParts)
{
  magick("-seed 4 -size 2048x2048 xc: +noise Random PNG24:noise.png");
  printed("LoadBrush(1, 'noise.png')\nBeginAnimStream(1, 'big.avi', 2048, 2048, C('ANMFMT_MJPEG'), {quality = 100})\n"
          "for i = 1, 130 do WriteAnimFrame(1, 1) end\nFinishAnimStream(1)\n");
  // Checked first: without passing the limit there would be no second part and the rest would test
  // nothing.
  ASSERT_GT(std::filesystem::file_size(dir_ / "big.avi"), 1000000000u);
  const std::vector<ChunkLine> all = chunks("big.avi");
  std::vector<std::string> parts;
  for (const ChunkLine& c : all)
    if (c.id == "RIFF") parts.push_back(c.type);
  EXPECT_EQ(parts, (std::vector<std::string>{"AVI", "AVIX"}));  // the walker's words drop the blank
  // The old-style index exists once and covers the first part alone, whatever the number of parts.
  const std::vector<ChunkLine> idx1 = with_id(all, "idx1");
  ASSERT_EQ(idx1.size(), 1u);
  // Counts the video chunks that come before the second part begins.
  size_t first_part = 0;
  for (const ChunkLine& c : all) {
    if (c.id == "RIFF" && c.type == "AVIX") break;
    if (c.id == "01dc" && c.depth == 2) first_part++;
  }
  // 32 bytes a frame: one 16-byte entry for the picture and one for its sound.
  EXPECT_EQ(idx1[0].size, first_part * 32);
  // Makes sure that some frames really went into the second part.
  EXPECT_LT(first_part, 130u);
  const std::string streams = probe("big.avi", "-count_packets");
  EXPECT_NE(streams.find("codec_name=mjpeg|width=2048|height=2048|r_frame_rate=25/1|nb_read_frames=N/A|nb_read_packets=130"),
            std::string::npos)
      << streams;
  // The reader finds the frames of the second part too: each is the same picture.
  printed("LoadAnim(1, 'big.avi', {fromdisk = 1})\nGetAnimFrame(2, 130, 1)\nSaveBrush(2, 'last.bmp')\n"
          "GetAnimFrame(2, 1, 1)\nSaveBrush(2, 'first.bmp')\n");
  // All frames were written from one brush, so frame 130 from the second part must equal frame 1
  // from the first.
  EXPECT_EQ(pm_test::slurp(dir_ / "last.bmp"), pm_test::slurp(dir_ / "first.bmp"));
  // Rules out that two empty or cut-off files compared equal: the pixels alone take 3 bytes each.
  EXPECT_GT(std::filesystem::file_size(dir_ / "last.bmp"), 2048u * 2048u * 3u);
}

TEST_F(AnimSaveTest, GifFramesAndDelays)
{
  magick("-delay 7 -size 4x2 xc:red xc:lime xc:blue -loop 0 a.gif");
  printed("LoadAnim(1, 'a.gif')\nSaveAnim(1, 'saved.gif')\n");
  // %T is the delay in hundredths of a second, the unit the source was made with.
  EXPECT_EQ(tool("/usr/bin/identify -format '%T ' saved.gif"), "7 7 7 ");
  // A GIF frame may hold just the area that changed; -coalesce rebuilds the full pictures before
  // they are compared.
  magick("saved.gif -coalesce PNG32:coalesced-%d.png");
  // The wanted pictures come from the source anim, not from the saved one.
  const std::vector<Argb> want = frames("LoadAnim(1, 'a.gif')\ndumpall(1)\n");
  ASSERT_EQ(want.size(), 3u);
  for (int k = 0; k < 3; k++) EXPECT_EQ(pil("coalesced-" + std::to_string(k) + ".png"), want[k]) << k;
}

TEST_F(AnimSaveTest, Errors)
{
  magick("-delay 7 -size 4x2 xc:red xc:lime xc:blue -loop 0 a.gif");
  // Each case starts with anim 1 and brush 2 in place, so the numbers 5, 3 and 8 used below name
  // things that do not exist.
  const std::string load = "LoadAnim(1, 'a.gif')\nCreateBrush(2, 4, 4)\n";
  // The colour counts lie just outside the 2 to 256 that are accepted. A stream known by number
  // reports that number when it is missing, while a finished stream from a nil id is reported
  // through its handle, with another error. Alpha and a transparent colour exclude each other even
  // when one is given at the start of the stream and the other with the frame.
  const struct {
    std::string commands, want;
  } cases[] = {
      {"SaveAnim(1, 'x.gif', 0, {colors = 1})", message(ERR_WRONGUSAGE)},
      {"SaveAnim(1, 'x.gif', 0, {colors = 257})", message(ERR_WRONGUSAGE)},
      {"SaveAnim(1, 'x.gif', 7)", message(ERR_UNKNOWNANMOUT)},
      {"SaveAnim(1, 'x.gif', 0, {usealpha = 1, transparency = 0xFF0000})", message(ERR_MASKNALPHA)},
      {"SaveAnim(5, 'x.gif')", message_with(ERR_FINDANIM, 5)},
      {"BeginAnimStream(1, 'x.gif', 0, 4)", message(ERR_WRONGUSAGE)},
      {"BeginAnimStream(1, '', 4, 4)", message(ERR_WRONGUSAGE)},
      {"BeginAnimStream(1, 'x.avi', 4, 4, 1, {fps = 0})", message(ERR_WRONGUSAGE)},
      {"BeginAnimStream(1, 'x.gif', 4, 4, 7)", message(ERR_UNKNOWNANMOUT)},
      {"BeginAnimStream(1, 'x.gif', 4, 4)\nFinishAnimStream(1)\nFinishAnimStream(1)",
       message_with(ERR_FINDANIMSTREAM, 1)},
      {"local h = BeginAnimStream(nil, 'x.gif', 4, 4)\nFinishAnimStream(h)\nFinishAnimStream(h)", message(ERR_FINDARRAY)},
      {"WriteAnimFrame(3, 2)", message_with(ERR_FINDANIMSTREAM, 3)},
      {"BeginAnimStream(1, 'x.gif', 4, 4)\nWriteAnimFrame(1, 2, {colors = 1})", message(ERR_WRONGUSAGE)},
      {"BeginAnimStream(1, 'x.gif', 4, 4, 0, {usealpha = 1})\nWriteAnimFrame(1, 2, {transparency = 0})",
       message(ERR_MASKNALPHA)},
      {"BeginAnimStream(1, 'x.gif', 4, 4)\nWriteAnimFrame(1, 8)", message_with(ERR_FINDBRUSH, 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(load + c.commands), c.want) << c.commands;
}

TEST_F(AnimSaveTest, StreamFramesAreComposed)
{
  // A 10 x 10 brush centred on a 64 x 48 frame of the transparent colour.
  printed("CreateBrush(2, 10, 10, 0x2050A0)\n"
          "BeginAnimStream(1, 'c.gif', 64, 48)\n"
          "WriteAnimFrame(1, 2, {x = C('CENTER'), y = C('CENTER'), transparency = 0xFF00FF, delay = 50})\n"
          "FinishAnimStream(1)\n");
  const Argb got = pil("c.gif", "opaque");
  ASSERT_EQ(got.width, 64);
  ASSERT_EQ(got.height, 48);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) {
      // Centring gives (64 - 10) / 2 = 27 and (48 - 10) / 2 = 19, so the brush covers columns 27
      // to 36 and rows 19 to 28.
      const bool inside = x >= 27 && x < 37 && y >= 19 && y < 29;
      ASSERT_EQ(got.at(x, y), inside ? 0xFF2050A0u : 0xFFFF00FFu) << x << "," << y;
    }
  // The delay option is in milliseconds and GIF stores hundredths of a second, so 50 becomes 5.
  EXPECT_EQ(tool("/usr/bin/identify -format '%T' c.gif"), "5");
  // A brush partly outside, and a stream left open: finished at the end of the run.
  printed("CreateBrush(2, 10, 10, 0xFFFFFF)\nBeginAnimStream(1, 'open.avi', 64, 48, C('ANMFMT_MJPEG'))\n"
          "WriteAnimFrame(1, 2, {x = -5, y = 40})\nWriteAnimFrame(1, 2)\n");
  // Both frames are found although the script never finished the stream, so the end of the run
  // must have written its index and sizes.
  const std::string streams = probe("open.avi");
  EXPECT_NE(streams.find("codec_name=mjpeg|width=64|height=48|r_frame_rate=25/1|nb_read_frames=2"), std::string::npos)
      << streams;
  const std::vector<Argb> decoded = ffmpeg_frames("open.avi", 64, 48);
  ASSERT_EQ(decoded.size(), 2u);
  // White where the brush landed, black elsewhere (within what JPEG keeps).
  auto grey = [&](int x, int y) { return decoded[0].at(x, y) & 0xFF; };
  // The brush starts at -5,40, which leaves columns 0 to 4 and rows 40 to 47 visible. The three
  // points lie in it, to its right and above it; the wide margins allow for JPEG's blur at the
  // edge.
  EXPECT_GT(grey(1, 45), 200u);
  EXPECT_LT(grey(10, 45), 50u);
  EXPECT_LT(grey(1, 30), 50u);
}

TEST_F(AnimSaveTest, AFailedSaveLeavesTheOldFile)
{
  // The file-size limit stops the write (SIGXFSZ ignored, so the write
  // fails instead of the process), at the start and half-way through.
  magick("-seed 3 -size 1920x48 plasma: PNG24:strip.png");
  // Compiled once, outside the limited shell, so the limit applies to the player's run alone.
  compile_tl("LoadBrush(9, 'strip.png')\nCreateAnim(1, 9, 64, 48, 30, 30)\n"
             "SaveAnim(1, 'old.avi', 1)\n",
             "big");
  // POSIX counts these in 512-byte blocks: 16 is 8192 bytes, less than the AVI header takes, and
  // 200 is 102400 bytes, where frames are already being written.
  for (const char* blocks : {"16", "200"}) {
    // Written anew in each round, so the second one does not depend on how the first ended.
    pm_test::spit(dir_ / "old.avi", "the old file");
    // An ignored signal stays ignored across exec, which is how the player inherits the trap. exec
    // also makes the exit status that of the player and not of the shell.
    pm_test::RunResult r = run("sh -c " + pm_test::quote(std::string("trap '' XFSZ; ulimit -f ") + blocks + "; exec " +
                                                         pm_test::quote(pm_test::player_path()) + " " + device() +
                                                         " -QUIET big.pma"));
    EXPECT_EQ(r.status, 1) << blocks << r.err;
    EXPECT_EQ(pm_test::reported_error(debug_text()), message(ERR_WRITE)) << blocks;
    EXPECT_EQ(pm_test::slurp(dir_ / "old.avi"), "the old file") << blocks;
    // A partly written file must not stay behind next to the old one under a name that extends it.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().rfind("old.avi.", 0), std::string::npos) << e.path();
    // Otherwise the second round could pass on the error text that the first one left.
    std::filesystem::remove(dir_ / "debug.txt");
  }
}

}  // namespace
