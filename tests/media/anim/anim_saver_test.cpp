// Anim saver plug-ins through a fake of the plug-in host's SAVEANIM list:
// the lookup by format code, the flags BeginAnimStream gets, the frame
// records byte by byte in palette and true-colour mode, and the failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/anim/anim_savers.h"
#include "media/anim/anim_writer.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

// What one fake plug-in was asked.
struct Fake {
  std::vector<PluginSaverFormat> formats;
  int32_t disabled = 0, foreign = 0;
  bool take_stream = true, take_frames = true;
  int begun = 0, finished = 0;
  std::string file;
  uint32_t flags = 0;
  int32_t quality = 0, fps = 0;
  std::vector<AnimSaverFrame> frames;
  std::vector<std::vector<uint8_t>> pixels;  // the bytes each frame pointed at
  std::vector<std::vector<uint32_t>> palettes;
};

std::vector<Fake>* g_fakes = nullptr;

template <int I>
void* begin(const char* file, int32_t width, int32_t height, uint32_t flags, int32_t quality, int32_t fps)
{
  Fake& f = (*g_fakes)[I];
  f.begun++;
  f.file = file;
  f.flags = flags;
  f.quality = quality;
  f.fps = fps;
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  return f.take_stream ? &f : nullptr;
}

int32_t write_frame(void* stream, AnimSaverFrame* frame)
{
  auto* f = static_cast<Fake*>(stream);
  f->frames.push_back(*frame);
  const auto* p = static_cast<const uint8_t*>(frame->pixels);
  f->pixels.emplace_back(p, p + size_t(frame->bytes_per_row) * 2);
  f->palettes.emplace_back(frame->palette, frame->palette + frame->colours);
  return f->take_frames;
}

void finish(void* stream) { static_cast<Fake*>(stream)->finished++; }

template <int I>
AnimSaverPlugin plugin()
{
  Fake& f = (*g_fakes)[I];
  return AnimSaverPlugin{&f, f.disabled, f.foreign, f.formats.data(), begin<I>, write_frame, finish};
}

void walk(AnimSaverVisitor visit, void* context)
{
  const AnimSaverPlugin plugins[] = {plugin<0>(), plugin<1>()};
  for (const AnimSaverPlugin& p : plugins)
    if (visit(&p, context)) return;
}
const AnimSaverHost kHost = {walk};

class AnimSavers : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Plug-in 0 offers 7 (palette) and 8 (true colour and alpha); plug-in 1
    // offers 8 and 9 (true colour without alpha).
    fakes.assign(2, Fake{});
    fakes[0].formats = {{0, 7, "seven"}, {ANIMSAVER_TRUECOLOR | ANIMSAVER_HASALPHA, 8, "eight"}, {0, 0, nullptr}};
    fakes[1].formats = {{ANIMSAVER_TRUECOLOR, 8, "eight"}, {ANIMSAVER_TRUECOLOR, 9, "nine"}, {0, 0, nullptr}};
    g_fakes = &fakes;
    anim_set_saver_host(&kHost);
    // A 3 x 2 frame: red, green, blue over red, red, the colour key.
    bitmap = bitmap_new(3, 2, 0, nullptr);
    const uint32_t colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0xFF0000, 0x123456};
    for (int i = 0; i < 6; i++) bitmap_fill_rect(bitmap, i % 3, i / 3, 1, 1, 0xFF000000u | colours[i]);
    alpha = alpha_plane_new(3, 2, 1, nullptr, 0);
    alpha_fill_rect(alpha, 0, 0, 3, 2, 0x80);
  }
  void TearDown() override
  {
    anim_set_saver_host(nullptr);
    g_fakes = nullptr;
    bitmap_free(bitmap);
    plane_free(alpha);
  }
  ErrorCode open(int format, int usealpha = 0)
  {
    record = AnimStreamRecord{};
    AnimWriterOptions o;
    o.quality = 77;
    o.fps = 12;
    o.usealpha = usealpha;
    return anim_writer_open(&record, "movie.out", "movie.out", 3, 2, format, o);
  }
  std::vector<Fake> fakes;
  AnimStreamRecord record{};
  BitmapHandle* bitmap = nullptr;
  BitmapHandle* alpha = nullptr;
};

