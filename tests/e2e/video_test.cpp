// The "video" library through the real player on files ffmpeg made: the
// codes of every command's refusals in their order, the messages with their
// names, GetAttribute's answers against ffprobe, frames grabbed into brushes
// against ffmpeg's pictures (read by PIL), the volume on SDL's disk sound
// driver against ffmpeg's decoded sound, a video linked into the applet,
// and the ways a playing video can go (reopened, closed, the script's end,
// Ctrl+C) without a leak. All headless; the window tests are in
// video_window_test.cpp.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/brush_support.h"
#include "support/video_fixtures.h"
#include "support/window_session.h"

namespace {

using pm_test::quote;

// C and A shorten the constants and GetAttribute; try prints a label and the
// code of a call.
constexpr const char* kPrelude = R"(
function C(n) return GetConstant('#' .. n) end
function A(id, attr) return GetAttribute(C('VIDEO'), id, C('ATTR' .. attr)) end
function try(label, f, ...) f(unpack(arg)) DebugPrint(label, GetLastError()) end
)";

// The number alone, in the form try prints after its label, so an expected line is label, space,
// code.
std::string code(ErrorCode c) { return std::to_string(static_cast<int>(c)); }

// Base of the library tests. Its helpers put kPrelude before a script and run it through
// BrushTest: printed is for scripts that must succeed and gives back their debug output, fails
// gives back the error message.
class VideoLibrary : public brush_test::BrushTest {
 protected:
  // The trailing space matters: further settings are appended straight after this one, as
  // play_with does.
  VideoLibrary() : files_(dir_) { env_ += "SDL_AUDIODRIVER=dummy "; }
  void SetUp() override
  {
    BrushTest::SetUp();
    // Made again once the base SetUp has run, so that the fixtures are given dir_ as it stands
    // then and not as it was at construction.
    files_ = pm_test::VideoFixtures(dir_);
    for (const char* name : {"h264.mp4", "vp8.webm", "tone.wav", "picture.png"}) files_.make(name);
  }
  std::string printed(const std::string& source) { return ok(std::string(kPrelude) + source); }
  std::string fails(const std::string& source) { return error_of(std::string(kPrelude) + source); }

  // Frame k of what ffmpeg decodes (options before the output), as words.
  brush_test::Argb ffmpeg_frame(int k, int w = 160, int h = 120, const std::string& options = "-pix_fmt bgra")
  {
    // The decoded stream is raw pictures back to back without headers, so picture k starts at k *
    // w * h * 4. At 160 x 120 a picture takes 76800 bytes and picture 25 starts at byte 1920000. w
    // and h must be the size that options make ffmpeg write.
    const std::string raw = files_.decoded(files_.path("h264.mp4"), options);
    const size_t size = static_cast<size_t>(w) * h * 4;
    brush_test::Argb a{w, h, {}};
    // A failed EXPECT does not stop the function, so the loop has its own bound on raw.size(). A
    // stream that is too short gives a picture with too few words instead of a read past the end.
    EXPECT_GE(raw.size(), (k + 1) * size);
    // The bytes come as B, G, R, A and are turned into 0xAARRGGBB words. Alpha is set to 0xFF to
    // match pictures read as "opaque". The uint8_t casts keep a byte of 0x80 or more from being
    // sign-extended over the higher channels.
    for (size_t i = k * size; i < (k + 1) * size && i + 3 < raw.size(); i += 4)
      a.words.push_back(0xFF000000u | uint32_t(uint8_t(raw[i + 2])) << 16 | uint32_t(uint8_t(raw[i + 1])) << 8 |
                        uint8_t(raw[i]));
    return a;
  }

  pm_test::VideoFixtures files_;
};

