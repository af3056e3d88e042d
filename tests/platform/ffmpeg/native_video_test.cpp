// The native video driver on files the ffmpeg program makes: what an open
// reports against ffprobe, every picture against what ffmpeg decodes, frame
// grabs, pacing on a fake clock, and the sound on SDL's disk driver.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/error/error.h"
#include "platform/audio_output.h"
#include "platform/ffmpeg/file_window.h"
#include "platform/loop.h"
#include "platform/native_video.h"
#include "support/applet_run.h"
#include "support/video_fixtures.h"

namespace {

using pm_test::quote;
using namespace std::chrono_literals;

// Keeps every picture posted (as BGRA bytes, the display's format 10) and
// the end.
struct Recorder {
  // Guards frames, widths and the two counters, which the callbacks change while a test waits.
  // lend works on buffer without it, so the driver has to post or withdraw one picture before it
  // borrows room for the next.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> frames;
  std::vector<int> widths;
  std::vector<uint8_t> buffer;
  int ends = 0, withdraws = 0;

  // Lends memory without gaps between rows: 161 pixels take 644 bytes, so a picture can be
  // compared with ffmpeg's raw output as one string. The pointer holds until the next call, which
  // may move the buffer.
  static int lend(void* user, NativeVideoFrame* f)
  {
    auto* r = static_cast<Recorder*>(user);
    r->buffer.assign(static_cast<size_t>(f->width) * static_cast<size_t>(f->height) * 4, 0);
    f->pixels = r->buffer.data();
    f->format = 10;
    f->bytes_per_row = f->width * 4;
    return 1;
  }
  static void post(void* user, NativeVideoFrame* f)
  {
    auto* r = static_cast<Recorder*>(user);
    std::lock_guard<std::mutex> hold(r->lock);
    // A copy, because the next lend overwrites the buffer.
    r->frames.emplace_back(r->buffer.begin(), r->buffer.end());
    r->widths.push_back(f->width);
    r->changed.notify_all();
  }
  static void withdraw(void* user)
  {
    auto* r = static_cast<Recorder*>(user);
    std::lock_guard<std::mutex> hold(r->lock);
    r->withdraws++;
  }
  static void end(void* user)
  {
    auto* r = static_cast<Recorder*>(user);
    std::lock_guard<std::mutex> hold(r->lock);
    r->ends++;
    r->changed.notify_all();
  }
  // Hands out this object's address, so the recorder has to outlive the video. The tests declare
  // it ahead of their VideoPtr, which is then destroyed first.
  NativeVideoSink sink() { return {this, lend, post, nullptr, withdraw, end}; }

  // Waits (up to a generous limit) until done() holds, under the lock.
  bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit = 30s)
  {
    // done runs with the lock held and may read the members directly, but must not call count(),
    // which would lock the same mutex again.
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, limit, done);
  }
  size_t count()
  {
    std::lock_guard<std::mutex> hold(lock);
    return frames.size();
  }
};

struct VideoFree {
  void operator()(NativeVideo* v) const { native_video_free(v); }
};
using VideoPtr = std::unique_ptr<NativeVideo, VideoFree>;

// A clock the test moves by hand.
struct FakeClock {
  // Atomic, since the driver can read the time from a thread of its own while the test moves it
  // on. The unit is the microsecond: adding 40000 moves the position by 40 ms.
  std::atomic<int64_t> now{0};
  static int64_t read(void* user) { return static_cast<FakeClock*>(user)->now.load(); }
};

// Without a read function there is no time to wait for or to be late by, so play_all gets every
// picture as fast as it is decoded.
const NativeVideoClock kFreeRunning{nullptr, nullptr};

// Keeps the fixtures, the path last opened and the two file windows of the video under test. The
// driver calls back into this object when it needs its second window.
class NativeVideoTest : public pm_test::FolderTest {
 protected:
  NativeVideoTest() : FolderTest("pm_video"), files_(dir_) {}

