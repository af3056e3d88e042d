// The PlayAnim engine on a fake clock over a real display without a window:
// the frame times of the speeds, the waits that drawing shortens, loops,
// the due times of asynchronous steps, the anim's lock on every way out,
// the background saved again after the picture shrank, the layer record an
// asynchronous run follows when its layer is replaced, and the answer of a
// display with layers until the layer frames exist.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "base/mem.h"
#include "core/auxlib/vm_test_util.h"
#include "core/error/error.h"
#include "display/async_draw.h"
#include "layers/layer_fixture.h"
#include "media/anim/anim_record.h"
#include "media/anim/play_anim.h"

namespace {

constexpr uint32_t kBackground = 0x102030;  // the fixture's picture

// The fake clock: microseconds that move only when a run waits (or a test
// moves them); every wait is noted, and a test may act on it.
int64_t g_now = 0;
std::vector<int> g_waits;
std::function<void(int)> g_on_wait;

void fake_now(TimeValue* out)
{
  *out = TimeValue{static_cast<uint32_t>(g_now / 1000000), static_cast<uint32_t>(g_now % 1000000)};
}
ErrorCode fake_wait(VmState*, int ms)
{
  g_waits.push_back(ms);
  g_now += int64_t{ms} * 1000;
  if (g_on_wait) g_on_wait(static_cast<int>(g_waits.size()));
  return ERR_NONE;
}
const PlayAnimClock kFakeClock = {fake_now, fake_wait};

int64_t micros(const TimeValue& t) { return int64_t{t.seconds} * 1000000 + t.microseconds; }

class PlayAnimEngine : public layer_test::LayerTest {
 protected:
  void SetUp() override
  {
    LayerTest::SetUp();
    d_->output.layers_on = 0;
    g_now = 5000000;
    g_waits.clear();
    g_on_wait = nullptr;
    play_anim_set_clock(&kFakeClock);
  }
  void TearDown() override
  {
    g_on_wait = nullptr;
    play_anim_set_clock(nullptr);
    play_anim_set_layer_frame(nullptr);
    err_set_stop_flag(0);
    anim_shutdown(vm_);
    LayerTest::TearDown();
  }