TEST_F(VideoLibrary, CommandsRefuseInTheirOrder)
{
  // ExitOnError(0) lets the script run on after a refusal, so that try can print its code. The
  // calls depend on the state left by those before them: the grab is refused because the video
  // plays, and 'closedisplay' because it is still attached while resumed. The clip lasts 2000 ms,
  // so 1999 is the last position a seek takes.
  const std::string got = printed(R"(
ExitOnError(0)
OpenVideo(1, 'h264.mp4')
try('stop', StopVideo, 1)
try('pause', PauseVideo, 1)
try('play', PlayVideo, 1)
try('again', PlayVideo, 1)
try('resume', ResumeVideo, 1)
try('grab', GetVideoFrame, 2, 1, 1)
PauseVideo(1)
try('paused', PlayVideo, 1)
DebugPrint('playing', IsVideoPlaying(1))
ResumeVideo(1)
try('closedisplay', CloseDisplay, 1)
StopVideo(1)
try('seek', SeekVideo, 1, -1)
try('seek', SeekVideo, 1, 2000)
try('seek', SeekVideo, 1, 1999)
try('frame0', GetVideoFrame, 2, 0, 1)
try('mode2', GetVideoFrame, 2, 1, 1, 2)
try('by2000', GetVideoFrame, 2, 2000, 1, 1)
try('dump', DumpVideo, 1)
try('dump5', DumpVideo, 1, 0, 0, 'x', 5)
try('uselayer', PlayVideo, 1, 0, 0, {uselayer = 1})
try('frame', DisplayVideoFrame, 1, 0, 0, 0)
CreateBrush(3, 10, 10) SelectBrush(3)
try('brush', PlayVideo, 1)
EndSelect()
try('missing', OpenVideo, 1, 'missing.mp4')
try('gone', GetAttribute, C('VIDEO'), 1, C('ATTRWIDTH'))
ForceVideoDriver(C('VIDDRV_PANTOMIME'))
try('forced', OpenVideo, 1, 'h264.mp4')
DebugPrint('isvideo', IsVideo('h264.mp4'))
ForceVideoDriver(C('VIDDRV_OS'))
ForceVideoDriver(5)
try('five', OpenVideo, 1, 'h264.mp4')
DebugPrint('others', IsVideo('tone.wav'), IsVideo('picture.png'), IsVideo('missing.mp4'))
)");
  // One comparison of the whole output, so a new try line in the script needs its code at the same
  // place here. "gone" shows that a failed OpenVideo on a used id still removes the old video.
  // "isvideo true" follows the refused open: IsVideo recognizes the file even while the forced
  // driver cannot load it.
  EXPECT_EQ(got, "stop " + code(ERR_VIDSTOPPED) + "\npause " + code(ERR_VIDNOTPLAYING) + "\nplay 0\nagain " +
                     code(ERR_VIDPLAYING) + "\nresume " + code(ERR_VIDNOTPAUSED) + "\ngrab " +
                     code(ERR_FGRABVIDSTATE) + "\npaused " + code(ERR_VIDPAUSED) + "\nplaying false\nclosedisplay " +
                     code(ERR_VIDATTACHED) + "\nseek " + code(ERR_SEEKRANGE) + "\nseek " + code(ERR_SEEKRANGE) +
                     "\nseek 0\nframe0 " + code(ERR_VIDEOFRAME) + "\nmode2 " + code(ERR_WRONGUSAGE) + "\nby2000 " +
                     code(ERR_SEEKRANGE) + "\ndump " + code(ERR_WRONGUSAGE) + "\ndump5 " + code(ERR_WRONGUSAGE) +
                     "\nuselayer " + code(ERR_NOLAYERS) + "\nframe " + code(ERR_NOLAYERS) + "\nbrush " +
                     code(ERR_SELECTBRUSH) + "\nmissing " + code(ERR_READFILE) + "\ngone " + code(ERR_FINDVIDEO) +
                     "\nforced " + code(ERR_LOADVIDEO) + "\nisvideo true\nfive 0\nothers false false false\n");
}

TEST_F(VideoLibrary, MessagesNameTheirObjects)
{
  // Checked twice: once through the message table and once word for word, so a changed table entry
  // is noticed too.
  EXPECT_EQ(fails("CloseVideo(9)"), brush_test::message_with(ERR_FINDVIDEO, 9));
  EXPECT_EQ(fails("CloseVideo(9)"), "Could not find video 9!");
  EXPECT_EQ(fails("ForceVideoDriver(C('VIDDRV_PANTOMIME'))\nOpenVideo(1, 'h264.mp4')"),
            "File \"h264.mp4\" not recognized as a video stream!");
  EXPECT_EQ(fails("OpenVideo(1, 'h264.mp4')\nSetVideoVolume(1, 10)\nCloseVideo(1)\nIsVideoPlaying(1)"),
            "Could not find video 1!");
  // Nil as the id makes OpenVideo return a handle. Using that handle after CloseVideo gives
  // ERR_FINDARRAY, not the ERR_FINDVIDEO of a numbered video.
  const std::string handle = fails("local h = OpenVideo(Nil, 'h264.mp4')\nCloseVideo(h)\nStopVideo(h)");
  EXPECT_EQ(handle, brush_test::message(ERR_FINDARRAY));
}

