// Slides, cards, the spiral, swiss, quad rectangles, splits, up-and-down and
// the turn-downs frame by frame against tests/fx/model/moves.py, on the
// display path and in a real-time layer, with the edge cases that matter and
// the seek of the seeking effects to step k.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "fx/move_effects.h"
#include "fx/transition_helpers.h"
#include "fx_harness.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/formats/image_save.h"
#include "support/applet_run.h"

namespace {

using fx_test::Pictures;
using Frames = std::vector<std::vector<uint32_t>>;

TransitionEffect effect_of(int type)
{
  switch (type) {
    case 105: return {fx_spiral_step, nullptr};
    case 106: return {fx_swiss_step, nullptr};
    case 107: return {fx_quadrect_step, nullptr};
    case 108:
    case 109: return {fx_split_step, nullptr};
    case 110: return {fx_upndown_step, nullptr};
    case 128:
    case 129:
    case 130:
    case 131: return {fx_turndown_step, nullptr};
    default: return {type <= 104 ? fx_slide_step : fx_card_step, nullptr};
  }
}

constexpr int kTypes[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 128, 129, 130, 131};
// The effects that seek by themselves.
constexpr int kSeeking[] = {101, 102, 103, 104, 111, 112, 128, 129, 130, 131};

// A run on the display path, or in a real-time layer; the target (the
// layer) shows the old picture first.
Frames run_on(bool realtime, int type, int w, int h, int speed, int parameter, int* frame_count = nullptr)
{
  Pictures pics(w, h);
  fx_test::Prepared prep(w, h, false, false);
  BitmapHandle* target = fx_test::blank(w, h);
  bitmap_blit(pics.old, 0, 0, realtime ? prep.bitmap() : target, 0, 0, w, h);
  TransitionState t = realtime ? fx_test::state(pics, prep) : fx_test::display_state(pics, target);
  t.type = type;
  t.speed = speed;
  t.parameter = parameter;
  Frames frames;
  EXPECT_EQ(fx_test::run_effect(&t, effect_of(type), &frames), ERR_NONE);
  if (frame_count) *frame_count = t.frame_count;
  fx_test::release(&t);
  bitmap_free(target);
  return frames;
}
Frames display_run(int type, int w, int h, int speed, int parameter, int* frame_count = nullptr)
{
  return run_on(false, type, w, h, speed, parameter, frame_count);
}
Frames realtime_run(int type, int w, int h, int speed, int parameter) { return run_on(true, type, w, h, speed, parameter); }

void save(const std::vector<uint32_t>& rgb, int w, int h, const std::filesystem::path& file)
{
  std::vector<uint32_t> argb(rgb);
  for (uint32_t& p : argb) p |= 0xFF000000u;
  ASSERT_EQ(image_save_argb(IMGFMT_PNG, argb.data(), w, h, file.c_str(), -1, 0, ImageSaveOptions{}), ERR_NONE);
}

class MoveEffects : public pm_test::FolderTest {};

TEST_F(MoveEffects, FramesEqualTheModel)
{
  const int sizes[][2] = {{1, 1}, {3, 5}, {17, 9}, {101, 63}};
  const int speeds[] = {-1, -2, -3, 1, 7, 1000};
  std::ofstream cases(dir_ / "cases.txt");
  int id = 0;
  auto record = [&](int type, int w, int h, int speed, int parameter, const Frames& frames) {
    const std::filesystem::path folder = dir_ / std::to_string(id++);
    std::filesystem::create_directory(folder);
    Pictures pics(w, h);
    save(fx_test::pixels_of(pics.old), w, h, folder / "old.png");
    save(fx_test::pixels_of(pics.fresh), w, h, folder / "new.png");
    for (size_t k = 0; k < frames.size(); k++) save(frames[k], w, h, folder / (std::to_string(k + 1) + ".png"));
    cases << type << ' ' << speed << ' ' << parameter << ' ' << folder.string() << '\n';
  };
  for (int type : kTypes)
    for (const auto& size : sizes)
      for (int speed : speeds) {
        const int parameter = speed == 7 ? 0x123456 : -1;
        record(type, size[0], size[1], speed, parameter, display_run(type, size[0], size[1], speed, parameter));
        record(type, size[0], size[1], speed, parameter, realtime_run(type, size[0], size[1], speed, parameter));
      }
  for (int type : kTypes) record(type, 320, 200, -2, 0x00FF00, display_run(type, 320, 200, -2, 0x00FF00));
  cases.close();
  const pm_test::RunResult r = run("/usr/bin/python3 " + pm_test::quote(pm_test::source_dir() +
                                                                        "/tests/fx/model/moves_check.py") +
                                   " cases.txt");
  EXPECT_EQ(r.out, "ok " + std::to_string(id) + "\n") << r.err;
}

TEST_F(MoveEffects, StepsEqualTheFrameCountAndEndOnTheNewPicture)
{
  for (int type : kTypes)
    for (int speed : {-1, -3, 1, 7, 1000, INT32_MAX}) {
      int count = 0;
      const Frames frames = display_run(type, 17, 9, speed, -1, &count);
      EXPECT_EQ(static_cast<int>(frames.size()), count) << type << " at " << speed;
      Pictures pics(17, 9);
      EXPECT_EQ(frames.back(), fx_test::pixels_of(pics.fresh)) << type << " at " << speed;
    }
}

TEST_F(MoveEffects, SlideLeftOn640)
{
  Pictures pics(640, 4);
  BitmapHandle* target = fx_test::blank(640, 4);
  TransitionState t = fx_test::display_state(pics, target);
  t.type = 101;
  t.parameter = 0x0000FF;
  Frames frames;
  ASSERT_EQ(fx_test::run_effect(&t, effect_of(101), &frames), ERR_NONE);
  EXPECT_EQ(t.speed, 10);
  EXPECT_EQ(t.frame_count, 128);
  ASSERT_EQ(frames.size(), 128u);
  // Step 64 (offset 640): no old picture, the last strip filled at 630.
  const std::vector<uint32_t>& f = frames[63];
  for (int x : {0, 629, 630, 639}) EXPECT_EQ(f[x], 0x0000FFu) << x;
  fx_test::release(&t);
  bitmap_free(target);
}

TEST_F(MoveEffects, CardTopEndsWhole)
{
  for (int h : {9, 10}) {
    const Frames frames = display_run(111, 5, h, 3, -1);
    Pictures pics(5, h);
    EXPECT_EQ(frames.back(), fx_test::pixels_of(pics.fresh));
  }
}

TEST_F(MoveEffects, UpAndDownStripsOverlapTheRightEdge)
{
  const Frames frames = display_run(110, 640, 16, 2, -1);
  const std::vector<uint32_t>& f = frames[0];
  // Strip 0 (81 wide) down from row 0, strip 1 up from row 13.
  EXPECT_EQ(f[80], fx_test::fresh_pixel(80, 0));
  EXPECT_EQ(f[81], fx_test::old_pixel(81, 0));
  EXPECT_EQ(f[13 * 640 + 161], fx_test::fresh_pixel(161, 13));
  EXPECT_EQ(f[13 * 640 + 162], fx_test::old_pixel(162, 13));
  // The last pass wipes strip 7 from 567, clipped at 640.
  const std::vector<uint32_t>& before_end = frames[frames.size() - 2];
  EXPECT_EQ(before_end[15 * 640 + 639], fx_test::fresh_pixel(639, 15));
  EXPECT_EQ(before_end[15 * 640 + 567], fx_test::fresh_pixel(567, 15));
}

TEST_F(MoveEffects, QuadRectanglesSwitchPairsOnce)
{
  // 40 x 20 at 2: the first pair grows until the progress reaches 20, then
  // the second pair starts from nothing.
  const Frames frames = display_run(107, 40, 20, 2, -1);
  auto fresh_at = [](const std::vector<uint32_t>& f, int x, int y) { return f[y * 40 + x] & 0x800000u; };
  EXPECT_TRUE(fresh_at(frames[9], 10, 5));
  EXPECT_TRUE(fresh_at(frames[9], 30, 15));
  EXPECT_FALSE(fresh_at(frames[9], 30, 5));
  // A 2 x 2 rectangle in the middle of the top-right quadrant.
  EXPECT_TRUE(fresh_at(frames[10], 30, 5));
  EXPECT_FALSE(fresh_at(frames[10], 25, 5));
  EXPECT_TRUE(fresh_at(frames.back(), 25, 5));
}

TEST_F(MoveEffects, SpiralBandsAndSteps)
{
  // At -2 the bands are 15 pixels whatever the size; one band a step.
  int count = 0;
  const Frames frames = display_run(105, 640, 480, -2, -1, &count);
  EXPECT_EQ(count, 250);
  EXPECT_EQ(frames.size(), 250u);
  // The first band: 15 rows of the rightmost column (92 wide from 548).
  EXPECT_EQ(frames[0][14 * 640 + 548], fx_test::fresh_pixel(548, 14));
  EXPECT_EQ(frames[0][15 * 640 + 548], fx_test::old_pixel(548, 15));
  EXPECT_EQ(frames[0][547], fx_test::old_pixel(547, 0));
  // Thin areas end, with as many steps as frame_count.
  for (const auto& size : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}}) {
    const Frames thin = display_run(105, size.first, size.second, -1, -1, &count);
    EXPECT_EQ(static_cast<int>(thin.size()), count) << size.first << " x " << size.second;
  }
}