  // A memory anim of w x h frames of one colour each, masked (a hole at
  // the left of each) when asked.
  AnimRecord* anim(int id, std::vector<uint32_t> colours, int w = 8, int h = 4, bool masked = false)
  {
    const int n = static_cast<int>(colours.size());
    AnimFrameArrays f;
    EXPECT_TRUE(anim_frame_arrays_new(n, &f));
    for (int i = 0; i < n; i++) {
      f.bitmaps[i] = bitmap_new(w, h, 0, nullptr);
      bitmap_fill_rect(f.bitmaps[i], 0, 0, w, h, colours[size_t(i)]);
      if (masked) {
        f.masks[i] = mask_new(f.bitmaps[i], w, h, 1, nullptr, 0);
        mask_fill_rect(f.masks[i], 1, 0, w - 1, h, MASKVISIBLE);
      }
    }
    ObjectRef ref{id, nullptr};
    AnimRecord* a = nullptr;
    EXPECT_EQ(anim_add_record(&ref, w, h, f.raw_frames, f.bitmaps, f.masks, f.alphas, n, ANIM_NOCOLOR, 0, 0, 0, &a),
              ERR_NONE);
    a->delays = static_cast<int32_t*>(mem_alloc(size_t(n) * sizeof(int32_t), 0));
    for (int i = 0; i < n; i++) a->delays[i] = ANIM_DELAY_FROM_READER;
    return a;
  }
  // A state as the command fills it.
  PlayAnimState* state(AnimRecord* a, int x, int y, int speed, int times = 1, int async = 0)
  {
    PlayAnimState* st = play_anim_state_new(vm_, a);
    copy_default_transform(&st->transform);
    st->x = x, st->y = y, st->speed = speed, st->times = times, st->async = async;
    return st;
  }
  // A state ready for its first step, as play_anim leaves it before the loop.
  PlayAnimState* prepared(AnimRecord* a, int speed, int times = 1, int async = 0)
  {
    PlayAnimState* st = state(a, 0, 0, 0, times, async);
    st->speed = play_anim_frame_time(speed);
    st->frame_width = a->width, st->frame_height = a->height;
    EXPECT_EQ(play_anim_save_background(st, 0, 0, a->width, a->height), ERR_NONE);
    st->frame = st->loop = 1;
    fake_now(&st->time);
    return st;
  }
};

TEST_F(PlayAnimEngine, SpeedsGiveTheirFrameTimes)
{
  const struct {
    int speed;
    std::vector<int> waits;  // of a two-frame run
  } cases[] = {
      {PLAYANIM_NORMALSPEED, {60, 60}},
      {PLAYANIM_FASTSPEED, {}},
      {PLAYANIM_SLOWSPEED, {160, 160}},
      {5, {100, 100}},
      {-7, {}},
      {0, {}},
      {PLAYANIM_DEFAULTSPEED, {30, 45}},
      {1 << 30, {INT_MAX, INT_MAX}},
  };
  AnimRecord* a = anim(1, {0xFF0000, 0x00FF00});
  a->delays[0] = 30, a->delays[1] = 45;
  for (const auto& c : cases) {
    g_waits.clear();
    EXPECT_EQ(play_anim(vm_, state(a, 0, 0, c.speed)), 0) << c.speed;
    EXPECT_EQ(g_waits, c.waits) << c.speed;
    EXPECT_EQ(a->use_count, 0) << c.speed;
  }
  // The last frame stays on the display.
  EXPECT_EQ(pixel(d_->base_buffer, 3, 2), 0x00FF00u);
}

TEST_F(PlayAnimEngine, DrawingCountsTowardTheFrameTime)
{
  AnimRecord* a = anim(1, {0xFF0000, 0x00FF00});
  PlayAnimState* st = prepared(a, 5);
  g_now += 30000;  // the frame took 30 ms to draw
  int finished = 0;
  ASSERT_EQ(play_anim_step(st, &finished), ERR_NONE);
  EXPECT_EQ(g_waits, (std::vector<int>{70}));
  EXPECT_EQ(micros(st->time), g_now);
  // A frame slower than its time waits nothing, and the next begins now.
  g_now += 250000;
  ASSERT_EQ(play_anim_step(st, &finished), ERR_NONE);
  EXPECT_EQ(g_waits.size(), 1u);
  EXPECT_EQ(micros(st->time), g_now);
  EXPECT_EQ(finished, 1);
  play_anim_free(st);

  // A frame time of 0 keeps the start time.
  st = prepared(a, PLAYANIM_FASTSPEED);
  const int64_t start = micros(st->time);
  g_now += 30000;
  ASSERT_EQ(play_anim_step(st, &finished), ERR_NONE);
  EXPECT_EQ(micros(st->time), start);
  EXPECT_TRUE(g_waits.size() == 1u);
  play_anim_free(st);
  EXPECT_EQ(a->use_count, 0);
}

TEST_F(PlayAnimEngine, LoopsEndAfterTimesOrRunUntilStopped)
{
  AnimRecord* a = anim(1, {0xFF0000, 0x00FF00});
  PlayAnimState* st = prepared(a, PLAYANIM_FASTSPEED, 2);
  std::vector<int> frames;
  int finished = 0;
  while (!finished) {
    frames.push_back(st->frame);
    ASSERT_EQ(play_anim_step(st, &finished), ERR_NONE);
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 2}));
  play_anim_free(st);

  st = prepared(a, PLAYANIM_FASTSPEED, 0);
  for (int i = 0; i < 9; i++) {
    ASSERT_EQ(play_anim_step(st, &finished), ERR_NONE);
    EXPECT_EQ(finished, 0);
  }
  EXPECT_EQ(st->frame, 2);
  EXPECT_EQ(st->loop, 5);
  play_anim_free(st);

  // A run of times 0 ends on a stop request, with no result.
  g_on_wait = [](int n) {
    if (n == 7) err_set_stop_flag(1);
  };
  EXPECT_EQ(play_anim(vm_, state(a, 0, 0, 1, 0)), 0);
  EXPECT_EQ(g_waits.size(), 7u);
  EXPECT_EQ(a->use_count, 0);
}

