/*
 * Drives a transition effect through a case step by step, checks its step and seek contract, and
 * hands the captured frames to a Python model for judgement. A Run builds the state for one case,
 * either a display target or a prepared layer, and its frame() turns that into comparable pixels
 * and planes. ModelCheck::run steps one Run to the end, seeks in new ones under the same seed,
 * then writes the frames and a line in cases.txt. The verdict comes from one model run over that
 * folder, so it has to be asked for after the last case.
 */
#include "fx_checker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "base/mem.h"
#include "fx/effect_table.h"
#include "fx/transition_layers.h"
#include "layers/layer_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/kernels/pixel_rows.h"
#include "platform/random.h"
#include "support/run_in_folder.h"

namespace fx_test {

namespace {

// One frame: the shown pixels, and in real time the layer's planes.
struct Frame {
  std::vector<uint32_t> pixels;
  // One byte per pixel, even for the mask. A plane the case lacks stays all zero at full size, so
  // frames compare and serialise alike.
  std::vector<uint8_t> alpha, mask;
  bool operator==(const Frame&) const = default;
};

// The rows of a plane or mask, locked once.
template <typename F>
void each_byte_row(const BitmapHandle* plane, int w, int h, F f)
{
  BitmapLock lock{};
  // With no plane or no lock, f isn't called and the caller's zeros stand.
  if (!plane || !bitmap_lock(plane, BMLOCK_READ_ONLY, &lock)) return;
  for (int y = 0; y < h && y < lock.height; y++) f(y, static_cast<const uint8_t*>(lock.pixels) + size_t(y) * lock.modulo);
  bitmap_unlock(&lock);
}

Frame capture(const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha, int w, int h)
{
  Frame f;
  f.pixels.assign(size_t(w) * h, 0);
  f.alpha.assign(size_t(w) * h, 0);
  f.mask.assign(size_t(w) * h, 0);
  if (uint32_t* argb = bitmap_read_argb_masked(bitmap, 0, 0, w, h, nullptr, nullptr, -1, 0, BMLOCK_READ_ONLY)) {
    // The top byte is dropped, so frames compare by colour alone.
    for (size_t i = 0; i < f.pixels.size(); i++) f.pixels[i] = argb[i] & 0xFFFFFFu;
    mem_free(argb);
  }
  each_byte_row(alpha, w, h, [&](int y, const uint8_t* row) { std::copy(row, row + w, &f.alpha[size_t(y) * w]); });
  each_byte_row(mask, w, h, [&](int y, const uint8_t* row) {
    // The global mask_bit reads a bit from a packed row; without the :: the lookup would stop at
    // fx_test's own mask_bit, which takes a bitmap.
    for (int x = 0; x < w; x++) f.mask[size_t(y) * w + x] = static_cast<uint8_t>(::mask_bit(row, x));
  });
  return f;
}

// A run of one case: the state and what it draws into.
struct Run {
  Run(const Case& c, const Pictures& p) : pictures(p)
  {
    t.mode = c.mode == HIDING ? OBJ_HIDELAYER : c.mode == REALTIME ? OBJ_LAYER : OBJ_BRUSH;
    t.type = c.type;
    t.width = c.width;
    t.height = c.height;
    t.speed = t.speed_given = c.speed;
    t.parameter = c.parameter;
    t.reverse = c.mode == HIDING;
    t.old_picture = p.old;
    t.new_picture = p.fresh;
    t.new_mask = p.mask;
    t.new_alpha = p.alpha;
    if (c.mode == DISPLAY) {
      // Flattening comes after the new picture and its planes are set, because it replaces them.
      if (!(fx_type_classes(c.type) & FXC_TAKES_TRANSPARENT)) flatten();
      target = blank(c.width, c.height);
      bitmap_blit(p.old, 0, 0, target, 0, 0, c.width, c.height);
      t.target = target;
      t.display_width = c.width;
      t.display_height = c.height;
      return;
    }
    layer.kind = OBJ_BRUSH;
    // All three pointers share one state, so the destructor frees it once, through current.
    layer.base = layer.transformed = layer.current = layer_state_new(OBJ_BRUSH);
    layer.current->drawn_width = layer.current->width = c.width;
    layer.current->drawn_height = layer.current->height = c.height;
    t.layer = &layer;
    t.realtime = t.async = 1;
    // A constructor can't return the code, so it is kept for the caller to assert on.
    prepared = transition_prepare_layer(&t) == ERR_NONE;
  }
  ~Run()
  {
    // The release hook runs before its private data is freed, as it may still need it.
    if (t.private_data) {
      if (t.release) t.release(&t, 0);
      mem_free(t.private_data);
    }
    if (layer.current) {
      // The prepared bitmaps hang from the layer's state and must go before the state does.
      transition_release_prepared(&layer);
      layer_item_free(OBJ_BRUSH, layer.current);
    }
    plane_free(t.progress_mask);
    plane_free(t.progress_alpha);
    bitmap_free(flat);
    bitmap_free(target);
  }
  // What the driver hands a type that takes no transparent picture: the
  // new picture laid onto the old one.
  void flatten()
  {
    if (!t.new_mask && !t.new_alpha) return;
    flat = blank(t.width, t.height);
    bitmap_blit(pictures.old, 0, 0, flat, 0, 0, t.width, t.height);
    if (t.new_mask) bitmap_blit_masked(pictures.fresh, 0, 0, flat, 0, 0, t.width, t.height, t.new_mask);
    else bitmap_alpha_blit(pictures.fresh, 0, 0, flat, 0, 0, t.width, t.height, t.new_alpha);
    t.new_picture = flat;
    // With the planes cleared the effect sees an opaque picture. The shared Pictures stay
    // unchanged for the next Run.
    t.new_mask = t.new_alpha = nullptr;
  }
  Frame frame() const
  {
    if (target) return capture(target, nullptr, nullptr, t.width, t.height);
    // A layer's pixels count where its planes show them.
    const LayerState* st = layer.current;
    Frame f = capture(st->prepared_bitmap, st->prepared_mask, st->prepared_alpha, t.width, t.height);
    // Colour under a zero mask or alpha is invisible and may differ freely, so it becomes 0. Alpha
    // 1 keeps the full colour; nothing is weighted here.
    for (size_t i = 0; i < f.pixels.size(); i++)
      if ((st->prepared_mask && !f.mask[i]) || (st->prepared_alpha && !f.alpha[i])) f.pixels[i] = 0;
    return f;
  }
  ErrorCode setup(TransitionEffect effect)
  {
    t.step = effect.step;
    t.release = effect.release;
    t.phase = FX_PHASE_SETUP;
    const ErrorCode code = effect.step(&t, nullptr);
    t.phase = FX_PHASE_STEP;
    return code;
  }
  // Held by reference: the Pictures must outlive the Run.
  const Pictures& pictures;
  TransitionState t{};
  pmLayer layer{};
  BitmapHandle* target = nullptr;
  BitmapHandle* flat = nullptr;
  bool prepared = true;
};

const char* kind_name(PictureKind k) { return k == PLAIN ? "plain" : k == MASKED ? "masked" : "alpha"; }
const char* mode_name(RunMode m) { return m == DISPLAY ? "display" : m == REALTIME ? "realtime" : "hiding"; }

}  // namespace

TransitionEffect effect_of(int type)
{
  TransitionEffect e{};
  transition_effect_lookup(type, &e);
  return e;
}

std::vector<std::vector<uint32_t>> display_run(int type, int speed, int w, int h, int parameter, PictureKind kind)
{
  Pictures pictures(w, h, kind);
  BitmapHandle* target = blank(w, h);
  TransitionState t = display_state(pictures, target);
  t.type = type;
  t.speed = speed;
  t.parameter = parameter;
  std::vector<std::vector<uint32_t>> frames;
  // EXPECT, since ASSERT can't return from a function with a value; the target is freed either
  // way.
  EXPECT_EQ(run_effect(&t, effect_of(type), &frames), ERR_NONE);
  bitmap_free(target);
  return frames;
}

ModelCheck::ModelCheck()
{
  // mkdtemp writes the final name into this array, so it can't be a string literal.
  char name[] = "/tmp/fx_model_XXXXXX";
  dir_ = mkdtemp(name);
}

ModelCheck::~ModelCheck() { std::filesystem::remove_all(dir_); }

void ModelCheck::run(const Case& c, TransitionEffect effect)
{
  const std::string label = std::to_string(c.type) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                            " speed " + std::to_string(c.speed) + " " + kind_name(c.kind) + " " + mode_name(c.mode);
  // The first case gets 1000, the next 1001. The seeks reuse the seed, and cases.txt records it
  // for the model.
  const uint32_t seed = 1000u + static_cast<uint32_t>(cases_);
  Pictures pictures(c.width, c.height, c.kind);
  std::vector<Frame> frames;
  int frame_count = 0, planes = 0;
  {
    Run r(c, pictures);
    ASSERT_TRUE(r.prepared) << label;
    platform_random_seed(seed);
    ASSERT_EQ(r.setup(effect), ERR_NONE) << label;
    frame_count = r.t.frame_count;
    // Bit 0 stands for a mask and bit 1 for an alpha plane; a display run gives 0.
    if (r.layer.current) planes = (r.layer.current->prepared_mask ? 1 : 0) | (r.layer.current->prepared_alpha ? 2 : 0);
    ASSERT_GE(frame_count, 1) << label;
    for (int done = 0; !done;) {
      ASSERT_EQ(effect.step(&r.t, &done), ERR_NONE) << label << " step " << frames.size() + 1;
      frames.push_back(r.frame());
      // Also ends the loop for an effect that doesn't report done: with frame_count 5 it stops at
      // the sixth step.
      ASSERT_LE(int(frames.size()), frame_count) << label << ": more steps than frame_count";
      ASSERT_EQ(r.t.frame, int(frames.size())) << label;
    }
    ASSERT_EQ(int(frames.size()), frame_count) << label << ": fewer steps than frame_count";
  }
  // Seeks to a middle step and to the last show what the steps showed.
  if (fx_type_classes(c.type) & FXC_SEEKS_ITSELF) {
    // For 5 frames this seeks to 3 and 5; for a single frame, to 1 twice.
    for (int k : {(frame_count + 1) / 2, frame_count}) {
      Run r(c, pictures);
      platform_random_seed(seed);
      ASSERT_EQ(r.setup(effect), ERR_NONE) << label;
      int done = 0;
      r.t.phase = FX_PHASE_SEEK;
      r.t.frame = k;
      ASSERT_EQ(effect.step(&r.t, &done), ERR_NONE) << label << " seek " << k;
      EXPECT_EQ(r.t.frame, k) << label;
      // Steps count from 1 and the vector from 0, so step 3 is frames[2].
      EXPECT_TRUE(r.frame() == frames[k - 1]) << label << ": seek to " << k << " differs from " << k << " steps";
    }
  }
  last_run_.clear();
  for (const Frame& f : frames) last_run_.push_back(f.pixels);
  // The number is taken after the asserts, so a case that failed one leaves no file and no gap.
  const int id = cases_++;
  std::ofstream bin(dir_ / (std::to_string(id) + ".bin"), std::ios::binary);
  for (const Frame& f : frames) {
    // Each frame is width x height x 4 bytes of pixels in native byte order, then the alpha bytes,
    // then the mask bytes: 60 + 15 + 15 for 3x5.
    bin.write(reinterpret_cast<const char*>(f.pixels.data()), std::streamsize(f.pixels.size() * 4));
    bin.write(reinterpret_cast<const char*>(f.alpha.data()), std::streamsize(f.alpha.size()));
    bin.write(reinterpret_cast<const char*>(f.mask.data()), std::streamsize(f.mask.size()));
  }
  std::ofstream(dir_ / "cases.txt", std::ios::app)
      << id << ' ' << c.type << ' ' << c.width << ' ' << c.height << ' ' << c.speed << ' ' << c.parameter << ' '
      << kind_name(c.kind) << ' ' << mode_name(c.mode) << ' ' << seed << ' ' << frames.size() << ' ' << planes << '\n';
}

void check_cases(std::initializer_list<int> types, const std::vector<Size>& sizes, const std::vector<int>& speeds,
                 int parameter, bool (*skip)(int width, int speed))
{
  ModelCheck check;
  for (int type : types)
    for (const Size& size : sizes)
      for (int speed : speeds) {
        if (skip && skip(size.width, speed)) continue;
        for (PictureKind kind : {PLAIN, MASKED, WITH_ALPHA})
          for (RunMode mode : {DISPLAY, REALTIME, HIDING}) {
            if (mode == HIDING && fx_is_whole_display(type)) continue;
            check.run(Case{type, size.width, size.height, speed, parameter, kind, mode}, effect_of(type));
            // A fatal assert leaves just run(), so the loops must stop here themselves; the model
            // is then not asked.
            if (testing::Test::HasFatalFailure()) return;
          }
      }
  const std::string verdict = check.verdict();
  // Empty output from the model fails here too.
  EXPECT_EQ(verdict.substr(0, 3), "ok ") << verdict;
}

std::string ModelCheck::verdict()
{
  const std::string model = std::string(PM_SOURCE_DIR) + "/tests/fx/model/fx_model.py";
  // The command runs inside dir_, which is what the final dot refers to.
  return pm_test::run_in(dir_, "/usr/bin/python3 " + pm_test::quote(model) + " harness .").out;
}

}  // namespace fx_test
