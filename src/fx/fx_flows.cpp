// Flows (70-73): a band of the new picture enters per step while every row
// (column) between the band and the far edge repeats one row (column) of
// the new picture, so the picture seems to pour in. Without real time the
// picture is built in a work bitmap whose changed part goes to the display;
// in real time it is built in the layer, which presents the changed part.
#include <algorithm>

#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "fx/band_draw.h"
#include "fx/band_effects.h"
#include "fx/fx_effect.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"

namespace {

struct FlowData {
  BitmapHandle* work;
  int32_t position;
};

// One flow: rows or columns, and whether the band runs from the start
// (top, left: 70, 72) or from the end (71, 73).
struct Flow {
  TransitionState* t;
  FlowData* d;
  bool rows, lead;
  int extent() const { return rows ? t->height : t->width; }
  int across() const { return rows ? t->width : t->height; }

  // Lines [from, from + count) of the new picture (with mask) to line to,
  // cut to the picture, in the work bitmap or the layer.
  void copy_new(int64_t from, int64_t count, int64_t to) const
  {
    const int64_t e = extent();
    if (from < 0) count += from, to -= from, from = 0;
    if (to < 0) count += to, from -= to, to = 0;
    count = std::min({count, e - from, e - to});
    if (count <= 0) return;
    const int a = static_cast<int>(from), b = static_cast<int>(to), n = static_cast<int>(count), c = across();
    const int sx = rows ? 0 : a, sy = rows ? a : 0, dx = rows ? 0 : b, dy = rows ? b : 0;
    const int w = rows ? c : n, h = rows ? n : c;
    if (t->realtime) {
      const PreparedTriple p = transition_prepared(t);
      transition_layer_blit(t->new_picture, sx, sy, p.bitmap, p.mask, p.alpha, dx, dy, w, h, t->width, t->height,
                            t->width, t->height, t->new_mask, t->new_alpha, t, FXB_NO_PRESENT | FXB_NO_PROGRESS);
    } else if (t->new_mask) {
      bitmap_blit_masked(t->new_picture, sx, sy, d->work, dx, dy, w, h, t->new_mask);
    } else if (t->new_alpha) {
      bitmap_alpha_blit(t->new_picture, sx, sy, d->work, dx, dy, w, h, t->new_alpha);
    } else {
      bitmap_blit(t->new_picture, sx, sy, d->work, dx, dy, w, h);
    }
  }
  // Lines [from, to) repeat new line source.
  void repeat(int64_t source, int64_t from, int64_t to) const
  {
    if (source < 0 || source >= extent()) return;
    for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, extent()); i++) copy_new(source, 1, i);
  }
  // The old picture under the lines from from on, for a new picture that
  // shows it through (the work bitmap only).
  void old_under(int64_t from) const
  {
    if (t->realtime || (!t->new_mask && !t->new_alpha) || !t->old_picture) return;
    from = std::clamp<int64_t>(from, 0, extent());
    const int a = static_cast<int>(from);
    transition_clip_blit(t->old_picture, rows ? 0 : a, rows ? a : 0, d->work, rows ? 0 : a, rows ? a : 0, t->width,
                         t->height, t->width, t->height, t->width, t->height);
  }
  // Lines [from, from + count) of what was built, on the display.
  ErrorCode show(int64_t from, int64_t count) const
  {
    from = std::max<int64_t>(from, 0);
    count = std::min<int64_t>(count, extent() - from);
    if (count <= 0) return ERR_NONE;
    const int a = static_cast<int>(from), n = static_cast<int>(count);
    const int sx = rows ? 0 : a, sy = rows ? a : 0, w = rows ? t->width : n, h = rows ? n : t->height;
    if (t->realtime) {
      if (t->seeking) return ERR_NONE;
      const PreparedTriple p = transition_prepared(t);
      if (p.bitmap)
        transition_present_layer_rect(t, p.bitmap, sx, sy, t->x + sx, t->y + sy, w, h, t->width, t->height, p.mask,
                                      p.alpha, 0);
      return ERR_NONE;
    }
    const BgPicRecord* bg = current_bgpic();
    return safe_blit(t->vm, d->work, sx, sy, t->target, t->x + sx, t->y + sy, w, h, t->width, t->height,
                     t->display_width, t->display_height, t->blit_flags, nullptr, nullptr,
                     bg ? bg->clip_region : nullptr);
  }
  // The picture as it stands after steps up to the band at p (seek).
  void build(int64_t p) const
  {
    const int64_t e = extent();
    old_under(0);
    if (lead) {
      copy_new(0, p, 0);
      repeat(p - 1, p, e);
    } else {
      copy_new(p, e - p, p);
      repeat(p - 1, 0, p);
    }
  }
};

