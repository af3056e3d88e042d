// The video engine over a fake decoder table: the pacing arithmetic (delays,
// the sound clock, skipping, seek targets), its pixels in display formats, picture times from the decoder
// clock on a frozen fake clock, slow decodes dropping pictures, a pause that
// no picture answers, grabs that decode forward or rewind, a grab of a wide
// stride, and storms of play, stop, pause, seek and resume.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "media/video/engine/engine_pictures.h"
#include "media/video/engine/engine_record.h"
#include "media/video/engine/engine_timing.h"
#include "media/video/engine/video_engine.h"
#include "media/video/video_driver.h"
#include "media/video/video_engine.h"
#include "pixel/kernels/pixel_format.h"
#include "platform/worker.h"

namespace {

// ---- The arithmetic ---------------------------------------------------------------------------

TEST(EngineTiming, DelaysFollowPictureTimesAndKeepTheLastOverJumps)
{
  DelayState s;
  std::vector<double> delays;
  for (double t : {0.0, 0.04, 0.08, 20.0, 19.0}) delays.push_back(picture_delay(&s, t, false, 0, 0));
  // The first has no delay before it; a jump of 10 s or a step back keeps 40 ms.
  ASSERT_EQ(delays.size(), 5u);
  EXPECT_DOUBLE_EQ(delays[0], 0);
  for (size_t i = 1; i < delays.size(); i++) EXPECT_NEAR(delays[i], 0.04, 1e-9) << i;
}

TEST(EngineTiming, WithSoundLatePicturesShowAtOnceAndEarlyOnesWaitTwice)
{
  struct Case {
    double video, audio, delay;
  } cases[] = {
      {1.00, 1.10, 0},      // behind the sound by more than a delay
      {1.10, 1.00, 0.08},   // ahead of it
      {1.00, 1.02, 0.04},   // within a delay
      {1.00, 20.0, 0.04},   // 10 s apart or more: the clocks are not compared
  };
  for (const Case& c : cases) {
    DelayState s{1.0, 0.04};
    EXPECT_NEAR(picture_delay(&s, 1.04, true, c.video, c.audio), c.delay, 1e-9) << c.video << " " << c.audio;
  }
}

TEST(EngineTiming, TheSoundClockLeavesOutWhatTheOutputHoldsUnplayed)
{
  // 1000 Hz mono: 2 bytes a frame. Decoded up to 3 s, 200 bytes not handed
  // over (0.1 s); of what was handed over 250 frames are not played yet.
  EXPECT_NEAR(sound_clock(3.0, 1000, 800, 1000, 1, 2000, 1750), 3.0 - 0.1 - 0.25, 1e-9);
  EXPECT_NEAR(sound_clock(3.0, 1000, 1000, 1000, 1, 2000, 2000), 3.0, 1e-9);
  // Stereo: 4 bytes a frame.
  EXPECT_NEAR(sound_clock(3.0, 4000, 0, 1000, 2, 0, 0), 2.0, 1e-9);
}

TEST(EngineTiming, TheSkipperDropsByItsRatio)
{
  auto kept = [](double ratio) {
    double counter = 0;
    int n = 0;
    for (int i = 0; i < 300; i++) n += !skip_picture(ratio, &counter);
    return n;
  };
  EXPECT_EQ(kept(1.0), 300);
  EXPECT_EQ(kept(0.95), 300);
  EXPECT_EQ(kept(1.5), 200);
  EXPECT_EQ(kept(3.0), 100);
}

TEST(EngineTiming, SeekTargets)
{
  EXPECT_EQ(seek_target(1500, false, false, -1, 0, -1, 0, 0), 1500u);
  // By bytes after the end: from the file's size at its duration.
  EXPECT_EQ(seek_target(9000, true, true, 100000, 10000, 5000, 3.0, 1000), 99000u);
  // Otherwise from the shown picture's byte at the clock.
  EXPECT_EQ(seek_target(4000, true, false, 100000, 10000, 5000, 3.0, 1000), 6000u);
  EXPECT_EQ(seek_target(0, true, false, 100000, 10000, 5000, 30.0, 1000), 0u);
  // Nothing shown yet: the byte position -1 taken as unsigned, clamped.
  EXPECT_EQ(seek_target(5000, true, false, -1, 0, -1, 0, 1000), 0xFFFFFFFFu);
  EXPECT_EQ(seek_target(1000, true, true, -1, 10000, 0, 0.5, 2000), 1000u);
}

TEST(EnginePixels, IntoEveryDisplayFormat)
{
  // Engine pixels are the bytes A, R, G, B; two a row, one past the width.
  const uint8_t bytes[] = {0x7F, 0x12, 0x56, 0x9A, 0x00, 0xFF, 0x80, 0x01, 0xEE, 0xEE, 0xEE, 0xEE};
  uint32_t src[3];
  std::memcpy(src, bytes, sizeof src);
  for (int format = 0; format <= 13; format++) {
    SCOPED_TRACE(format);
    const int bpp = pixel_format_bytes(format);
    std::vector<uint8_t> dst(size_t(bpp) * 3, 0xAB);
    engine_pixels_convert(src, dst.data(), 2, 1, 3, 3, format);
    EXPECT_EQ(dst[2 * bpp], 0xAB) << "past the row";
    const uint32_t want[2] = {0x12569A, 0xFF8001};
    for (int i = 0; i < 2; i++) {
      const uint8_t* p = dst.data() + i * bpp;
      if (format == PIXFMT_RGB24 || format == PIXFMT_BGR24) {
        const uint32_t got = format == PIXFMT_RGB24 ? uint32_t(p[0]) << 16 | p[1] << 8 | p[2]
                                                    : uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
        EXPECT_EQ(got, want[i]);
        continue;
      }
      uint8_t r = 0, g = 0, b = 0;
      pixel_read_rgb(p, format, &r, &g, &b);
      const uint32_t keep = bpp == 2 ? 0xF8 : 0xFF, keep_green = format >= 4 && format <= 7 ? 0xFC : keep;
      EXPECT_EQ(r, (want[i] >> 16) & keep);
      EXPECT_EQ(g, (want[i] >> 8) & keep_green);
      EXPECT_EQ(b, want[i] & keep);
    }
    if (format == PIXFMT_ARGB32) {
      uint32_t w;
      std::memcpy(&w, dst.data(), 4);
      EXPECT_EQ(w, 0x7F12569Au) << "alpha kept";
    }
    if (format == PIXFMT_RGBA32 || format == PIXFMT_ABGR32) {
      uint32_t w;
      std::memcpy(&w, dst.data(), 4);
      EXPECT_EQ(format == PIXFMT_RGBA32 ? w & 0xFF : w >> 24, 0u) << "alpha 0";
    }
  }
}

// ---- A fake decoder ---------------------------------------------------------------------------

struct Fake {
  int width = 16, height = 4, frames = 100, extra = 0;
  double frame_duration = 0;
  bool times = true;  // dts = frame / fps
  double fps = 25;
  int decode_ms = 0;
  std::atomic<bool> starve{false};  // no packet this time, forever
  std::atomic<bool> hang{false};    // NextPacket blocks while set
  std::atomic<int> next{0};
  std::atomic<int> decoded{0}, seeks{0};
};
Fake* g_fake = nullptr;

void* fake_open(const char*, VideoFormat* f)
{
  f->width = g_fake->width;
  f->height = g_fake->height;
  f->duration_ms = g_fake->frames * 40;
  f->argb_output = 1;
  f->flags = VIDEOFORMAT_SEEKABLE;
  f->frame_duration = g_fake->frame_duration;
  return g_fake;
}
void fake_close(void*) {}
int fake_next(void* h, VideoPacket* p)
{
  auto* f = static_cast<Fake*>(h);
  while (f->hang.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (f->starve.load()) return -2;
  const int i = f->next.load();
  if (i >= f->frames) return -1;
  f->next.store(i + 1);
  *p = VideoPacket{new int(i), 0, 100, {}, -1};
  return 0;
}
void fake_free(void* packet) { delete static_cast<int*>(packet); }
int fake_decode(void* h, void* packet, VideoFrameInfo* info)
{
  auto* f = static_cast<Fake*>(h);
  const int i = *static_cast<int*>(packet);
  if (f->decode_ms) std::this_thread::sleep_for(std::chrono::milliseconds(f->decode_ms));
  const int stride = f->width + f->extra;
  auto* out = reinterpret_cast<uint32_t*>(info->planes[0]);
  for (int y = 0; y < f->height; y++)
    for (int x = 0; x < stride; x++)
      out[y * stride + x] = x < f->width ? __builtin_bswap32(uint32_t(i) << 16 | uint32_t(y) << 8 | uint32_t(x)) : 0xDEADBEEF;
  info->strides[0] = stride * 4;
  info->dts = f->times ? i / f->fps : -1;
  info->pts = -1;
  f->decoded.fetch_add(1);
  return 0;
}
void fake_audio(void*, void*, AudioFrameInfo* info) { info->consumed = 1; }
int fake_seek(void* h, uint32_t ms, int)
{
  auto* f = static_cast<Fake*>(h);
  f->seeks.fetch_add(1);
  f->next.store(std::min<int>(int(ms / 40), f->frames - 1));
  return 0;
}
void fake_flush(void*) {}
int32_t fake_count(void* h) { return static_cast<Fake*>(h)->frames; }
const char* fake_name(void*) { return "FAKE"; }
const VideoDecoderOps kFake = {fake_open, fake_close, fake_next, fake_free, fake_decode, fake_audio,
                               fake_seek, fake_flush, fake_flush, fake_count, fake_name};

std::atomic<double> g_now{100.0};
double fake_now() { return g_now.load(); }

class Engine : public ::testing::Test {
 protected:
  void SetUp() override { g_fake = &fake_; }
  void TearDown() override
  {
    fake_.hang.store(false);
    if (e_) ops()->free(e_);
    video_engine_set_wait_poll(nullptr);
    g_fake = nullptr;
  }
  static const VideoEngineOps* ops() { return video_engine_table(); }
  void open()
  {
    VideoOpenInfo info{};
    ASSERT_EQ(video_engine_open_with(&kFake, "fake", &e_, &info), ERR_NONE);
  }
  void start() { ASSERT_EQ(ops()->start(e_, nullptr, ObjectRef{}, nullptr, 0, 0, fake_.width, fake_.height, 64, 0, -1, nullptr), ERR_NONE); }
  // Waits for a condition the engine's threads bring about.
  template <typename F>
  bool eventually(F f, int ms = 5000)
  {
    for (int i = 0; i < ms; i++) {
      if (f()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return f();
  }
  std::vector<double> queued_times()
  {
    obtain_lock(e_->picture_lock);
    std::vector<double> t;
    for (int i = 0, at = e_->read_index; i < e_->queued; i++, at ^= 1) t.push_back(e_->slots[at].display_time);
    release_lock(e_->picture_lock);
    return t;
  }
  Fake fake_;
  VideoEngine* e_ = nullptr;
};

TEST_F(Engine, PicturesWithoutTimesAreAFrameDurationApart)
{
  fake_.times = false;
  fake_.frame_duration = 0.04;
  open();
  e_->now = fake_now;
  start();
  // The clock stands still: the first picture is shown, two wait.
  ASSERT_TRUE(eventually([&] { return e_->pictures_shown.load() == 1 && queued_times().size() == 2; }));
  std::vector<double> t = queued_times();
  EXPECT_NEAR(t[1] - t[0], 0.04, 1e-9);
  g_now.store(g_now.load() + 0.045);
  ASSERT_TRUE(eventually([&] { return e_->pictures_shown.load() == 2 && queued_times().size() == 2; }));
  t = queued_times();
  EXPECT_NEAR(t[1] - t[0], 0.04, 1e-9);
  ops()->stop(e_, nullptr, 0);
}

TEST_F(Engine, ThePositionStartsAtZero)
{
  fake_.starve.store(true);
  open();
  e_->now = fake_now;
  start();
  // No picture shown yet: not the platform clock's reading.
  EXPECT_EQ(ops()->position(e_), 0);
  g_now.store(g_now.load() + 0.25);
  EXPECT_EQ(ops()->position(e_), 250);
  ops()->stop(e_, nullptr, 0);
}

TEST_F(Engine, SlowDecodesDropPicturesButDrawOneASecond)
{
  fake_.decode_ms = 100;
  fake_.frames = 1000;
  open();
  start();
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));
  const int64_t shown = e_->pictures_shown.load();
  const int decoded = fake_.decoded.load();
  ops()->stop(e_, nullptr, 0);
  EXPECT_GE(shown, 2);
  EXPECT_LT(shown, decoded);
}

TEST_F(Engine, APauseThatNoPictureAnswersReturnsAndAQuitEndsAStuckOne)
{
  // "No packet this time", forever: the video server answers from its wait.
  fake_.starve.store(true);
  open();
  start();
  EXPECT_EQ(ops()->pause(e_), ERR_NONE);
  EXPECT_EQ(e_->paused.load(), 1);
  EXPECT_EQ(ops()->resume(e_), ERR_NONE);
  ops()->stop(e_, nullptr, 0);
  // A decoder that does not come back: the wait gives way to a quit.
  fake_.starve.store(false);
  fake_.hang.store(true);
  start();
  static std::atomic<int> polls{0};
  polls.store(0);
  video_engine_set_wait_poll([](VmState*) -> ErrorCode { return polls.fetch_add(1) >= 20 ? ERR_USERABORT : ERR_NONE; });
  EXPECT_EQ(ops()->pause(e_), ERR_USERABORT);
  EXPECT_GE(polls.load(), 20);
  fake_.hang.store(false);
  ops()->stop(e_, nullptr, 0);
}

TEST_F(Engine, AfterAPausedSeekPlayingGoesOnFromTheNewPosition)
{
  fake_.frames = 1000;
  open();
  start();
  ASSERT_TRUE(eventually([&] { return e_->pictures_shown.load() >= 2; }));
  ASSERT_EQ(ops()->pause(e_), ERR_NONE);
  ASSERT_EQ(ops()->seek(e_, 20000), ERR_NONE);
  EXPECT_EQ(ops()->position(e_), 20000);
  const int64_t shown = e_->pictures_shown.load();
  ASSERT_EQ(ops()->resume(e_), ERR_NONE);
  // Nothing read ahead before the seek is shown.
  ASSERT_TRUE(eventually([&] { return e_->pictures_shown.load() > shown; }));
  EXPECT_GE(e_->frozen_clock.load(), 20.0);
  ops()->stop(e_, nullptr, 0);
}

TEST_F(Engine, GrabsDecodeForwardAndRewindForAnEarlierFrame)
{
  fake_.extra = 64;
  open();
  const uint32_t* px = nullptr;
  int32_t w = 0, h = 0, modulo = 0;
  auto grab = [&](int index) {
    EXPECT_EQ(ops()->grab_frame(e_, index, 0, 15, 0, &px, &w, &h, &modulo), ERR_NONE);
    return px ? px[0] >> 16 : ~0u;
  };
  EXPECT_EQ(grab(9), 9u);
  const int seeks = fake_.seeks.load();
  EXPECT_EQ(grab(19), 19u);
  EXPECT_EQ(grab(29), 29u);
  EXPECT_EQ(fake_.seeks.load(), seeks);
  EXPECT_EQ(fake_.decoded.load(), 30);
  EXPECT_EQ(grab(4), 4u);
  EXPECT_GT(fake_.seeks.load(), seeks);
  // Rows of a stride 64 pixels wider come out whole, in native words.
  ASSERT_EQ(modulo, 16);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) ASSERT_EQ(px[y * modulo + x], 4u << 16 | uint32_t(y) << 8 | uint32_t(x)) << x << "," << y;
}

TEST_F(Engine, StormsOfPlayStopPauseSeekAndResume)
{
  // A pause waits until the pictures queued before it are shown: short ones.
  fake_.frames = 20000;
  fake_.fps = 250;
  open();
  for (int i = 0; i < 50; i++) {
    start();
    ops()->stop(e_, nullptr, 0);
  }
  start();
  for (int i = 0; i < 50; i++) {
    EXPECT_EQ(ops()->pause(e_), ERR_NONE);
    EXPECT_EQ(ops()->seek(e_, (i * 370) % 70000), ERR_NONE);
    EXPECT_EQ(ops()->resume(e_), ERR_NONE);
    // A seek while playing waits for the one before it: a few of those.
    if (i % 5 == 0) EXPECT_EQ(ops()->seek(e_, (i * 530) % 70000), ERR_NONE);
  }
  ops()->stop(e_, nullptr, 1);
}

}  // namespace
