// The masked shapes: a clock hand sweeping about the centre (97), a star
// (98) and an ellipse (114, the sun) growing from it. Each step fills its
// polygon into a mask that only grows, and the new picture is composed over
// the old one through it in the polygon's box; the last step shows the
// whole new picture. The step count comes from a counting run of the
// geometry in phase 0, and a seek replays the geometry into the mask.
#include <algorithm>
#include <cstdint>

#include "base/mem.h"
#include "fx/fx_effect.h"
#include "fx/pixel_effect_frame.h"
#include "fx/pixel_effects.h"
#include "fx/transition_helpers.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/kernels/ellipse_points.h"
#include "pixel/kernels/pixel_rows.h"
#include "pixel/kernels/polygon_clip.h"

namespace {

constexpr int kClock = 97, kStar = 98;
// Room for the ellipse's 361 points and what four cuts may add (each cut
// writes up to twice its input).
constexpr int kPoints = 4096;

struct Shape {
  int value;  // the sun's diameter, the star's size
  int hand_x, hand_y, previous_x, previous_y, edge, edge_changed;
  int count;  // points of the step's polygon
  BitmapHandle* work;
  BitmapHandle* mask;
  BitmapHandle* alpha;  // the new alpha where the mask shows (real time)
  PolyPoint* points;
  PolyPoint* spare;
  int* coordinates;
};

struct Box {
  int x, y, w, h;
};

// The clock hand's polygon for this step, then its move; true once it went
// round (the step that shows the whole picture).
bool clock_geometry(const TransitionState* t, Shape* s)
{
  if (s->edge == 5) return true;
  const int w = t->width, h = t->height, v = t->speed;
  PolyPoint* p = s->points;
  int n = 0;
  p[n++] = {w / 2, h / 2};
  p[n++] = {s->previous_x, s->previous_y};
  if (s->edge_changed) {
    const PolyPoint corners[] = {{0, 0}, {w - 1, s->previous_y}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
    p[n++] = corners[s->edge];
  }
  p[n++] = {s->hand_x, s->hand_y};
  s->count = n;
  s->previous_x = s->hand_x, s->previous_y = s->hand_y;
  const int64_t x = s->hand_x, y = s->hand_y;
  s->edge_changed = 0;
  switch (s->edge) {
    case 0:
      if (x + v > w - 1) s->hand_y = static_cast<int>(x + v - w + 1), s->hand_x = w - 1, s->edge = 1, s->edge_changed = 1;
      else s->hand_x = static_cast<int>(x + v);
      break;
    case 1:
      if (y + v > h - 1) s->hand_x = static_cast<int>(int64_t{w} + h - v - y - 2), s->hand_y = h - 1, s->edge = 2, s->edge_changed = 1;
      else s->hand_y = static_cast<int>(y + v);
      break;
    case 2:
      if (x - v < 0) s->hand_y = static_cast<int>(h - 1 - (v - x)), s->hand_x = 0, s->edge = 3, s->edge_changed = 1;
      else s->hand_x = static_cast<int>(x - v);
      break;
    case 3:
      if (y - v < 0) s->hand_x = static_cast<int>(v - y), s->hand_y = 0, s->edge = 4, s->edge_changed = 1;
      else s->hand_y = static_cast<int>(y - v);
      break;
    default:
      if (x + v > w / 2 + 1) s->hand_x = w / 2 + 1, s->edge = 5;
      else s->hand_x = static_cast<int>(x + v);
      break;
  }
  // (On a rectangle thinner than a step the hand may leave it: the fill
  // clips the polygon, and the next move turns the corner.)
  return false;
}

// The polygon clipped to the rectangle, in points.
void clip_to_rectangle(const TransitionState* t, Shape* s)
{
  const struct {
    int side, limit;
  } cuts[] = {{CLIP_KEEP_X_ABOVE, 0}, {CLIP_KEEP_Y_ABOVE, 0}, {CLIP_KEEP_X_BELOW, t->width - 1},
              {CLIP_KEEP_Y_BELOW, t->height - 1}};
  for (const auto& c : cuts) {
    if (s->count < 1 || s->count * 2 > kPoints) {
      s->count = 0;
      return;
    }
    s->count = polygon_clip_edge(s->count, s->points, s->spare, c.limit, c.side);
    std::swap(s->points, s->spare);
  }
}

// The sun's ellipse of this step; true once it covers the rectangle.
bool sun_geometry(const TransitionState* t, Shape* s)
{
  const int64_t w = t->width, h = t->height, longer = std::max(w, h), shorter = std::min(w, h);
  s->value = static_cast<int>(std::min<int64_t>(int64_t{s->value ? s->value : 10} + t->speed, INT32_MAX / 2));
  int64_t d = s->value, other = std::max<int64_t>(d * shorter / std::max<int64_t>(longer, 1) + 1, 3);
  if (d % 2 == 0) d++;
  if (other % 2 == 0) other++;
  const int64_t dx = w >= h ? d : other, dy = w >= h ? other : d;
  const int rx = static_cast<int>(dx / 2), ry = static_cast<int>(dy / 2);
  s->count = ellipse_sector_points(s->points, kPoints / 2, rx, ry, 0, 360);
  for (int i = 0; i < s->count; i++) s->points[i].x += static_cast<int>(w / 2 - rx), s->points[i].y += static_cast<int>(h / 2 - ry);
  clip_to_rectangle(t, s);
  for (int i = 0; i < s->count; i++) {
    const PolyPoint p = s->points[i];
    if ((p.x != 0 && p.x != w - 1) || (p.y != 0 && p.y != h - 1)) return false;
  }
  return true;
}

// The star of this step; true once it outgrew four widths.
bool star_geometry(const TransitionState* t, Shape* s)
{
  const int64_t w = t->width, h = t->height;
  s->value = static_cast<int>(std::min<int64_t>(int64_t{s->value ? s->value : 10} + t->speed, INT32_MAX / 2));
  const int64_t S = s->value;
  int64_t e = w >= h ? S : S * w / std::max<int64_t>(h, 1) + 1, f = w >= h ? S * h / std::max<int64_t>(w, 1) + 1 : S;
  e = std::max<int64_t>(e, 1), f = std::max<int64_t>(f, 1);
  if (e >= 4 * w) return true;
  const int64_t g = (w - e) / 2, top = (h - f) / 2;
  const int64_t l = top + static_cast<int64_t>(0.375 * double(f)), m = static_cast<int64_t>(0.4 * double(e));
  const int64_t n = static_cast<int64_t>(0.3 * double(e)), o = top + static_cast<int64_t>(0.6 * double(f));
  const int64_t star[11][2] = {{g, l},
                               {g + m, l},
                               {g + e / 2, top},
                               {g + e - m, l},
                               {g + e - 1, l},
                               {g + e - n, o},
                               {g + e - e / 5, top + f - 1},
                               {g + e / 2, top + f - f / 4},
                               {g + e / 5, top + f - 1},
                               {g + n, o},
                               {g, l}};
  for (int i = 0; i < 11; i++) s->points[i] = {static_cast<int32_t>(star[i][0]), static_cast<int32_t>(star[i][1])};
  s->count = 11;
  clip_to_rectangle(t, s);
  return false;
}

bool geometry(const TransitionState* t, Shape* s)
{
  return t->type == kClock ? clock_geometry(t, s) : t->type == kStar ? star_geometry(t, s) : sun_geometry(t, s);
}

void start_geometry(const TransitionState* t, Shape* s)
{
  s->value = 0;
  s->hand_x = t->width / 2 + t->speed, s->hand_y = 0;
  s->previous_x = t->width / 2, s->previous_y = 0;
  s->edge = s->edge_changed = 0;
}

// The polygon into the mask; its box within the rectangle (w 0 when none).
Box fill_polygon(const TransitionState* t, Shape* s)
{
  Box b{0, 0, 0, 0};
  if (s->count < 1) return b;
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (int i = 0; i < s->count; i++) {
    const PolyPoint p = s->points[i];
    s->coordinates[2 * i] = p.x, s->coordinates[2 * i + 1] = p.y;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  mask_fill_polygon(s->mask, s->coordinates, s->count, s->coordinates + 2 * s->count);
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, t->width - 1), y1 = std::min(y1, t->height - 1);
  if (x1 >= x0 && y1 >= y0) b = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return b;
}

// The new alpha where the mask is set, else 0, in the box.
void alpha_through_mask(const TransitionState* t, Shape* s, Box b)
{
  BitmapLock m{}, a{}, o{};
  if (!bitmap_lock(s->mask, BMLOCK_READ_ONLY, &m)) return;
  if (bitmap_lock(t->new_alpha, BMLOCK_READ_ONLY, &a)) {
    if (bitmap_lock(s->alpha, 0, &o)) {
      for (int y = b.y; y < b.y + b.h; y++) {
        const uint8_t* bits = static_cast<const uint8_t*>(m.pixels) + size_t(y) * m.modulo;
        const uint8_t* in = static_cast<const uint8_t*>(a.pixels) + size_t(y) * a.modulo;
        uint8_t* out = static_cast<uint8_t*>(o.pixels) + size_t(y) * o.modulo;
        for (int x = b.x; x < b.x + b.w; x++) out[x] = mask_bit(bits, x) ? in[x] : 0;
      }
      bitmap_unlock(&o);
    }
    bitmap_unlock(&a);
  }
  bitmap_unlock(&m);
}

// A real-time layer being hidden: its planes cleared where the mask is set.
void clear_through_mask(TransitionState* t, Shape* s, Box b)
{
  const PreparedTriple p = transition_prepared(t);
  if (p.mask) mask_copy_rect(s->mask, b.x, b.y, p.mask, b.x, b.y, b.w, b.h, MASKINVISIBLE, nullptr, 0);
  if (!p.alpha) return;
  BitmapLock m{}, o{};
  if (!bitmap_lock(s->mask, BMLOCK_READ_ONLY, &m)) return;
  if (bitmap_lock(p.alpha, 0, &o)) {
    for (int y = b.y; y < b.y + b.h; y++) {
      const uint8_t* bits = static_cast<const uint8_t*>(m.pixels) + size_t(y) * m.modulo;
      uint8_t* out = static_cast<uint8_t*>(o.pixels) + size_t(y) * o.modulo;
      for (int x = b.x; x < b.x + b.w; x++)
        if (mask_bit(bits, x)) out[x] = 0;
    }
    bitmap_unlock(&o);
  }
  bitmap_unlock(&m);
}

// The new picture through the mask in the box.
ErrorCode compose(TransitionState* t, Shape* s, Box b)
{
  if (b.w <= 0) return ERR_NONE;
  if (t->realtime && t->reverse) {
    clear_through_mask(t, s, b);
    return ERR_NONE;
  }
  if (t->realtime && t->new_mask) mask_copy_rect(t->new_mask, b.x, b.y, s->mask, b.x, b.y, b.w, b.h, MASKAND, nullptr, 0);
  const bool alpha = t->realtime && t->new_alpha && s->alpha;
  if (alpha) alpha_through_mask(t, s, b);
  return fx_roll_compose(t, t->new_picture, b.x, b.y, t->x + b.x, t->y + b.y, b.w, b.h,
                         FXB_NO_PROGRESS | (t->seeking || t->phase == FX_PHASE_SEEK ? FXB_NO_PRESENT : 0),
                         t->old_picture, alpha ? nullptr : s->mask, s->work, alpha ? s->alpha : nullptr);
}

// The last step: the whole new picture, or the layer cleared.
ErrorCode show_whole(TransitionState* t)
{
  if (!t->realtime) return fx_draw_rect(t, 0, 0, t->width, t->height);
  const PreparedTriple p = transition_prepared(t);
  transition_layer_blit(t->reverse ? nullptr : t->new_picture, 0, 0, p.bitmap, p.mask, p.alpha, 0, 0, t->width,
                        t->height, t->width, t->height, t->width, t->height, t->new_mask, t->new_alpha, t,
                        (t->reverse ? FXB_CLEAR : 0) | FXB_NO_PRESENT);
  return ERR_NONE;
}

ErrorCode shape_setup(TransitionState* t)
{
  if (ErrorCode code = fx_private_new(t, sizeof(Shape))) return code;
  auto* s = fx_private<Shape>(t);
  if (t->type == kClock) {
    const int v = t->speed == -3 ? 5 : t->speed == -2 ? 15 : t->speed == -1 ? 10 : t->speed;
    t->speed = std::clamp(v, 1, 30);
  } else {
    t->speed = std::clamp(transition_speed(t->speed, std::max(t->width, t->height), 12, 6, 24), 1, 100);
  }
  if (ErrorCode code = fx_work_bitmap_new(t, &s->work)) return code;
  if (!(s->mask = mask_new(s->work, t->width, t->height, 1, nullptr, 0))) return ERR_ALLOCMASK;
  s->points = static_cast<PolyPoint*>(mem_alloc(sizeof(PolyPoint) * kPoints, 0));
  s->spare = static_cast<PolyPoint*>(mem_alloc(sizeof(PolyPoint) * kPoints, 0));
  s->coordinates = static_cast<int*>(mem_alloc(sizeof(int) * 3 * kPoints, 0));
  if (!s->points || !s->spare || !s->coordinates) return ERR_MEM;
  if (t->realtime && t->new_alpha && !t->reverse &&
      !(s->alpha = alpha_plane_new(t->width, t->height, 1, nullptr, 0)))
    return ERR_ALLOCALPHA;
  // The counting run: the geometry alone until it ends.
  start_geometry(t, s);
  int steps = 1;
  while (!geometry(t, s) && steps < INT32_MAX) steps++;
  t->frame_count = steps;
  start_geometry(t, s);
  return ERR_NONE;
}

}  // namespace

ErrorCode shape_family_step(TransitionState* t, int* done)
{
  if (t->phase == FX_PHASE_SETUP) return shape_setup(t);
  auto* s = fx_private<Shape>(t);
  fx_step_begin(t);
  ErrorCode code = ERR_NONE;
  bool last = false;
  if (t->phase == FX_PHASE_SEEK) {
    // Back to the start, the steps' polygons replayed into the mask, and
    // the whole of it composed once.
    start_geometry(t, s);
    mask_fill_rect(s->mask, 0, 0, t->width, t->height, MASKINVISIBLE);
    if (t->realtime) {
      const PreparedTriple p = transition_prepared(t);
      transition_layer_blit(t->reverse ? t->new_picture : nullptr, 0, 0, p.bitmap, p.mask, p.alpha, 0, 0, t->width,
                            t->height, t->width, t->height, t->width, t->height, t->new_mask, t->new_alpha, t,
                            (t->reverse ? 0 : FXB_CLEAR) | FXB_NO_PRESENT);
    }
    for (int k = 0; k < t->frame && !last; k++) {
      last = geometry(t, s);
      if (!last) fill_polygon(t, s);
    }
    code = last ? show_whole(t) : compose(t, s, Box{0, 0, t->width, t->height});
  } else {
    last = geometry(t, s);
    code = last ? show_whole(t) : compose(t, s, fill_polygon(t, s));
  }
  fx_finish_step(t);
  if (done) *done = last;
  return code;
}

void shape_family_release(TransitionState* t, int)
{
  auto* s = fx_private<Shape>(t);
  if (!s) return;
  bitmap_free(s->work);
  plane_free(s->mask);
  plane_free(s->alpha);
  mem_free(s->points);
  mem_free(s->spare);
  mem_free(s->coordinates);
}