  void SetUp() override
  {
    FolderTest::SetUp();
    // Built anew after the base class has set up, so that the fixtures go by dir_ as it is now and
    // not as it was in the constructor.
    files_ = pm_test::VideoFixtures(dir_);
  }

  // Opens a fixture over a file window; the grab gets a window of its own.
  ErrorCode open(const std::string& name, VideoPtr* out, NativeVideoInfo* info, Recorder* recorder = nullptr,
                 int threads = 0)
  {
    path_ = files_.make(name);
    window_ = std::make_unique<pm_test::FileWindow>(path_);
    // The source names open_second and this fixture, through which the driver gets further access
    // to the file with a read position of its own; playback and grabs do not disturb each other's
    // place.
    NativeVideoSource source{window_->io(), this, open_second, threads};
    NativeVideoSink sink = recorder ? recorder->sink() : NativeVideoSink{};
    NativeVideo* v = nullptr;
    ErrorCode code = native_video_open(name.c_str(), &source, &sink, &v, info);
    // Also on failure, so that a test can check that no video came back. Whatever the pointer held
    // before is freed here.
    out->reset(v);
    return code;
  }
  static ErrorCode open_second(void* user, NativeSoundIo* io)
  {
    // Depends on path_, which open() sets before it calls the driver.
    auto* t = static_cast<NativeVideoTest*>(user);
    t->second_ = std::make_unique<pm_test::FileWindow>(t->path_);
    *io = t->second_->io();
    return ERR_NONE;
  }

  // Every picture at width x height, free running.
  std::vector<std::string> play_all(const std::string& name, int width, int height, int smooth)
  {
    Recorder r;
    VideoPtr v;
    NativeVideoInfo info{};
    EXPECT_EQ(open(name, &v, &info, &r), ERR_NONE);
    if (!v) return {};
    // Set before the start, so that no picture is paced by the real clock.
    native_video_set_clock(v.get(), &kFreeRunning);
    // A width or height of 0 stands for the video's own size.
    EXPECT_EQ(native_video_start(v.get(), 0, 0, width ? width : info.width, height ? height : info.height, smooth, 64),
              ERR_NONE);
    EXPECT_TRUE(r.wait_for([&] { return r.ends > 0; })) << name;
    // At the end the position is the full duration, not the time at which the last picture began.
    EXPECT_EQ(native_video_position(v.get()), info.duration_ms) << name;
    // Freed before the recorder is read without its lock. The count after it also shows that
    // freeing reports no second end.
    v.reset();
    EXPECT_EQ(r.ends, 1) << name;
    return r.frames;
  }

  static std::vector<std::string> split(const std::string& raw, size_t frame_bytes)
  {
    std::vector<std::string> out;
    // A remainder shorter than a picture is left out, and a size of 0 gives an empty list instead
    // of a loop that never advances.
    for (size_t at = 0; frame_bytes && at + frame_bytes <= raw.size(); at += frame_bytes)
      out.push_back(raw.substr(at, frame_bytes));
    return out;
  }

  pm_test::VideoFixtures files_;
  std::string path_;
  std::unique_ptr<pm_test::FileWindow> window_, second_;
};

