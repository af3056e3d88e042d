// The band and tile effects (0-46, 70-83, 88-96) against their model
// (model/bands.py), frame by frame: every type on pictures of several sizes
// and kinds at several speeds, on a display and in real time, shown and
// reversed. The model lists each step's copies; they are applied here with
// the pixel floor's own blits onto the expected picture, and every frame
// must equal what the effect drew. Then the invariants over all the types
// and the edge cases of their geometry.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/rand48.h"
#include "fx/band_effects.h"
#include "fx/effect_table.h"
#include "fx/transition_async.h"
#include "fx_harness.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/formats/image_save.h"
#include "platform/random.h"

namespace {

using fx_test::Pictures;
using fx_test::Prepared;

std::vector<int> band_types()
{
  std::vector<int> types;
  for (int t = 0; t <= 46; t++) types.push_back(t);
  for (int t = 70; t <= 83; t++) types.push_back(t);
  for (int t = 88; t <= 96; t++) types.push_back(t);
  return types;
}

enum Mode { DISPLAY, REALTIME, REVERSED };
const char* const kModeNames[] = {"display", "realtime", "reversed"};
const char* const kKindNames[] = {"plain", "masked", "alpha"};

struct Case {
  int type, width, height, speed, parameter;
  fx_test::PictureKind kind;
  Mode mode;
  uint32_t seed;
  std::string name() const
  {
    std::ostringstream o;
    o << "type " << type << " " << width << "x" << height << " speed " << speed << " parameter " << parameter << " "
      << kKindNames[kind] << " " << kModeNames[mode] << " seed " << seed;
    return o.str();
  }
  // What the model needs to know: the flows build differently per mode and
  // for pictures shown through.
  std::string model_line() const
  {
    std::ostringstream o;
    o << type << " " << width << " " << height << " " << speed << " " << parameter << " " << (mode == REVERSED) << " "
      << (mode != DISPLAY) << " " << (kind != fx_test::PLAIN) << " " << seed << "\n";
    return o.str();
  }
};

struct Op {
  std::string kind;
  int64_t v[6];
};
struct ModelRun {
  int frame_count = 0;
  std::vector<std::vector<Op>> steps;
};

// Runs the model once on every case.
std::vector<ModelRun> model_runs(const std::vector<Case>& cases)
{
  const std::string dir = std::filesystem::temp_directory_path() / ("bands_model_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream in(dir + "/cases");
    for (const Case& c : cases) in << c.model_line();
  }
  const std::string command = "/usr/bin/python3 " PM_SOURCE_DIR "/tests/fx/model/bands.py ops < " + dir +
                              "/cases > " + dir + "/ops";
  std::vector<ModelRun> runs;
  if (std::system(command.c_str()) != 0) return runs;
  std::ifstream out(dir + "/ops");
  std::string word;
  while (out >> word) {
    if (word == "case") {
      int count = 0;
      runs.emplace_back();
      out >> runs.back().frame_count >> count;
    } else if (word == "step") {
      int count = 0;
      out >> count;
      runs.back().steps.emplace_back();
    } else {
      Op op{word, {}};
      const int n = word == "C" ? 0 : word == "S" ? 4 : 6;
      for (int i = 0; i < n; i++) out >> op.v[i];
      runs.back().steps.back().push_back(op);
    }
  }
  std::filesystem::remove_all(dir);
  return runs;
}

// The rectangle (sx, sy, w, h) to (dx, dy) cut to a picture of w x h at
// both ends; false when nothing is left.
bool cut(int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t dx, int64_t dy, int pw, int ph, int r[6])
{
  int64_t x0 = std::max<int64_t>(sx, 0), y0 = std::max<int64_t>(sy, 0);
  int64_t x1 = std::min<int64_t>(sx + w, pw), y1 = std::min<int64_t>(sy + h, ph);
  dx += x0 - sx, dy += y0 - sy;
  if (dx < 0) x0 -= dx, dx = 0;
  if (dy < 0) y0 -= dy, dy = 0;
  x1 = std::min<int64_t>(x1, x0 + pw - dx), y1 = std::min<int64_t>(y1, y0 + ph - dy);
  if (x1 <= x0 || y1 <= y0) return false;
  const int64_t v[6] = {x0, y0, x1 - x0, y1 - y0, dx, dy};
  for (int i = 0; i < 6; i++) r[i] = static_cast<int>(v[i]);
  return true;
}

// What a case shows: the target (display) or the prepared triple.
struct Shown {
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> planes;  // mask bits or alpha values (real time)
  bool operator==(const Shown& o) const { return pixels == o.pixels && planes == o.planes; }
};

constexpr int kX = 2, kY = 1, kMargin = 4;  // the area's place on the target

// The pixels of a colour bitmap (0xRRGGBB), row by row.
std::vector<uint32_t> pixels_of(const BitmapHandle* b)
{
  std::vector<uint32_t> out(size_t(b->width) * b->height);
  ScopedLock lock(b, BMLOCK_READ_ONLY);
  if (!lock || lock->bytes_per_pixel != 4) return fx_test::pixels_of(b);
  for (int y = 0; y < b->height; y++) {
    const uint32_t* row = lock.pixels<uint32_t>() + size_t(y) * lock->modulo;
    for (int x = 0; x < b->width; x++) out[size_t(y) * b->width + x] = row[x] & 0xFFFFFFu;
  }
  return out;
}

Shown shown_of(const Case& c, const BitmapHandle* bitmap, const BitmapHandle* mask, const BitmapHandle* alpha)
{
  Shown s{pixels_of(bitmap), {}};
  if (c.mode == DISPLAY) return s;
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++)
      s.planes.push_back(alpha ? alpha_read_pixel(alpha, x, y) : fx_test::mask_bit(mask, x, y));
  return s;
}