// Phase 2 at frame k draws what k plain steps drew, on the display and in
// a real-time layer.
TEST_F(MoveEffects, SeekToStepKEqualsKSteps)
{
  for (int type : kSeeking)
    for (bool realtime : {false, true}) {
      const Frames plain = realtime ? realtime_run(type, 17, 9, 2, 0x10) : display_run(type, 17, 9, 2, 0x10);
      for (int k : {1, 4, static_cast<int>(plain.size())}) {
        Pictures pics(17, 9);
        fx_test::Prepared prep(17, 9, false, false);
        BitmapHandle* target = fx_test::blank(17, 9);
        bitmap_blit(pics.old, 0, 0, target, 0, 0, 17, 9);
        TransitionState t = realtime ? fx_test::state(pics, prep) : fx_test::display_state(pics, target);
        t.type = type;
        t.speed = 2;
        t.parameter = 0x10;
        t.phase = FX_PHASE_SETUP;
        const TransitionEffect e = effect_of(type);
        ASSERT_EQ(e.step(&t, nullptr), ERR_NONE);
        t.phase = FX_PHASE_SEEK;
        t.frame = k;
        int done = 0;
        ASSERT_EQ(e.step(&t, &done), ERR_NONE);
        EXPECT_EQ(done, k == static_cast<int>(plain.size()));
        EXPECT_EQ(fx_test::pixels_of(realtime ? prep.bitmap() : target), plain[k - 1])
            << type << (realtime ? " real-time" : "") << " at " << k;
        fx_test::release(&t);
        mem_free(t.private_data);
        bitmap_free(target);
      }
    }
}

}  // namespace