// A name of letters, digits and '_' for the test's name and its listing.
std::string test_name(const std::string& file, int width = 0, int smooth = 1)
{
  // GoogleTest takes no dots in the name of a parameterised test. "h264.mp4" at width 320 with
  // smooth 0 becomes "h264_mp4_scaled_nearest"; without a width the scaling is left out.
  std::string name = file;
  std::replace(name.begin(), name.end(), '.', '_');
  if (width) name += std::string("_scaled_") + (smooth ? "smooth" : "nearest");
  return name;
}
// One test a file, so that ctest runs them side by side.
class NativeVideoOpen : public NativeVideoTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NativeVideoOpen, ReportsWhatFfprobeReads)
{
  const std::string name = GetParam();
  VideoPtr v;
  NativeVideoInfo info{};
  ASSERT_EQ(open(name, &v, &info), ERR_NONE);
  // probe gives the values as text by key, hence the conversions below.
  auto p = files_.probe(path_, "-show_entries stream=width,height,nb_frames,avg_frame_rate:format=duration");
  EXPECT_EQ(info.width, std::stoi(p["width"]));
  EXPECT_EQ(info.height, std::stoi(p["height"]));
  // "2.000000" seconds: the milliseconds are its first three decimals.
  const std::string& d = p["duration"];
  // The digits are cut, not rounded: "1.234567" would give 1 * 1000 + 234 = 1234.
  const int64_t ms = std::stoll(d.substr(0, d.find('.'))) * 1000 + std::stoll(d.substr(d.find('.') + 1, 3));
  EXPECT_EQ(info.duration_ms, ms);
  const std::string& rate = p["avg_frame_rate"];
  const int64_t num = std::stoll(rate.substr(0, rate.find('/'))), den = std::stoll(rate.substr(rate.find('/') + 1));
  // The time per frame is in units of 100 ns. A rate of "25/1" gives 10000000 * 1 / 25 = 400000,
  // which is 40 ms.
  EXPECT_EQ(info.time_per_frame, 10000000 * den / num);
  // Where ffprobe knows no frame count it is worked out from the duration: 2000 ms * 10000 /
  // 400000 = 50.
  const int64_t frames = p["nb_frames"] != "N/A" ? std::stoll(p["nb_frames"]) : ms * 10000 / info.time_per_frame;
  EXPECT_EQ(info.frame_count, frames);
  EXPECT_EQ(info.seekable, 1);
  // The FFV1 file is the one without sound, which is why the clock tests below use it.
  EXPECT_EQ(info.has_sound, name != "ffv1.mkv");
}

INSTANTIATE_TEST_SUITE_P(Files, NativeVideoOpen,
                         ::testing::Values("h264.mp4", "vp8.webm", "mjpeg.avi", "ffv1.mkv", "cut.mp4"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return test_name(i.param); });

TEST_F(NativeVideoTest, WhatIsNoVideoSaysSoByName)
{
  // The playlist's segment must stay unread: nested opens are refused.
  std::string segment = files_.make("segment.ts");
  files_.make("list.m3u8");
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // Set after both files are made, so that only the opens in the loop can raise an event.
  // IN_ACCESS catches reads too.
  ASSERT_GE(inotify_add_watch(watch, segment.c_str(), IN_OPEN | IN_ACCESS), 0);
  // The names cover sound without pictures, a still image, a damaged MP4, a playlist and noise;
  // all must end in the same error, with the file's name in quotes in the message.
  for (const char* name : {"tone.wav", "picture.png", "nomoov.mp4", "list.m3u8", "noise.bin"}) {
    VideoPtr v;
    NativeVideoInfo info{};
    ErrorCode code = open(name, &v, &info);
    EXPECT_EQ(code, ERR_LOADVIDEO) << name;
    EXPECT_EQ(v, nullptr) << name;
    EXPECT_NE(pm_test::error_message(code).find(std::string("\"") + name + "\""), std::string::npos)
        << name << ": " << pm_test::error_message(code);
  }
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the playlist's segment was opened";
  close(watch);
}

struct FreeRun {
  const char* file;
  int width, height, smooth;
  const char* reference;  // ffmpeg's options for the same pictures
};
// GoogleTest finds this by its signature. Without it the parameter would be printed as raw bytes,
// pointers included, which change from run to run.
void PrintTo(const FreeRun& c, std::ostream* out) { *out << test_name(c.file, c.width, c.smooth); }

class NativeVideoFreeRun : public NativeVideoTest, public ::testing::WithParamInterface<FreeRun> {};