void write_difference(const Case& c, int step, const Shown& want, const Shown& got, int w, int h)
{
  std::vector<uint32_t> argb(size_t(w) * h);
  for (size_t i = 0; i < argb.size(); i++) argb[i] = want.pixels[i] == got.pixels[i] ? 0xFF000000u : 0xFFFF0000u;
  const std::string file = std::filesystem::temp_directory_path() /
                           ("bands_diff_t" + std::to_string(c.type) + "_" + std::to_string(c.width) + "x" +
                            std::to_string(c.height) + "_step" + std::to_string(step) + ".png");
  image_save_argb(IMGFMT_PNG, argb.data(), w, h, file.c_str(), -1, 0, ImageSaveOptions{});
}

// What holds whatever the model says: the plain display ends on the new
// picture, and, but for the flows, gates and pushes, never takes back a
// pixel it revealed; a reversed run leaves nothing of the layer.
std::string check_invariants(const Case& c, const Shown& got, std::vector<bool>* revealed, bool last)
{
  if (c.mode == REVERSED && last) {
    for (uint8_t v : got.planes)
      if (v) return "the reversed run left part of the layer";
    return "";
  }
  if (c.mode != DISPLAY || c.kind != fx_test::PLAIN) return "";
  const int tw = c.width + kMargin;
  const bool keeps = c.type <= 46 || c.type >= 82;
  if (revealed->empty()) revealed->assign(got.pixels.size(), false);
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++) {
      const size_t i = size_t(y + kY) * tw + x + kX;
      const bool fresh = got.pixels[i] == fx_test::fresh_pixel(x, y);
      if (keeps && (*revealed)[i] && !fresh)
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") taken back";
      if (fresh) (*revealed)[i] = true;
      if (last && !fresh) return "the last frame lacks pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return "";
}