TEST_F(PlayAnimEngine, AsynchronousStepsWaitForTheirDueTime)
{
  AnimRecord* a = anim(1, {0xFF0000, 0x00FF00, 0x0000FF});
  PlayAnimState* st = prepared(a, PLAYANIM_NORMALSPEED, 1, 1);
  const struct {
    int64_t advance;  // the clock before the step, in microseconds
    int frame;        // the frame to draw next after it
  } steps[] = {
      {0, 1},  // due at the start: not earlier than now, nothing drawn yet
      {1, 2},
      {60000, 2},
      {500000, 3},  // late: the next is due a frame time after now
      {60001, 4},
  };
  int finished = 0;
  for (const auto& step : steps) {
    g_now += step.advance;
    const int before = st->frame;
    ASSERT_EQ(play_anim_step(st, &finished), ERR_NONE);
    EXPECT_EQ(st->frame, step.frame) << step.advance;
    if (st->frame != before) {
      EXPECT_EQ(micros(st->time), g_now + 60000) << step.advance;
    }
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(pixel(d_->base_buffer, 0, 0), 0x0000FFu);
  EXPECT_TRUE(g_waits.empty());
  play_anim_free(st);
  EXPECT_EQ(a->use_count, 0);
}

// The command in a protected call, its fourth argument a table with one
// field; the protected call's code.
ErrorCode play_with_option(VmState* vm, const char* field, vmtest::Arg value, int* result)
{
  vmtest::body_slot() = [&](VmState* s) {
    vm_push_string(s, field);
    vmtest::push_arg(s, value);
    vm_set_table(s, 4);
    *result = cmd_play_anim(s);
    return 0;
  };
  const int base = vm_get_top(vm);
  vm_push_native_closure(vm, vmtest::trampoline, 0);
  for (const vmtest::Arg& a : {vmtest::Arg::num(1), vmtest::Arg::num(0), vmtest::Arg::num(0), vmtest::Arg::table()})
    vmtest::push_arg(vm, a);
  const ErrorCode code = vm_pcall(vm, 4, 0, 0);
  vm_set_top(vm, base);
  vmtest::body_slot() = nullptr;
  return code;
}

TEST_F(PlayAnimEngine, TheAnimIsLockedOnlyWhileItPlays)
{
  AnimRecord* a = anim(1, {0xFF0000, 0x00FF00});
  int locked = 0;
  g_on_wait = [&](int) { locked = a->use_count; };
  EXPECT_EQ(play_anim(vm_, state(a, 0, 0, 1)), 0);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(a->use_count, 0);
  // An area off the picture, an option read that raises, one that fails.
  EXPECT_EQ(play_anim(vm_, state(a, 640, 0, 1)), ERR_WRONGUSAGE);
  EXPECT_EQ(play_anim(vm_, state(a, 0, -4, 1)), ERR_WRONGUSAGE);
  int result = 0;
  EXPECT_EQ(play_with_option(vm_, "scalex", vmtest::Arg::str("x"), &result), ERR_NUMTABLEARG);
  EXPECT_EQ(a->use_count, 0);
  EXPECT_EQ(play_with_option(vm_, "scalex", vmtest::Arg::num(0), &result), ERR_NONE);
  EXPECT_EQ(result, ERR_WRONGUSAGE);
  EXPECT_EQ(play_with_option(vm_, "speed", vmtest::Arg::str("y"), &result), ERR_NUMTABLEARG);
  EXPECT_EQ(a->use_count, 0);
  EXPECT_EQ(anim_free(vm_, ObjectRef{1, nullptr}, 1), ERR_NONE);
}

TEST_F(PlayAnimEngine, AShrunkPictureIsSavedAgainForTheSameArea)
{
  // 8 x 4 frames at x 636: 4 columns inside the 640 x 480 picture. After
  // the first frame the display shows a narrower picture: 2 of them are
  // left, or none, which ends the run.
  AnimRecord* a = anim(1, {0xFF0000, 0x00FF00, 0x0000FF}, 8, 4, true);
  BgPicRecord* original = d_->output.bgpic;
  struct Seen {
    int clip_x, clip_width, picture_width;
    uint32_t saved;
  };
  const struct {
    int width;
    int result;
  } cases[] = {{638, 0}, {600, ERR_WRONGUSAGE}};
  for (const auto& c : cases) {
    BgPicRecord* smaller = nullptr;
    PlayAnimState* st = state(a, 636, 10, 1);
    std::vector<Seen> seen;
    g_waits.clear();
    g_on_wait = [&](int n) {
      seen.push_back({st->clip_x, st->clip_width, st->picture_width, pixel(st->saved, 0, 0)});
      if (n > 1) return;
      ObjectRef ref = automatic_ref();
      ASSERT_EQ(bgpic_create_plain(&ref, c.width, 480, 0x445566, &smaller), ERR_NONE);
      d_->output.bgpic = d_->output.current_bgpic = smaller;
      ASSERT_EQ(display_alloc_backbuffers(d_, smaller), ERR_NONE);
    };
    EXPECT_EQ(play_anim(vm_, st), c.result) << c.width;
    EXPECT_EQ(a->use_count, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].clip_width, 4);
    EXPECT_EQ(seen[0].saved, kBackground);
    if (!c.result) {
      ASSERT_EQ(seen.size(), 3u);
      // Cut at the new edge, and saved from the new picture.
      EXPECT_EQ(seen[1].clip_x, 636);
      EXPECT_EQ(seen[1].clip_width, 2);
      EXPECT_EQ(seen[1].picture_width, 638);
      EXPECT_EQ(seen[1].saved, 0x445566u);
      EXPECT_EQ(pixel(d_->base_buffer, 636, 10), 0x445566u);
      EXPECT_EQ(pixel(d_->base_buffer, 637, 10), 0x0000FFu);
    }
    bgpic_release_owned(vm_, smaller);
    d_->output.bgpic = d_->output.current_bgpic = original;
    ASSERT_EQ(display_alloc_backbuffers(d_, original), ERR_NONE);
  }
}