TEST_P(NativeVideoFreeRun, PicturesEqualFfmpegs)
{
  const FreeRun& c = GetParam();
  std::vector<std::string> ours = play_all(c.file, c.width, c.height, c.smooth);
  const bool odd = std::string(c.file) == "ffv1.mkv";
  // The FFV1 fixture has odd sides, 161 x 121, the others 160 x 120. A row or plane that is
  // rounded to even numbers would show up there.
  const int w = c.width ? c.width : odd ? 161 : 160, h = c.height ? c.height : odd ? 121 : 120;
  std::vector<std::string> want = split(files_.decoded(files_.path(c.file), c.reference), size_t(w) * h * 4);
  ASSERT_EQ(want.size(), 50u);
  ASSERT_EQ(ours.size(), want.size());
  // Compared with == inside EXPECT_TRUE, so that a difference prints the picture's number and not
  // its 76800 or more bytes.
  for (size_t i = 0; i < want.size(); i++) EXPECT_TRUE(ours[i] == want[i]) << "picture " << i;
}

// The last two rows tie smooth to a scaler: 1 has to equal ffmpeg's bicubic and 0 its nearest
// neighbour, bit for bit.
INSTANTIATE_TEST_SUITE_P(Files, NativeVideoFreeRun,
                         ::testing::Values(FreeRun{"h264.mp4", 0, 0, 1, "-pix_fmt bgra"},
                                           FreeRun{"vp8.webm", 0, 0, 1, "-pix_fmt bgra"},
                                           FreeRun{"mjpeg.avi", 0, 0, 1, "-pix_fmt bgra"},
                                           FreeRun{"ffv1.mkv", 0, 0, 1, "-pix_fmt bgra"},
                                           FreeRun{"h264.mp4", 320, 240, 1, "-sws_flags bicubic -s 320x240 -pix_fmt bgra"},
                                           FreeRun{"h264.mp4", 320, 240, 0, "-sws_flags neighbor -s 320x240 -pix_fmt bgra"}),
                         [](const ::testing::TestParamInfo<FreeRun>& i) {
                           return test_name(i.param.file, i.param.width, i.param.smooth);
                         });

TEST_F(NativeVideoTest, GrabsEqualTheFramesFfmpegSelects)
{
  VideoPtr v;
  NativeVideoInfo info{};
  ASSERT_EQ(open("h264.mp4", &v, &info), ERR_NONE);
  std::vector<std::string> want = split(files_.decoded(path_, "-pix_fmt bgr0"), 160 * 120 * 4);
  ASSERT_EQ(want.size(), 50u);
  // Returns the driver's code and leaves bytes alone on failure. It has a result, so the checks
  // inside are EXPECT and not ASSERT, which needs a void function.
  auto grab = [&](int64_t value, int mode, std::string* bytes) -> ErrorCode {
    const uint32_t* pixels = nullptr;
    int32_t w = 0, h = 0, modulo = 0;
    ErrorCode code = native_video_grab_frame(v.get(), value, mode, &pixels, &w, &h, &modulo);
    if (code) return code;
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    // The modulo counts pixels, not bytes: 160 for a row of 640 bytes.
    EXPECT_EQ(modulo, 160);
    // Words 0x00RRGGBB: bytes blue, green, red and 0; ffmpeg's bgr0 sets the last.
    bytes->assign(reinterpret_cast<const char*>(pixels), size_t(w) * h * 4);
    for (size_t i = 3; i < bytes->size(); i += 4) {
      EXPECT_EQ((*bytes)[i], 0) << "pixel " << i / 4;
      (*bytes)[i] = static_cast<char>(0xFF);
    }
    return ERR_NONE;
  };
  std::string got;
  // The order matters: it goes forward, back, a short way forward and to the last frame, so that a
  // grab cannot rely on reading on from the one before.
  for (int n : {0, 10, 5, 12, 49}) {
    ASSERT_EQ(grab(n, 0, &got), ERR_NONE) << n;
    EXPECT_TRUE(got == want[size_t(n)]) << "frame " << n;
  }
  // Frames count from 0, so 50 is the first that does not exist.
  EXPECT_EQ(grab(50, 0, &got), ERR_VIDEOFRAME);
  // Mode 1 takes milliseconds and gives the picture showing at that time. At 40 ms each, 1000 is
  // the start of picture 25 and 1010 still lies within it.
  for (int ms : {1000, 1010}) {
    ASSERT_EQ(grab(ms, 1, &got), ERR_NONE) << ms;
    EXPECT_TRUE(got == want[25]) << ms << " ms";
  }
  EXPECT_EQ(grab(4, 2, &got), ERR_WRONGUSAGE);
  // The refused calls before must not have harmed the open video.
  ASSERT_EQ(grab(4, 0, &got), ERR_NONE);
  EXPECT_TRUE(got == want[4]);

  // Half a file: every picture ffprobe counts, then the end.
  ASSERT_EQ(open("cut.mp4", &v, &info), ERR_NONE);
  const int count = std::stoi(files_.probe(path_, "-count_frames -show_entries stream=nb_read_frames")["nb_read_frames"]);
  // The bounds prove that the file really is cut and still holds enough pictures to be worth
  // comparing.
  ASSERT_GT(count, 5);
  ASSERT_LT(count, 50);
  want = split(files_.decoded(path_, "-pix_fmt bgr0"), 160 * 120 * 4);
  ASSERT_EQ(want.size(), size_t(count));
  for (int n = 0; n < count; n++) {
    ASSERT_EQ(grab(n, 0, &got), ERR_NONE) << n;
    EXPECT_TRUE(got == want[size_t(n)]) << "frame " << n;
  }
  EXPECT_EQ(grab(count, 0, &got), ERR_VIDEOFRAME);
}