// Runs one case against its model run; an empty string when they agree.
std::string check_case(const Case& c, const ModelRun& model)
{
  Pictures pics(c.width, c.height, c.kind);
  const bool realtime = c.mode != DISPLAY;
  const bool with_alpha = c.kind == fx_test::WITH_ALPHA;
  Prepared prep(c.width, c.height, !with_alpha, with_alpha);
  Prepared want_prep(c.width, c.height, !with_alpha, with_alpha);
  const int tw = c.width + kMargin, th = c.height + kMargin;
  BitmapHandle* target = fx_test::blank(tw, th);
  BitmapHandle* want = fx_test::blank(tw, th);
  BitmapHandle* work = fx_test::blank(c.width, c.height);
  if (realtime) {
    // A reversed run starts from the layer shown whole.
    for (Prepared* p : {&prep, &want_prep}) {
      bitmap_blit(pics.fresh, 0, 0, p->bitmap(), 0, 0, c.width, c.height);
      if (c.mode == REVERSED) {
        if (p->mask()) mask_fill_rect(p->mask(), 0, 0, c.width, c.height, MASKVISIBLE);
        if (p->alpha()) alpha_fill_rect(p->alpha(), 0, 0, c.width, c.height, 255);
      }
    }
  }
  TransitionState t = realtime ? fx_test::state(pics, prep) : fx_test::display_state(pics, target, kX, kY);
  t.type = c.type;
  t.speed = t.speed_given = c.speed;
  t.parameter = c.parameter;
  t.reverse = c.mode == REVERSED;
  TransitionEffect effect{};
  std::string failure;
  if (transition_effect_lookup(c.type, &effect)) failure = "no effect";
  rand48_seed(c.seed);
  platform_random_seed(c.seed);
  std::vector<std::vector<uint32_t>> unused;
  t.step = effect.step;
  t.release = effect.release;
  t.phase = FX_PHASE_SETUP;
  if (failure.empty() && effect.step(&t, nullptr)) failure = "set-up failed";
  if (failure.empty() && t.frame_count != model.frame_count)
    failure = "frame_count " + std::to_string(t.frame_count) + ", model " + std::to_string(model.frame_count);
  t.phase = FX_PHASE_STEP;
  std::vector<bool> revealed;
  const BitmapHandle* src_mask = pics.mask;
  const BitmapHandle* src_alpha = pics.alpha;
  for (size_t k = 0; failure.empty() && k < model.steps.size(); k++) {
    int done = 0;
    if (effect.step(&t, &done)) failure = "step " + std::to_string(k) + " failed";
    for (const Op& op : model.steps[k]) {
      int r[6];
      const bool fresh = op.kind == "N" || op.kind == "F" || op.kind == "P" || op.kind == "WN";
      const BitmapHandle* source = fresh ? pics.fresh : pics.old;
      if (op.kind == "C") {
        if (want_prep.mask()) mask_fill_rect(want_prep.mask(), 0, 0, c.width, c.height, MASKINVISIBLE);
        if (want_prep.alpha()) alpha_fill_rect(want_prep.alpha(), 0, 0, c.width, c.height, 0);
        continue;
      }
      if (op.kind == "S") {
        if (cut(op.v[0], op.v[1], op.v[2], op.v[3], op.v[0], op.v[1], c.width, c.height, r))
          bitmap_blit(work, r[0], r[1], want, kX + r[4], kY + r[5], r[2], r[3]);
        continue;
      }
      if (!cut(op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5], c.width, c.height, r)) continue;
      const bool through = op.kind == "N" || op.kind == "F" || op.kind == "WN";
      if (op.kind[0] == 'W') {
        if (through && src_mask) bitmap_blit_masked(source, r[0], r[1], work, r[4], r[5], r[2], r[3], src_mask);
        else if (through && src_alpha) bitmap_alpha_blit(source, r[0], r[1], work, r[4], r[5], r[2], r[3], src_alpha);
        else bitmap_blit(source, r[0], r[1], work, r[4], r[5], r[2], r[3]);
      } else if (!realtime) {
        if (through && src_mask)
          bitmap_blit_masked(source, r[0], r[1], want, kX + r[4], kY + r[5], r[2], r[3], src_mask);
        else if (through && src_alpha)
          bitmap_alpha_blit(source, r[0], r[1], want, kX + r[4], kY + r[5], r[2], r[3], src_alpha);
        else bitmap_blit(source, r[0], r[1], want, kX + r[4], kY + r[5], r[2], r[3]);
      } else if (c.mode == REVERSED && op.kind == "N") {
        if (want_prep.mask()) mask_fill_rect(want_prep.mask(), r[4], r[5], r[2], r[3], MASKINVISIBLE);
        if (want_prep.alpha()) alpha_fill_rect(want_prep.alpha(), r[4], r[5], r[2], r[3], 0);
      } else {
        bitmap_blit(source, r[0], r[1], want_prep.bitmap(), r[4], r[5], r[2], r[3]);
        if (through && src_mask)
          mask_copy_rect(src_mask, r[0], r[1], want_prep.mask(), r[4], r[5], r[2], r[3], MASKVANILLACOPY, nullptr, 0);
        else if (through && src_alpha)
          alpha_copy(src_alpha, r[0], r[1], want_prep.alpha(), r[4], r[5], r[2], r[3], ALPHA_COPY, 0);
        else if (want_prep.mask())
          mask_fill_rect(want_prep.mask(), r[4], r[5], r[2], r[3], MASKVISIBLE);
      }
    }
    const Shown got = realtime ? shown_of(c, prep.bitmap(), prep.mask(), prep.alpha()) : shown_of(c, target, 0, 0);
    const Shown expected =
        realtime ? shown_of(c, want_prep.bitmap(), want_prep.mask(), want_prep.alpha()) : shown_of(c, want, 0, 0);
    if (!(got == expected)) {
      const int w = realtime ? c.width : tw;
      size_t i = 0;
      while (i < got.pixels.size() && got.pixels[i] == expected.pixels[i]) i++;
      std::ostringstream o;
      if (i < got.pixels.size()) {
        o << "step " << k << " pixel (" << i % w << ", " << i / w << ") " << std::hex << got.pixels[i] << ", model "
          << expected.pixels[i];
        write_difference(c, static_cast<int>(k), expected, got, w, realtime ? c.height : th);
      } else {
        size_t j = 0;
        while (got.planes[j] == expected.planes[j]) j++;
        o << "step " << k << " plane at (" << j % c.width << ", " << j / c.width << ") " << int(got.planes[j])
          << ", model " << int(expected.planes[j]);
      }
      failure = o.str();
    }
    const bool last = k + 1 == model.steps.size();
    if (failure.empty() && bool(done) != last)
      failure = "step " + std::to_string(k) + (done ? " done early" : " not done at the model's last");
    if (failure.empty()) failure = check_invariants(c, got, &revealed, last);
  }
  if (t.release) t.release(&t, 1);
  mem_free(t.private_data);
  fx_test::release(&t);
  bitmap_free(target);
  bitmap_free(want);
  bitmap_free(work);
  return failure;
}