TEST_F(VideoLibrary, AttributesAnswerWhatFfprobeReads)
{
  // KEEPASPRAT derives the height from the source: 320 * 120 / 160 = 240, while WIDTH stays 160.
  // The percentages are of the source size as well, not of the size set before: 50% gives 80 x 60,
  // not 160 x 120.
  const std::string got = printed(R"(
ExitOnError(0)
OpenVideo(1, 'h264.mp4')
DebugPrint(A(1,'WIDTH'), A(1,'HEIGHT'), A(1,'NUMFRAMES'), A(1,'DURATION'), A(1,'CANSEEK'), A(1,'POSITION'))
DebugPrint(A(1,'FORMAT'), A(1,'LOADER'), A(1,'DRIVER'), A(1,'SCALEMODE'), A(1,'PLAYING'), A(1,'PAUSED'))
SetVideoSize(1, 320, C('KEEPASPRAT'))
DebugPrint('keep', A(1,'SCALEWIDTH'), A(1,'SCALEHEIGHT'), A(1,'SCALEMODE'), A(1,'WIDTH'))
SetVideoSize(1, '50%', '50%', true)
DebugPrint('half', A(1,'SCALEWIDTH'), A(1,'SCALEHEIGHT'), A(1,'SCALEMODE'))
try('zero', SetVideoSize, 1, 0, 10)
local h = OpenVideo(Nil, 'vp8.webm')
DebugPrint('webm', GetAttribute(C('VIDEO'), 0, C('ATTRCOUNT')), A(h, 'DURATION'), A(h, 'NUMFRAMES'))
try('99', GetAttribute, C('VIDEO'), 1, 99)
)");
  auto p = files_.probe(files_.path("vp8.webm"), "-show_entries stream=avg_frame_rate:format=duration");
  const std::string& d = p["duration"];
  // Seconds to whole milliseconds without floating point, cut and not rounded: "2.040000" would
  // give 2000 + 40. It needs at least three decimals, because "2.5" would be read as 2005.
  const long ms = std::stol(d.substr(0, d.find('.'))) * 1000 + std::stol(d.substr(d.find('.') + 1, 3));
  const std::string& rate = p["avg_frame_rate"];
  // The rate is a fraction such as "25/1". Multiplying before the divisions keeps the precision,
  // and each division rounds down: 2040 ms at 25/1 would give 51 frames.
  const long frames = ms * std::stol(rate.substr(0, rate.find('/'))) / 1000 / std::stol(rate.substr(rate.find('/') + 1));
  // The count is 2 because video 1 is still open beside the one opened by handle.
  EXPECT_EQ(got, "160 120 50 2000 1 0\nDirectShow movie native 0 0 0 0\nkeep 320 240 0 160\nhalf 80 60 1\n"
                 "zero " + code(ERR_BADDIMENSIONS) + "\nwebm 2 " + std::to_string(ms) + " " + std::to_string(frames) +
                     "\n99 " + code(ERR_UNKNOWNATTR) + "\n");
}

TEST_F(VideoLibrary, FramesGrabbedIntoBrushesAreFfmpegsPictures)
{
  // GetVideoFrame counts pictures from 1 and ffmpeg_frame from 0, so 1 pairs with 0 and 5 with 4.
  // A last argument of 1 makes the position a time: 1000 ms at 25 pictures a second is index 25.
  // Brush 2 is saved before the next grab replaces it.
  printed("OpenVideo(1, 'h264.mp4')\n"
          "GetVideoFrame(2, 1, 1) SaveBrush(2, 'first.png', 0, 1)\n"
          "GetVideoFrame(2, 1000, 1, 1) SaveBrush(2, 'second.png', 0, 1)\n"
          "local b = GetVideoFrame(Nil, 5, 1) SaveBrush(b, 'fifth.png', 0, 1)\n");
  EXPECT_EQ(pil("first.png", "opaque"), ffmpeg_frame(0));
  EXPECT_EQ(pil("second.png", "opaque"), ffmpeg_frame(25));
  EXPECT_EQ(pil("fifth.png", "opaque"), ffmpeg_frame(4));
}

