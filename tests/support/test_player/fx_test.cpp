// Transition test commands: seeded generators, a record of every step, and
// a probe effect whose steps are known exactly.
//
//   FxTestSeed(n)                 seeds the script's generator and the
//                                 run-time library's (random stripes, dissolve)
//   FxTestFrames(prefix)          after each step: prefix<k>.png of the
//                                 display's picture and "frame frame_count phase"
//   FxTestScreenRecord(on)        installs a screen record (display_screen_record)
//                                 or, with 0, removes it
//   FxTestProbe(type, n, flags [, fail_step, fail_code])
//                                 type draws as the probe: step k copies band
//                                 k of n (rows k h / n to (k + 1) h / n); a
//                                 step numbered fail_step returns fail_code.
//                                 Flags: 1 prints each call ("probe phase P
//                                 frame F seeking S realtime R visible V") and
//                                 the layer's fades after each step ("probe
//                                 fade F shadow border"); 2 makes the bands n
//                                 rows each (the count follows the height); 4
//                                 runs on until stopped, printing the window's
//                                 size at the set-up ("probe set up W H"), at
//                                 the first step and when it changed ("probe
//                                 window W H"), "probe drawn" after the last
//                                 band and "probe release COMPLETED"
#include <algorithm>
#include <string>

#include "base/rand48.h"
#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/screen_record.h"
#include "fx/effect_table.h"
#include "fx/fx_effect.h"
#include "fx/transition_driver.h"
#include "layers/layer_record.h"
#include "base/mem.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/formats/image_save.h"
#include "platform/console.h"
#include "platform/random.h"
#include "support/test_player/test_library.h"