TEST_F(NativeVideoTest, PicturesFollowTheClockAndLateOnesAreDropped)
{
  // FFV1 has no sound: the pictures follow the monotonic clock, here a fake.
  Recorder r;
  VideoPtr v;
  NativeVideoInfo info{};
  ASSERT_EQ(open("ffv1.mkv", &v, &info, &r), ERR_NONE);
  std::vector<std::string> want = split(files_.decoded(path_), 161 * 121 * 4);
  ASSERT_EQ(want.size(), 50u);
  FakeClock clock;
  // Starts away from 0, so that a position taken from the clock itself, and not from the time
  // since the start, would be wrong by five seconds.
  clock.now = 5000000;
  const NativeVideoClock seam{&clock, FakeClock::read};
  native_video_set_clock(v.get(), &seam);
  ASSERT_EQ(native_video_start(v.get(), 0, 0, 161, 121, 1, 64), ERR_NONE);
  auto shown = [&](size_t n) { return r.wait_for([&] { return r.frames.size() >= n; }); };
  // Finds which source picture was posted as number i. One that equals none of them gives 50,
  // which no check expects. It relies on the pictures differing from each other.
  auto which = [&](size_t i) {
    std::lock_guard<std::mutex> hold(r.lock);
    return std::find(want.begin(), want.end(), r.frames[i]) - want.begin();
  };
  ASSERT_TRUE(shown(1));
  EXPECT_EQ(which(0), 0);
  // One picture lasts 40000 microseconds.
  clock.now += 40000;
  ASSERT_TRUE(shown(2));
  EXPECT_EQ(which(1), 1);
  EXPECT_EQ(native_video_position(v.get()), 40);
  // A second on: picture 2 still goes out (none did for a second); those
  // after it are over a frame late and dropped, up to 25, late by one frame.
  clock.now += 1000000;
  // The clock now stands 1040 ms after the start. Picture 2 was due at 80, 25 at 1000 and 26 at
  // 1040, so three pictures go out and those from 3 to 24 are skipped.
  ASSERT_TRUE(shown(5));
  EXPECT_EQ(which(2), 2);
  EXPECT_EQ(which(3), 25);
  EXPECT_EQ(which(4), 26);
  native_video_pause(v.get());
  // Five seconds in a pause must neither move the position nor make the next picture late.
  clock.now += 5000000;
  EXPECT_EQ(native_video_position(v.get()), 1040);
  native_video_resume(v.get());
  clock.now += 40000;
  ASSERT_TRUE(shown(6));
  // 1080 ms of playing time make 1080 / 40 = 27, directly after the last one shown.
  EXPECT_EQ(which(5), 27);
  EXPECT_EQ(r.count(), 6u);
  // To the end: the last picture is never dropped.
  clock.now += 10000000;
  ASSERT_TRUE(r.wait_for([&] { return r.ends == 1; }));
  EXPECT_EQ(which(r.count() - 1), 49);
  // The clock has run far past the end; the position stops at the duration.
  EXPECT_EQ(native_video_position(v.get()), 2000);
}