TEST_F(VideoLibrary, ALinkedVideoPlaysWithoutATemporaryCopy)
{
  const std::filesystem::path temporary = dir_ / "tmp";
  std::filesystem::create_directory(temporary);
  // Points temporary files at an empty directory of the test's own, so that anything left there
  // can only come from these runs.
  env_ += "TMPDIR=" + quote(temporary.string()) + " ";
  pm_test::spit(dir_ / "t.tl", std::string(kPrelude) +
                          "ends = 0\nInstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})\n"
                          "OpenVideo(1, 'clip.mp4')\nPlayVideo(1)\n"
                          "while ends == 0 do WaitEvent() end\n"
                          "DebugPrint('ended', ends, A(1, 'POSITION'))\n");
  ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
  // The link stores h264.mp4 under the name clip.mp4, which the script opens. The fixtures make no
  // file of that name, so the video has to come from the applet.
  ASSERT_EQ(run(quote(pm_test::binary_dir() + "/tools/pmapplet") +
                " --version 7.1 --encoding utf8 --link clip.mp4=h264.mp4 t.pmc -o linked.pma")
                .status,
            0);
  pm_test::RunResult r = play(device() + " -QUIET linked.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  // One end event, and the position after the end is the full duration of 2000 ms.
  EXPECT_EQ(debug_text(), "ended 1 2000\n");
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

// Every way a playing video goes ends the run cleanly (under the
// sanitizers: without a leak or a stray access).
TEST_F(VideoLibrary, PlayingVideosGoCleanly)
{
  // Covers a playing video replaced under its own id, one closed, and one playing and one paused
  // when the script ends. The width is that of the vp8 file now under id 1.
  EXPECT_EQ(printed("OpenVideo(1, 'h264.mp4')\nPlayVideo(1)\nOpenVideo(1, 'vp8.webm')\nPlayVideo(1)\n"
                    "OpenVideo(2, 'h264.mp4')\nPlayVideo(2, 10, 10)\nCloseVideo(2)\n"
                    "OpenVideo(3, 'h264.mp4')\nPlayVideo(3, 20, 20)\nPauseVideo(3)\n"
                    "DebugPrint(A(1, 'WIDTH'), A(1, 'PLAYING'))\n"),
            "160 1\n");
}

// Uses WindowTest because the player has to keep running while the test sends it a signal.
class VideoInterrupt : public pm_test::WindowTest {};

TEST_F(VideoInterrupt, CtrlCWhilePlaying)
{
  pm_test::VideoFixtures(dir_).make("h264.mp4");
  env_ = "SDL_AUDIODRIVER=dummy ";
  // wait_loop keeps the script alive after PlayVideo. The printed line tells the test that
  // playback has been started, so the interrupt cannot come before it.
  start_player(prelude() + "OpenVideo(1, 'h264.mp4')\nPlayVideo(1)\nDebugPrint('playing')\n" + wait_loop(), "",
               pm_test::player_path());
  ASSERT_TRUE(wait_for("^playing$")) << debug_text();
  EXPECT_EQ(interrupt_player(), 0);
}

// ---- Sound on SDL's disk driver ---------------------------------------------------------

class VideoSound : public VideoLibrary {
 protected:
  // Plays the video to its end after the volume lines; the frames played.
  std::vector<int16_t> play_with(const std::string& volume)
  {
    const std::string out = (dir_ / "out.raw").string();
    // Without this, a run that wrote no sound would be measured by the file of the run before.
    std::filesystem::remove(out);
    const std::string saved = env_;
    env_ += "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quote(out) + " ";
    // The volume lines go between opening and playing: they need video 1 to exist and should hold
    // from the first sample.
    printed("ends = 0\nInstallEventHandler({OnVideoEnd = function(m) ends = ends + 1 end})\n"
            "OpenVideo(1, 'h264.mp4')\n" + volume + "PlayVideo(1)\nwhile ends == 0 do WaitEvent() end\n");
    // Restored so that the disk settings do not pile up over several calls.
    env_ = saved;
    return pcm(pm_test::slurp(out));
  }
  static std::vector<int16_t> pcm(const std::string& raw)
  {
    // Samples are taken in the host's byte order, and an odd last byte is dropped. The check for
    // empty keeps memcpy from being given a null pointer.
    std::vector<int16_t> samples(raw.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
  }
  static int peak(const std::vector<int16_t>& samples)
  {
    int p = 0;
    // Widened to int first, since the absolute value of -32768 does not fit in 16 bits.
    for (int16_t s : samples) p = std::max(p, std::abs(int(s)));
    return p;
  }
};

TEST_F(VideoSound, VolumesAreClampedAndTakenAsPercentages)
{
  const std::vector<int16_t> want = pcm(files_.decoded_sound(files_.path("h264.mp4")));
  ASSERT_GT(peak(want), 1000);
  // 100 is clamped to 64, the whole sound.
  const std::vector<int16_t> loud = play_with("SetVideoVolume(1, 100)\n");
  // Silence before or after the sound is allowed, but every decoded sample must appear in one
  // unbroken run, so a gap or a single scaled sample fails.
  EXPECT_NE(std::search(loud.begin(), loud.end(), want.begin(), want.end()), loud.end())
      << "the sound is not one exact run";
  // "50%" is 32.
  EXPECT_NEAR(double(peak(play_with("SetVideoVolume(1, '50%')\n"))) / peak(want), 0.450, 0.002);
}

}  // namespace