namespace {

std::string g_prefix;

struct Probe {
  int bands = 1;
  int log = 0;
  int rows_per_band = 0;
  int window_sizes = 0;
  int window_width = -1, window_height = -1;
  int fail_step = 0;
  ErrorCode fail_code = ERR_NONE;
} g_probe;

void save_frame(TransitionState* t, void*)
{
  debug_print("frame %d %d %d\n", t->frame, t->frame_count, t->phase);
  DisplayRecord* d = display_current();
  if (!d || g_prefix.empty()) return;
  BitmapHandle* shown = nullptr;
  const DisplayClient& c = display_client();
  if (!c.composed_bitmap || c.composed_bitmap(t->vm, d, &shown) || !shown) shown = d->base_buffer;
  if (!shown) return;
  const BgPicRecord* p = d->output.bgpic;
  const int w = p ? p->cur_width : shown->width, h = p ? p->cur_height : shown->height;
  uint32_t* pixels = bitmap_read_argb_masked(shown, 0, 0, w, h, nullptr, nullptr, -1, 0, BMLOCK_READ_ONLY);
  if (!pixels) return;
  const std::string file = g_prefix + std::to_string(t->frame) + ".png";
  image_save_argb(IMGFMT_PNG, pixels, w, h, file.c_str(), -1, 0, ImageSaveOptions{});
  mem_free(pixels);
}

int band_count(const TransitionState* t)
{
  if (!g_probe.rows_per_band) return g_probe.bands;
  return std::max(1, (t->height + g_probe.bands - 1) / g_probe.bands);
}

// Band k of the changing rectangle.
void band_rows(const TransitionState* t, int k, int* top, int* rows)
{
  if (g_probe.rows_per_band) {
    *top = std::min(t->height, k * g_probe.bands);
    *rows = std::min(t->height - *top, g_probe.bands);
    return;
  }
  const int64_t n = g_probe.bands;
  *top = static_cast<int>(t->height * k / n);
  *rows = static_cast<int>(t->height * (k + 1) / n) - *top;
}

// Flag 4: the window's size at the set-up and whenever it changed.
void note_window_size(const TransitionState* t, const char* what)
{
  const DisplayRecord* d = display_current();
  if (!g_probe.window_sizes || !d) return;
  if (t->phase != FX_PHASE_SETUP && t->frame > 0 && d->ev.width == g_probe.window_width &&
      d->ev.height == g_probe.window_height)
    return;
  g_probe.window_width = d->ev.width;
  g_probe.window_height = d->ev.height;
  debug_print("probe %s %d %d\n", what, d->ev.width, d->ev.height);
}

ErrorCode probe_step(TransitionState* t, int* done)
{
  if (g_probe.log)
    debug_print("probe phase %d frame %d seeking %d realtime %d visible %d\n", t->phase, t->frame, t->seeking,
                t->realtime, t->draw_visible);
  if (t->phase == FX_PHASE_SETUP) {
    if (ErrorCode code = fx_private_new(t, 16)) return code;
    t->frame_count = band_count(t);
    note_window_size(t, "set up");
    return ERR_NONE;
  }
  if (g_probe.fail_step && t->frame + 1 == g_probe.fail_step) return g_probe.fail_code;
  note_window_size(t, "window");
  fx_step_begin(t);
  if (t->phase == FX_PHASE_SEEK) {
    // Everything up to step frame at once.
    int top = 0, rows = 0;
    band_rows(t, t->frame - 1, &top, &rows);
    if (t->frame > 0) fx_draw_rect(t, 0, 0, t->width, top + rows);
    return ERR_NONE;
  }
  int top = 0, rows = 0;
  band_rows(t, t->frame, &top, &rows);
  if (rows > 0 && t->frame < t->frame_count) {
    if (ErrorCode code = fx_draw_rect(t, 0, top, t->width, rows)) return code;
  }
  fx_step_end(t);
  if (g_probe.log && t->layer)
    debug_print("probe fade %d %d %d\n", t->frame, t->layer->shadow_fade, t->layer->border_fade);
  if (g_probe.window_sizes && t->frame == t->frame_count) debug_print("probe drawn\n");
  if (done) *done = !g_probe.window_sizes && t->frame >= t->frame_count;
  return ERR_NONE;
}

// With flag 4 the run's end shows too: completed 1 after the last step,
// 0 after an error or a stop.
void probe_release(TransitionState*, int completed)
{
  if (g_probe.window_sizes) debug_print("probe release %d\n", completed);
}

int cmd_fx_test_seed(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const auto seed = static_cast<uint32_t>(arg_check_number(s, 1));
  rand48_seed(seed);
  platform_random_seed(seed);
  return 0;
}

int cmd_fx_test_frames(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  g_prefix = arg_check_string(s, 1, nullptr);
  transition_set_frame_hook(save_frame, nullptr);
  return 0;
}

int cmd_fx_test_probe(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  const int type = arg_check_int(s, 1);
  g_probe.bands = arg_check_int(s, 2);
  if (g_probe.bands < 1) g_probe.bands = 1;
  const int flags = arg_check_int(s, 3);
  g_probe.log = flags & 1;
  g_probe.rows_per_band = flags & 2;
  g_probe.window_sizes = flags & 4;
  g_probe.window_width = g_probe.window_height = -1;
  g_probe.fail_step = arg_opt_int(s, 4, 0);
  g_probe.fail_code = static_cast<ErrorCode>(arg_opt_int(s, 5, ERR_WRONGUSAGE));
  transition_effect_override(type, TransitionEffect{probe_step, probe_release});
  return 0;
}

DisplayScreenRecord g_screen_record{};

int cmd_fx_test_screen_record(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  display_set_screen_record(arg_check_int(s, 1) ? &g_screen_record : nullptr);
  return 0;
}

}  // namespace

const CommandTable kFxTestCommands[] = {
    {"FxTestSeed", cmd_fx_test_seed},
    {"FxTestFrames", cmd_fx_test_frames},
    {"FxTestProbe", cmd_fx_test_probe},
    {"FxTestScreenRecord", cmd_fx_test_screen_record},
    {nullptr, nullptr},
};
