// AVI files as anims through the real player: files ffmpeg made
// (uncompressed bottom-up BGR and Motion-JPEG, with and without audio) and
// rewritten by an independent RIFF tool (index forms, "rec " lists, frames
// without Huffman tables, damaged headers and frames), every frame compared
// with what ffmpeg and djpeg decode.
#include <string>
#include <vector>

#include "e2e/avi_support.h"

namespace {

using avi_test::Argb;
using brush_test::message;

class AviReaderTest : public avi_test::AviTest {
 protected:
  // Motion-JPEG of the test pattern, with extra encoder options.
  void mjpeg(const std::string& out, const std::string& extra = "")
  {
    // ffmpeg applies options to the next file named, so the extra ones must stand before the
    // output name.
    ffmpeg(testsrc() + "-frames:v 20 -c:v mjpeg -q:v 3 " + extra + " " + out);
  }
  std::string open_error(const std::string& file)
  {
    // The message takes the file name from this shared error argument, so it must be set before
    // message() builds the text. The result is returned as a string of its own, which lets several
    // expected errors be prepared one after another.
    set_error_arg_string(file.c_str());
    return message(ERR_OPENANIM2);
  }
};

TEST_F(AviReaderTest, UncompressedFramesAreFfmpegsDecode)
{
  // The filter turns the picture over and the muxer flag marks the rows as bottom-up, so the two
  // cancel out and the decoded picture is upright. At 64 pixels a row is 192 bytes, a multiple of
  // 4, and needs no padding.
  ffmpeg(testsrc() + "-frames:v 20 -vf vflip -c:v rawvideo -pix_fmt bgr24 -flipped_raw_rgb 1 raw.avi");
  const std::vector<Argb> want = ffmpeg_frames("raw.avi", 64, 48);
  ASSERT_EQ(want.size(), 20u);
  const std::string text = printed("LoadAnim(1, 'raw.avi')\nDebugPrint('delays', A(1, 'ATTRFRAMEDELAY', 1), "
                                   "A(1, 'ATTRFRAMEDELAY', 20), A(1, 'ATTRNUMFRAMES'))\n");
  EXPECT_NE(text.find("delays 0 0 20\n"), std::string::npos) << text;
  // Anim 1 is loaded normally and anim 2 reads from disk. Their dumps follow each other, so frame
  // f of the second is at 20 + f.
  const std::vector<Argb> got = frames("LoadAnim(1, 'raw.avi')\ndumpall(1)\nLoadAnim(2, 'raw.avi', {fromdisk = 1})\n"
                                       "dumpall(2)\n");
  ASSERT_EQ(got.size(), 40u);
  for (size_t f = 0; f < 20; f++) {
    EXPECT_EQ(got[f], want[f]) << f;
    EXPECT_EQ(got[20 + f], want[f]) << f;
  }
}

TEST_F(AviReaderTest, MotionJpegFramesAreDjpegsDecode)
{
  mjpeg("mj.avi");
  mjpeg("standard.avi", "-huffman default");
  // Only the file encoded with the default Huffman tables can lose them and still decode; mj.avi
  // may carry tables fitted to its own pictures, which standard ones could not replace.
  rewrite("standard.avi", "stripped.avi", "strip-dht");
  for (const char* file : {"mj.avi", "standard.avi"}) {
    const std::vector<Argb> want = djpeg_frames(file, "00dc");
    const std::vector<Argb> theirs = ffmpeg_frames(file, 64, 48);
    const std::vector<Argb> got = frames(std::string("LoadAnim(1, '") + file + "')\ndumpall(1)\n");
    ASSERT_EQ(want.size(), 20u);
    ASSERT_EQ(got.size(), 20u);
    ASSERT_EQ(theirs.size(), 20u);
    for (size_t f = 0; f < 20; f++) {
      EXPECT_EQ(got[f], want[f]) << file << " " << f;
      // JPEG decoders may round differently, so ffmpeg's frames need only be close. 40 dB allows a
      // mean squared error of about 6.5 per colour byte (255 * 255 / 10000); djpeg's frames must
      // match exactly.
      EXPECT_GE(avi_test::psnr(got[f], theirs[f]), 40.0) << file << " " << f;
    }
  }
  // Frames without Huffman tables decode with the standard ones put in.
  EXPECT_EQ(frames("LoadAnim(1, 'stripped.avi')\ndumpall(1)\n"), frames("LoadAnim(1, 'standard.avi')\ndumpall(1)\n"));
}

TEST_F(AviReaderTest, FramesAreFoundThroughEitherIndexAndWithout)
{
  mjpeg("mj.avi");
  ffmpeg(testsrc() + "-f lavfi -i sine=r=44100 -frames:v 20 -t 2 -c:v mjpeg -q:v 3 -c:a pcm_s16le pcm.avi");
  rewrite("mj.avi", "absolute.avi", "idx1-absolute");
  rewrite("mj.avi", "noindex.avi", "no-idx1");
  rewrite("mj.avi", "rec.avi", "rec-lists");
  // Index 14 is frame 15, as the script counts from 1. The rewritten files keep the pictures of
  // mj.avi and share this reference; pcm.avi is a separate encode and gets its own.
  const Argb want = djpeg_frames("mj.avi", "00dc")[14];
  const Argb with_audio = djpeg_frames("pcm.avi", "00dc")[14];
  for (const char* file : {"mj.avi", "absolute.avi", "noindex.avi", "rec.avi", "pcm.avi"}) {
    // Frame 15 straight away, after frames behind and before it, and again.
    const std::vector<Argb> got =
        frames(std::string("LoadAnim(1, '") + file + "', {fromdisk = 1})\n"
               "dumpframe(1, 15)\ndumpframe(1, 3)\ndumpframe(1, 20)\ndumpframe(1, 15)\ndumpframe(1, 15)\n");
    ASSERT_EQ(got.size(), 5u) << file;
    const Argb& expected = std::string(file) == "pcm.avi" ? with_audio : want;
    // Dumps 0, 3 and 4 are the three of frame 15. Frames 3 and 20 in between only move the reading
    // position and are not compared.
    for (size_t k : {0, 3, 4}) EXPECT_EQ(got[k], expected) << file << " " << k;
  }
}

TEST_F(AviReaderTest, TheStreamWhoseFormatCameLastIsUsed)
{
  // The two streams show different patterns, so a frame taken from the first would not match. Half
  // a second at 10 per second gives the 5 frames, and the second stream's chunks are named 01dc.
  ffmpeg(testsrc() + "-f lavfi -i testsrc2=s=64x48:r=10 -map 0:v -map 1:v -t 0.5 -c:v mjpeg two.avi");
  const std::vector<Argb> second = djpeg_frames("two.avi", "01dc");
  ASSERT_EQ(second.size(), 5u);
  const std::vector<Argb> got = frames("LoadAnim(1, 'two.avi')\ndumpall(1)\n");
  ASSERT_EQ(got.size(), 5u);
  for (size_t f = 0; f < 5; f++) EXPECT_EQ(got[f], second[f]) << f;
}

TEST_F(AviReaderTest, FilesThatDoNotOpenAndFramesThatDoNotLoad)
{
  mjpeg("mj.avi");
  ffmpeg(testsrc() + "-f lavfi -i sine=r=44100 -frames:v 20 -t 2 -c:v mjpeg -c:a adpcm_ms adpcm.avi");
  // A row of 62 pixels is 186 bytes, padded to 188, so a chunk holds 9024 bytes where the bare
  // pixels need 8928.
  ffmpeg(testsrc(62) + "-frames:v 20 -vf vflip -c:v rawvideo -pix_fmt bgr24 -flipped_raw_rgb 1 padded.avi");
  ffmpeg(testsrc() + "-frames:v 20 -c:v rawvideo -pix_fmt bgr24 topdown.avi");
  ffmpeg(testsrc() + "-f lavfi -i testsrc=s=128x96 -frames:v 1 -q:v 3 big.jpg");
  rewrite("mj.avi", "width.avi", "strf-width");
  rewrite("mj.avi", "huge.avi", "huge");
  // The fifth frame is replaced by the 128 x 96 picture in a 64 x 48 file. A normal load fails on
  // it at once; from disk the file opens and the error comes only when frame 5 is asked for.
  avi_files("rewrite mj.avi frame5.avi frame5 big.jpg");
  const struct {
    std::string commands, want;
  } cases[] = {
      // Padded rows make every chunk larger than its frame.
      {"LoadAnim(1, 'padded.avi')", message(ERR_LOADFRAME)},
      {"LoadAnim(1, 'adpcm.avi')", open_error("adpcm.avi")},
      {"LoadAnim(1, 'width.avi')", open_error("width.avi")},
      {"LoadAnim(1, 'topdown.avi')", open_error("topdown.avi")},
      {"LoadAnim(1, 'huge.avi', {fromdisk = 1})", open_error("huge.avi")},
      {"LoadAnim(1, 'frame5.avi')", message(ERR_LOADFRAME)},
      {"LoadAnim(1, 'frame5.avi', {fromdisk = 1})\ndumpframe(1, 5)", message(ERR_LOADFRAME)},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(c.commands), c.want) << c.commands;
  // The frames around the one of another size are fine.
  const std::vector<Argb> want = djpeg_frames("mj.avi", "00dc");
  const std::vector<Argb> got =
      frames("LoadAnim(1, 'frame5.avi', {fromdisk = 1})\nfor f = 1, 20 do if f ~= 5 then dumpframe(1, f) end end\n");
  ASSERT_EQ(got.size(), 19u);
  // Frame 5 is left out of the dumps, so later ones shift by one: k = 3 is frame 4 at want[3], k =
  // 4 is frame 6 at want[5].
  for (size_t k = 0; k < 19; k++) EXPECT_EQ(got[k], want[k < 4 ? k : k + 1]) << k;
}

}  // namespace