TEST_F(NativeVideoTest, SeeksAreExactInEveryState)
{
  Recorder r;
  VideoPtr v;
  NativeVideoInfo info{};
  // Without sound the fake clock holds the pictures still.
  ASSERT_EQ(open("ffv1.mkv", &v, &info, &r), ERR_NONE);
  std::vector<std::string> want = split(files_.decoded(path_), 161 * 121 * 4);
  FakeClock clock;
  const NativeVideoClock seam{&clock, FakeClock::read};
  native_video_set_clock(v.get(), &seam);
  // The index of the picture posted last, or -1 while there is none.
  auto last = [&] {
    std::lock_guard<std::mutex> hold(r.lock);
    return r.frames.empty() ? -1 : std::find(want.begin(), want.end(), r.frames.back()) - want.begin();
  };
  // Stopped: nothing shows, the start plays from there.
  native_video_seek(v.get(), 1210);
  EXPECT_EQ(r.count(), 0u);
  EXPECT_EQ(native_video_position(v.get()), 1210);
  ASSERT_EQ(native_video_start(v.get(), 0, 0, 161, 121, 1, 0), ERR_NONE);
  ASSERT_TRUE(r.wait_for([&] { return r.frames.size() == 1; }));
  // 1210 / 40 = 30.25, so picture 30 is the one showing at that time.
  EXPECT_EQ(last(), 30);
  // Paused: the picture at once.
  native_video_pause(v.get());
  native_video_seek(v.get(), 1000);
  // Counted without waiting: in a pause the seek has to post its picture before it returns.
  EXPECT_EQ(r.count(), 2u);
  EXPECT_EQ(last(), 25);
  EXPECT_EQ(native_video_position(v.get()), 1000);
  native_video_seek(v.get(), 399);
  // 399 / 40 = 9.975. The picture showing then is still 9; rounding to the nearest would give 10.
  EXPECT_EQ(last(), 9);
  native_video_stop(v.get());
  // Stopping drops the place sought, so this start begins at 0. Its picture is the fourth, after
  // the first start and the two seeks in the pause.
  ASSERT_EQ(native_video_start(v.get(), 0, 0, 161, 121, 1, 0), ERR_NONE);
  ASSERT_TRUE(r.wait_for([&] { return r.frames.size() == 4; }));
  EXPECT_EQ(last(), 0);
}

// ---- Sound on SDL's disk driver, at real speed ------------------------------------------

class NativeVideoSound : public NativeVideoTest {
 protected:
  void SetUp() override
  {
    NativeVideoTest::SetUp();
    // SDL reads these variables when its audio starts, so they have to be set before
    // platform_init.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "out.raw").c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_EQ(platform_init(), ERR_NONE);
  }
  void TearDown() override
  {
    // The device goes first, while the platform it belongs to is still up. The dummy driver is
    // then put back for whatever runs later in the same process.
    sound_device_close();
    platform_shutdown();
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    NativeVideoTest::TearDown();
  }