std::vector<Case> table_cases()
{
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 5}, {17, 9}, {101, 63}, {320, 200}};
  const int speeds[] = {-1, -2, -3, 1, 7, 1000};
  std::vector<Case> cases;
  for (int type : band_types())
    for (const auto& [w, h] : sizes)
      for (int speed : speeds)
        for (int kind = 0; kind < 3; kind++)
          for (int mode = 0; mode < 3; mode++) {
            // Every kind in every mode on the small pictures; the larger
            // ones in one mode per kind, the largest plain on the display at
            // the fast speeds: the table stays quick.
            if (w == 101 && kind != mode) continue;
            if (w == 320 && (kind || mode || (speed != 7 && speed != 1000))) continue;
            const bool whole = fx_is_whole_display(type);
            // Whole-display effects never hide a layer (they become stripes).
            if (whole && mode == REVERSED) continue;
            cases.push_back({type, w, h, speed, FX_RANDOMPARAMETER, fx_test::PictureKind(kind), Mode(mode), 1234});
          }
  // Stripes with their thickness given, and random ones from other seeds.
  for (int type : {0, 7})
    for (int parameter : {1, 3, 10, 64, 1 << 30, INT32_MAX, 0, -5})
      cases.push_back({type, 101, 63, 7, parameter, fx_test::PLAIN, DISPLAY, 1});
  for (uint32_t seed : {1u, 2u, 99u, 31337u}) {
    cases.push_back({0, 101, 63, -1, FX_RANDOMPARAMETER, fx_test::PLAIN, DISPLAY, seed});
    cases.push_back({7, 101, 63, -1, FX_RANDOMPARAMETER, fx_test::MASKED, REALTIME, seed});
    cases.push_back({82, 101, 63, -1, FX_RANDOMPARAMETER, fx_test::PLAIN, DISPLAY, seed});
  }
  return cases;
}