TEST_F(AnimSavers, PaletteFrames)
{
  ASSERT_EQ(open(7), ERR_NONE);
  EXPECT_EQ(fakes[0].flags, ANIMSTREAM_PALETTE);
  EXPECT_EQ(fakes[0].file, "movie.out");
  EXPECT_EQ(fakes[0].quality, 77);
  EXPECT_EQ(fakes[0].fps, 12);
  AnimFrameOptions o;
  o.delay = 40;
  o.transparency = 0x123456;
  ASSERT_EQ(anim_writer_frame(&record, bitmap, nullptr, nullptr, o), ERR_NONE);
  o.transparency = 0xFFFFFFFFu;
  ASSERT_EQ(anim_writer_frame(&record, bitmap, nullptr, nullptr, o), ERR_NONE);
  EXPECT_EQ(anim_writer_finish(&record), ERR_NONE);
  EXPECT_EQ(fakes[0].finished, 1);
  ASSERT_EQ(fakes[0].frames.size(), 2u);
  for (size_t k = 0; k < 2; k++) {
    const AnimSaverFrame& f = fakes[0].frames[k];
    EXPECT_EQ(f.bytes_per_row, 3);
    EXPECT_EQ(f.colours, 4);
    EXPECT_EQ(f.delay, 40);
    EXPECT_EQ(f.format, 7u);
    // The palette holds the frame's colours, each pixel's index one of them.
    EXPECT_EQ(fakes[0].palettes[k], (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x123456}));
    EXPECT_EQ(fakes[0].pixels[k], (std::vector<uint8_t>{0, 1, 2, 0, 0, 3}));
  }
  // Only with a transparent colour: its index.
  EXPECT_EQ(fakes[0].frames[0].flags, ANIMSAVER_TRANSPARENT);
  EXPECT_EQ(fakes[0].frames[0].transparent, 3);
  EXPECT_EQ(fakes[0].frames[1].flags, 0u);
  EXPECT_EQ(fakes[0].frames[1].transparent, 0);
}

TEST_F(AnimSavers, TrueColourFramesWithAlpha)
{
  ASSERT_EQ(open(8, 1), ERR_NONE);
  EXPECT_EQ(fakes[0].begun, 1);  // the first plug-in that offers the code
  EXPECT_EQ(fakes[1].begun, 0);
  EXPECT_EQ(fakes[0].flags, ANIMSTREAM_ALPHA);
  ASSERT_EQ(anim_writer_frame(&record, bitmap, nullptr, alpha, AnimFrameOptions{}), ERR_NONE);
  ASSERT_EQ(anim_writer_frame(&record, bitmap, nullptr, nullptr, AnimFrameOptions{}), ERR_NONE);
  anim_writer_finish(&record);
  ASSERT_EQ(fakes[0].frames.size(), 2u);
  const AnimSaverFrame& f = fakes[0].frames[0];
  EXPECT_EQ(f.palette, nullptr);
  EXPECT_EQ(f.bytes_per_row, 12);
  EXPECT_EQ(f.colours, 0);
  EXPECT_EQ(f.flags, ANIMSAVER_ALPHA);
  EXPECT_EQ(fakes[0].frames[1].flags, 0u);  // no alpha plane
  uint32_t words[6];
  std::memcpy(words, fakes[0].pixels[0].data(), sizeof words);
  EXPECT_EQ(words[0], 0x80FF0000u);
  EXPECT_EQ(words[5], 0x80123456u);
  std::memcpy(words, fakes[0].pixels[1].data(), sizeof words);
  EXPECT_EQ(words[1], 0xFF00FF00u);
}

TEST_F(AnimSavers, LookupAndFailures)
{
  fakes[0].disabled = 1;
  ASSERT_EQ(open(8), ERR_NONE);  // the disabled plug-in is passed over
  EXPECT_EQ(fakes[1].begun, 1);
  EXPECT_EQ(fakes[1].flags, 0u);
  anim_writer_finish(&record);
  EXPECT_EQ(open(7), ERR_UNKNOWNANMOUT);
  EXPECT_EQ(open(5), ERR_UNKNOWNANMOUT);
  EXPECT_EQ(open(9, 1), ERR_SAVERALPHA);
  EXPECT_EQ(fakes[1].begun, 1);
  fakes[1].take_stream = false;
  EXPECT_EQ(open(9), ERR_SAVEANIM);
  fakes[1].take_stream = true;
  fakes[1].take_frames = false;
  ASSERT_EQ(open(9), ERR_NONE);
  EXPECT_EQ(anim_writer_frame(&record, bitmap, nullptr, nullptr, AnimFrameOptions{}), ERR_SAVEANIM);
  anim_writer_finish(&record);
  EXPECT_EQ(fakes[1].finished, 2);
  // A plug-in of the foreign code kind is never called: its stream fails.
  fakes[1].foreign = 1;
  const int begun = fakes[1].begun;
  EXPECT_EQ(open(9), ERR_SAVEANIM);
  EXPECT_EQ(fakes[1].begun, begun);
  anim_set_saver_host(nullptr);
  EXPECT_EQ(open(8), ERR_UNKNOWNANMOUT);
}

}  // namespace