  // Plays the video to its end at volume; during with the position in ms.
  std::vector<int16_t> play(const std::string& name, int volume, const std::function<void(NativeVideo*)>& during = {})
  {
    Recorder r;
    VideoPtr v;
    NativeVideoInfo info{};
    EXPECT_EQ(open(name, &v, &info, &r), ERR_NONE);
    if (!v) return {};
    EXPECT_EQ(native_video_start(v.get(), 0, 0, 160, 120, 1, volume), ERR_NONE);
    // Runs on the test's own thread while the video plays, so it may sleep without holding the
    // video up.
    if (during) during(v.get());
    EXPECT_TRUE(r.wait_for([&] { return r.ends == 1; }));
    v.reset();
    sound_device_close();  // the file holds everything played
    std::string raw = pm_test::slurp(dir_ / "out.raw");
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    return pcm;
  }
  std::vector<int16_t> reference(const std::string& name)
  {
    std::string raw = files_.decoded_sound(files_.make(name));
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    return pcm;
  }
  // The stereo frames that are not silent.
  static std::vector<int16_t> sounding(const std::vector<int16_t>& pcm)
  {
    std::vector<int16_t> out;
    // A frame goes only if both channels are 0. This also takes out such frames from within the
    // sound, so both sides of a comparison have to pass through here.
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
      if (pcm[i] || pcm[i + 1]) out.insert(out.end(), {pcm[i], pcm[i + 1]});
    return out;
  }
  static bool holds_run(const std::vector<int16_t>& haystack, const std::vector<int16_t>& run)
  {
    // std::search finds an empty run anywhere, so a reference without samples would match
    // everything; it counts as not found.
    return !run.empty() && std::search(haystack.begin(), haystack.end(), run.begin(), run.end()) != haystack.end();
  }
  static int peak(const std::vector<int16_t>& pcm)
  {
    int p = 0;
    // Widened first, because the absolute value of -32768 does not fit into 16 bits.
    for (int16_t s : pcm) p = std::max(p, std::abs(int(s)));
    return p;
  }
};

TEST_F(NativeVideoSound, TheSoundPlaysWholeAndInStep)
{
  std::vector<int16_t> want = reference("h264.mp4");
  // More than 96000 values, or 48000 stereo frames, so that the match below is not won by a scrap
  // of sound.
  ASSERT_GT(want.size(), 2u * 48000);
  // At volume 64 the samples have to arrive unchanged and without a gap; silence before and after
  // them is allowed.
  EXPECT_TRUE(holds_run(play("h264.mp4", 64), want)) << "the sound is not one exact run";
}

TEST_F(NativeVideoSound, APauseLosesAndRepeatsNothing)
{
  std::vector<int16_t> want = reference("h264.mp4");
  // Pauses once 700 ms have played, in the middle of the sound, and holds for half a second.
  std::vector<int16_t> heard = play("h264.mp4", 64, [](NativeVideo* v) {
    while (native_video_position(v) < 700) std::this_thread::sleep_for(5ms);
    native_video_pause(v);
    std::this_thread::sleep_for(500ms);
    native_video_resume(v);
  });
  // The pause may leave silence in the recording, and its length depends on timing. With the
  // silent frames taken out of both, a lost or repeated piece still shows.
  const std::vector<int16_t> got = sounding(heard), wanted = sounding(want);
  // Only for the message: the index of the first sample that differs, or the shorter length if one
  // is the start of the other.
  const size_t same = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end()).first - got.begin();
  EXPECT_TRUE(got == wanted) << "heard " << got.size() << " samples, ffmpeg " << wanted.size() << ", equal up to "
                             << same;
}

TEST_F(NativeVideoSound, TheVolumeScalesTheSound)
{
  const int full = peak(reference("h264.mp4"));
  ASSERT_GT(full, 1000);
  // Volume 32 is half of 64 but not half the amplitude: a peak of 10000 has to come out between
  // 4480 and 4520.
  EXPECT_NEAR(double(peak(play("h264.mp4", 32))) / full, 0.450, 0.002);
}

}  // namespace