TEST(BandEffects, EveryTypeFollowsTheModel)
{
  const std::vector<Case> cases = table_cases();
  const std::vector<ModelRun> runs = model_runs(cases);
  ASSERT_EQ(runs.size(), cases.size()) << "the model did not run";
  int failures = 0;
  for (size_t i = 0; i < cases.size() && failures < 20; i++) {
    const std::string failure = check_case(cases[i], runs[i]);
    if (!failure.empty()) {
      ADD_FAILURE() << cases[i].name() << ": " << failure;
      failures++;
    }
  }
}

}  // namespace

namespace {

// Phase 0 of a type on a plain w x h picture: the resolved speed and the
// step count; with frames, every frame of the display run.
struct EffectRun {
  int speed, frame_count;
  std::vector<std::vector<uint32_t>> frames;
};
EffectRun run(int type, int w, int h, int speed, int parameter = FX_RANDOMPARAMETER)
{
  Pictures pics(w, h);
  BitmapHandle* target = fx_test::blank(w, h);
  TransitionState t = fx_test::display_state(pics, target);
  t.type = type;
  t.speed = t.speed_given = speed;
  t.parameter = parameter;
  TransitionEffect effect{};
  transition_effect_lookup(type, &effect);
  EffectRun r{};
  EXPECT_EQ(fx_test::run_effect(&t, effect, &r.frames), ERR_NONE) << type;
  r.speed = t.speed;
  r.frame_count = t.frame_count;
  bitmap_free(target);
  return r;
}

bool is_new(const EffectRun& r, int w, int k, int x, int y) { return r.frames[k][size_t(y) * w + x] == fx_test::fresh_pixel(x, y); }

TEST(BandEffects, EdgeCasesOfTheGeometry)
{
  struct Case {
    const char* what;
    int type, w, h, speed, parameter, want_speed, want_steps;
  } cases[] = {
      {"HSTRIPES16 at -1", 4, 100, 50, -1, -1, 1, 100},
      {"HBLINDS8 at 100", 14, 40, 40, 100, -1, 4, 2},
      {"VCLOSECURTAIN faster than half", 25, 40, 10, 30, -1, 1, 11},
      {"BARS small", 28, 17, 9, -1, -1, 1, 13},
      {"BARS large", 28, 640, 480, -1, -1, 1, 13},
      {"BARS at 8", 28, 640, 480, 8, -1, 8, 4},
      {"HSTRIPES 1 wide", 0, 1, 10, -1, -1, 1, 1},
      {"REVEALLEFT at -1", 30, 100, 20, -1, -1, 1, 50},
      {"REVEALLEFT at 80", 30, 100, 20, 80, -1, 1, 50},
      {"REVEALTOP at 80", 32, 20, 100, 80, -1, 50, 2},
      {"RECTCENTER square", 38, 100, 100, -1, -1, 1, 100},
      {"PUZZLE at -1", 82, 100, 100, -1, -1, 5, 441},
      {"DIAGONAL faster than w / 4", 83, 40, 30, 11, -1, 1, 70},
  };
  for (const Case& c : cases) {
    const EffectRun r = run(c.type, c.w, c.h, c.speed, c.parameter);
    EXPECT_EQ(r.speed, c.want_speed) << c.what;
    EXPECT_EQ(r.frame_count, c.want_steps) << c.what;
    EXPECT_EQ(int(r.frames.size()), c.want_steps) << c.what;
  }
  // HSTRIPES16's last step: column 99 of the even bands, 0 of the odd ones.
  const EffectRun h16 = run(4, 100, 50, -1);
  EXPECT_FALSE(is_new(h16, 100, 98, 99, 0));
  EXPECT_TRUE(is_new(h16, 100, 99, 99, 0));
  EXPECT_FALSE(is_new(h16, 100, 98, 0, 16));
  EXPECT_TRUE(is_new(h16, 100, 99, 0, 16));
  // HSTRIPES bands of the parameter's rows: 10; 0 and -5 give 1.
  for (auto [parameter, rows] : {std::pair{10, 10}, {0, 1}, {-5, 1}}) {
    const EffectRun r = run(0, 40, 30, 7, parameter);
    EXPECT_TRUE(is_new(r, 40, 0, 0, rows - 1)) << parameter;
    EXPECT_FALSE(is_new(r, 40, 0, 0, rows)) << parameter;
    EXPECT_TRUE(is_new(r, 40, 0, 39, rows)) << parameter;
  }
  // QUARTERS on an odd width fills its last column.
  const EffectRun q = run(29, 101, 20, -1);
  for (int y = 0; y < 20; y++) EXPECT_TRUE(is_new(q, 101, int(q.frames.size()) - 1, 100, y)) << y;
  // VLINES and VLINES2 on 6 columns: the columns each step adds.
  const std::vector<std::vector<int>> vlines = {{0}, {2}, {4}, {5}, {5}, {3}, {1}};
  const std::vector<std::vector<int>> vlines2 = {{0, 5}, {2, 3}, {4, 1}, {5, 0}};
  for (auto [type, want] : {std::pair{37, vlines}, {34, vlines2}}) {
    const EffectRun r = run(type, 6, 3, -1);
    ASSERT_EQ(r.frames.size(), want.size()) << type;
    for (size_t k = 0; k < want.size(); k++)
      for (int c : want[k]) EXPECT_TRUE(is_new(r, 6, int(k), c, 1)) << type << " step " << k << " column " << c;
  }
  // RECTCENTER on 200 x 100: the height grows at half the rate.
  const EffectRun wide = run(38, 200, 100, -1);
  int rows_at_50 = 0, columns_at_50 = 0;
  for (int y = 0; y < 100; y++) rows_at_50 += is_new(wide, 200, 49, 100, y);
  for (int x = 0; x < 200; x++) columns_at_50 += is_new(wide, 200, 49, x, 50);
  EXPECT_NEAR(rows_at_50 * 2, columns_at_50, 4);
  // HOPENGATE on an odd height: the first gap covers the middle row.
  const EffectRun gate = run(74, 10, 9, 1);
  EXPECT_TRUE(is_new(gate, 10, 0, 3, 4));
  // A flow lower than its speed is done at step 1 with the full band.
  const EffectRun flow = run(70, 10, 4, 20);
  ASSERT_EQ(flow.frames.size(), 1u);
  for (int y = 0; y < 4; y++) EXPECT_TRUE(is_new(flow, 10, 0, 5, y)) << y;
}

TEST(BandEffects, PuzzleTilesComeOnceEach)
{
  rand48_seed(5);
  const EffectRun r = run(82, 100, 100, -1);
  int empty = 0;
  std::vector<uint32_t> before(100 * 100, 0);
  for (const auto& f : r.frames) {
    empty += f == before;
    before = f;
  }
  EXPECT_EQ(empty, 41);
  for (int i = 0; i < 100 * 100; i++) EXPECT_EQ(before[i], fx_test::fresh_pixel(i % 100, i / 100)) << i;
}

// PUZZLE's order at 1920 x 1080 and speed 5 (83,545 tiles, so the search
// for a free tile crosses many words of taken tiles) is the model's: step k
// turns the model's k-th tile new, one it had not drawn before.
TEST(BandEffects, PuzzleOrderOnAFullHdPicture)
{
  constexpr int kW = 1920, kH = 1080, kS = 5, kColumns = kW / kS + 1, kCount = kColumns * (kH / kS + 1);
  std::vector<int> order;
  const std::string command = "/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" PM_SOURCE_DIR
                              "/tests/fx/model'); import bands, fx_model; g = fx_model.Rand48(seed=11); "
                              "print(*bands.puzzle_order(" + std::to_string(kCount) + ", g.next))\"";
  if (FILE* out = popen(command.c_str(), "r")) {
    for (int k; std::fscanf(out, "%d", &k) == 1;) order.push_back(k);
    pclose(out);
  }
  ASSERT_EQ(order.size(), size_t(kCount));
  Pictures pics(kW, kH);
  BitmapHandle* target = fx_test::blank(kW, kH);
  TransitionState t = fx_test::display_state(pics, target);
  t.type = 82;
  t.speed = t.speed_given = kS;
  TransitionEffect e{};
  transition_effect_lookup(82, &e);
  t.step = e.step, t.release = e.release;
  rand48_seed(11);
  ASSERT_EQ(e.step(&t, nullptr), ERR_NONE);
  ASSERT_EQ(t.frame_count, kCount);
  t.phase = FX_PHASE_STEP;
  int wrong = 0;
  for (int k = 0, done = 0; k < kCount && !done && wrong < 5; k++) {
    const int x = order[k] % kColumns * kS, y = order[k] / kColumns * kS;
    const bool inside = x < kW && y < kH;
    if (inside && bitmap_read_pixel(target, x, y, 0) == fx_test::fresh_pixel(x, y)) wrong++;
    ASSERT_EQ(e.step(&t, &done), ERR_NONE);
    if (inside && bitmap_read_pixel(target, x, y, 0) != fx_test::fresh_pixel(x, y)) wrong++;
    EXPECT_EQ(done, k == kCount - 1) << k;
  }
  EXPECT_EQ(wrong, 0);
  if (t.release) t.release(&t, 1);
  mem_free(t.private_data);
  fx_test::release(&t);
  bitmap_free(target);
}

// A seek to step k equals k steps, in real time, for every type.
TEST(BandEffects, SeekEqualsSteps)
{
  for (int type : band_types()) {
    if (fx_is_whole_display(type)) continue;
    for (int k : {1, 3}) {
      std::vector<uint32_t> stepped, sought;
      for (bool seek : {false, true}) {
        Pictures pics(23, 17, fx_test::MASKED);
        Prepared prep(23, 17, true, false);
        TransitionState t = fx_test::state(pics, prep);
        t.type = type;
        t.speed = t.speed_given = 2;
        TransitionEffect e{};
        transition_effect_lookup(type, &e);
        t.step = e.step, t.release = e.release;
        rand48_seed(9);
        platform_random_seed(9);
        e.step(&t, nullptr);
        t.phase = FX_PHASE_STEP;
        if (seek) {
          transition_seek(&t, k, 1);
        } else {
          for (int i = 0; i < k; i++) {
            int done = 0;
            e.step(&t, &done);
          }
        }
        (seek ? sought : stepped) = fx_test::pixels_of(prep.bitmap());
        for (int y = 0; y < 17; y++)
          for (int x = 0; x < 23; x++) (seek ? sought : stepped).push_back(fx_test::mask_bit(prep.mask(), x, y));
        if (t.release) t.release(&t, 1);
        mem_free(t.private_data);
        fx_test::release(&t);
      }
      EXPECT_EQ(stepped, sought) << "type " << type << " step " << k;
    }
  }
}

// A script's largest speed and parameter end the run cleanly.
TEST(BandEffects, LargestSpeedAndParameter)
{
  for (int type : band_types()) {
    const EffectRun r = run(type, 37, 21, INT32_MAX, INT32_MAX);
    EXPECT_EQ(int(r.frames.size()), r.frame_count) << type;
    ASSERT_FALSE(r.frames.empty()) << type;
    for (int i = 0; i < 37 * 21; i++)
      ASSERT_EQ(r.frames.back()[i], fx_test::fresh_pixel(i % 37, i / 37)) << type << " pixel " << i;
  }
}

}  // namespace