ErrorCode flow_step(TransitionState* t, int* done, bool rows, bool lead)
{
  Flow f{t, fx_private<FlowData>(t), rows, lead};
  const int e = f.extent();
  // The band moves forwards (towards larger positions) for 70 and 72, or
  // for 71 and 73 when reversed.
  const int forward = lead != (t->reverse != 0);
  if (!done) {
    if (ErrorCode code = fx_private_new(t, sizeof(FlowData))) return code;
    f.d = fx_private<FlowData>(t);
    if (!t->realtime && !(f.d->work = bitmap_new(t->width, t->height, 0, nullptr))) return ERR_BITMAP;
    const int s = rows ? std::clamp(transition_speed(t->speed, e, 50, 20, 120), 1, 30)
                       : std::clamp(transition_speed(t->speed, e, 30, 10, 80), 1, 30);
    t->speed = s;
    f.d->position = forward ? s : e - s;
    t->frame_count = transition_step_count(t->reverse ? e - 2 * s : e - s, s, 0);
    return ERR_NONE;
  }
  const int s = t->speed;
  if (t->phase == FX_PHASE_SEEK) {
    const int64_t n = std::max(t->frame, 0);
    const int64_t p = std::clamp<int64_t>(forward ? n * s : e - n * s, 0, e);
    const int32_t seeking = t->seeking;
    t->seeking = 1;
    f.build(p);
    t->seeking = seeking;
    f.d->position = static_cast<int32_t>(forward ? p + s : p - s);
    return ERR_NONE;
  }
  fx_step_begin(t);
  int p = f.d->position;
  bool clear = false;
  if (t->reverse) {
    if (lead ? p <= s : p >= e - s) {
      p = lead ? s : e - s;
      *done = 1;
      clear = true;
    }
  } else if (lead ? p >= e : p < 1) {
    p = lead ? e : 0;
    *done = 1;
  }
  ErrorCode code = ERR_NONE;
  if (clear) {
    // The reversed run ends with nothing of the layer left.
    const PreparedTriple pr = transition_prepared(t);
    if (t->realtime)
      transition_layer_blit(nullptr, 0, 0, pr.bitmap, pr.mask, pr.alpha, 0, 0, t->width, t->height, t->width,
                            t->height, t->width, t->height, nullptr, nullptr, t,
                            FXB_CLEAR | (t->seeking || t->draw_visible ? FXB_NO_PRESENT : 0));
  } else if (lead) {
    f.old_under(int64_t{p} - s);
    f.copy_new(int64_t{p} - s, s, int64_t{p} - s);
    f.repeat(int64_t{p} - 1, p, e);
    code = f.show(int64_t{p} - s, int64_t{e} - (p - s));
  } else {
    f.old_under(0);
    f.copy_new(p, s, p);
    f.repeat(int64_t{p} - 1, 0, p);
    code = f.show(0, int64_t{p} + s);
  }
  f.d->position = forward ? p + s : p - s;
  band_step_end(t, 0);
  return code;
}

}  // namespace

ErrorCode fx_flow_top_step(TransitionState* t, int* done) { return flow_step(t, done, true, true); }
ErrorCode fx_flow_bottom_step(TransitionState* t, int* done) { return flow_step(t, done, true, false); }
ErrorCode fx_flow_left_step(TransitionState* t, int* done) { return flow_step(t, done, false, true); }
ErrorCode fx_flow_right_step(TransitionState* t, int* done) { return flow_step(t, done, false, false); }

void fx_flow_free(TransitionState* t, int)
{
  if (FlowData* d = fx_private<FlowData>(t)) {
    bitmap_free(d->work);
    d->work = nullptr;
  }
}
