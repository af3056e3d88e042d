// The native video driver converts into every pixel format a display may
// have: a picture of one colour read back through the pixel engine's own
// reader is that colour, give or take what the format's bits drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pixel/kernels/pixel_format.h"
#include "platform/native_video.h"
#include "platform/ffmpeg/file_window.h"
#include "support/applet_run.h"
#include "support/video_fixtures.h"

namespace {

// Lends buffers of one format and keeps the first picture.
struct FirstPicture {
  int format = 10;
  std::vector<uint8_t> buffer, first;
  int bytes_per_row = 0;
  std::mutex lock;
  std::condition_variable changed;
  bool ended = false;

  static int lend(void* user, NativeVideoFrame* f)
  {
    auto* p = static_cast<FirstPicture*>(user);
    p->bytes_per_row = f->width * pixel_format_bytes(p->format);
    p->buffer.assign(size_t(p->bytes_per_row) * f->height, 0);
    f->pixels = p->buffer.data();
    f->format = p->format;
    f->bytes_per_row = p->bytes_per_row;
    return 1;
  }
  static void post(void* user, NativeVideoFrame*)
  {
    auto* p = static_cast<FirstPicture*>(user);
    if (p->first.empty()) p->first = p->buffer;
  }
  static void end(void* user)
  {
    auto* p = static_cast<FirstPicture*>(user);
    std::lock_guard<std::mutex> hold(p->lock);
    p->ended = true;
    p->changed.notify_all();
  }
};

class NativePixelFormats : public pm_test::FolderTest {
 protected:
  NativePixelFormats() : FolderTest("pm_video_formats"), files_(dir_) {}
  void SetUp() override
  {
    FolderTest::SetUp();
    files_ = pm_test::VideoFixtures(dir_);
  }
  pm_test::VideoFixtures files_;
};

TEST_F(NativePixelFormats, EveryDisplayFormatHoldsTheColour)
{
  const std::string file = files_.make("flat.mkv");  // 33 x 17 of 0x3080C0
  for (int format = 0; format <= 13; format++) {
    pm_test::FileWindow window(file);
    FirstPicture picture;
    picture.format = format;
    const NativeVideoSource source{window.io(), nullptr, nullptr, 1};
    const NativeVideoSink sink{&picture, FirstPicture::lend, FirstPicture::post, nullptr, nullptr, FirstPicture::end};
    NativeVideo* v = nullptr;
    NativeVideoInfo info{};
    ASSERT_EQ(native_video_open("flat.mkv", &source, &sink, &v, &info), ERR_NONE);
    const NativeVideoClock free_running{nullptr, nullptr};
    native_video_set_clock(v, &free_running);
    ASSERT_EQ(native_video_start(v, 0, 0, 33, 17, 1, 64), ERR_NONE);
    {
      std::unique_lock<std::mutex> hold(picture.lock);
      ASSERT_TRUE(picture.changed.wait_for(hold, std::chrono::seconds(30), [&] { return picture.ended; }));
    }
    native_video_free(v);
    ASSERT_FALSE(picture.first.empty()) << format;
    // 5 and 6 bits of a channel lose up to 7 of 8 bits' values, and the
    // converter dithers them by a step more.
    const int bpp = pixel_format_bytes(format);
    const int tolerance = bpp == 2 ? 16 : 2;
    int worst = 0;
    for (int y = 0; y < 17; y++) {
      for (int x = 0; x < 33; x++) {
        const uint8_t* p = picture.first.data() + size_t(y) * picture.bytes_per_row + size_t(x) * bpp;
        uint8_t r, g, b;
        if (format == PIXFMT_RGB24) r = p[0], g = p[1], b = p[2];
        else if (format == PIXFMT_BGR24) b = p[0], g = p[1], r = p[2];
        else pixel_read_rgb(p, format, &r, &g, &b);
        worst = std::max({worst, std::abs(r - 0x30), std::abs(g - 0x80), std::abs(b - 0xC0)});
      }
    }
    EXPECT_LE(worst, tolerance) << "format " << format;
  }
}

}  // namespace