int forward_event(int code, void* argument, void* user)
{
  return play_anim_event(code, argument, static_cast<PlayAnimState*>(user));
}

TEST_F(PlayAnimEngine, AnAsynchronousRunFollowsItsReplacedLayer)
{
  d_->output.layers_on = 1;
  AnimRecord* a = anim(1, {0xFF0000});
  BrushRecord* b = brush(2, 4, 4, 0xFFFFFF);
  show(b, 0, 0);
  pmLayer* own = show(b, 10, 10);
  PlayAnimState* st = state(a, 0, 0, 1, 1, 1);
  st->layer = own;
  AsyncDraw* drawing = nullptr;
  ASSERT_EQ(async_draw_register(ADF_ANIM, nullptr, nullptr, nullptr, forward_event, st, &drawing), ERR_NONE);
  void* reported = nullptr;
  EXPECT_EQ(play_anim_event(ADEV_LAYER, &reported, st), 0);
  EXPECT_EQ(reported, own);
  EXPECT_EQ(play_anim_event(ADEV_FRAME_COUNT, nullptr, st), 0);
  // Another layer replaced is none of the run's business.
  pmLayer* replacement = nullptr;
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, 5, 5, 4, 4, nullptr, nullptr, nullptr, nullptr,
                             nullptr, 1, LAYER_REPLACE | LAYER_DISPLAY_SCALE, &replacement),
            ERR_NONE);
  EXPECT_EQ(st->layer, own);
  ASSERT_EQ(add_bitmap_layer(vm_, OBJ_BRUSH, b->header.ref, 0, 0, 6, 6, 4, 4, nullptr, nullptr, nullptr, nullptr,
                             nullptr, 2, LAYER_REPLACE | LAYER_DISPLAY_SCALE, &replacement),
            ERR_NONE);
  EXPECT_EQ(st->layer, replacement);
  EXPECT_EQ(layer_by_index(p_, 2), replacement);
  ASSERT_EQ(async_draw_unregister(vm_, drawing->header.ref, 0), ERR_NONE);
  play_anim_free(st);
}

TEST_F(PlayAnimEngine, ADisplayWithLayersWaitsForTheLayerFrames)
{
  d_->output.layers_on = 1;
  AnimRecord* a = anim(1, {0xFF0000, 0x00FF00});
  EXPECT_EQ(play_anim(vm_, state(a, 0, 0, 1)), ERR_UNIMPLCMD);
  EXPECT_EQ(layer_count(p_), 0);
  EXPECT_EQ(a->use_count, 0);
  EXPECT_TRUE(g_waits.empty());
}

}  // namespace
