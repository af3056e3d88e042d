// The backing store of a display window: refreshes copy the display's
// pixels into it (on the main thread, or on the caller's for
// REFRESH_ON_CALLER, which queues the present), the window's surface shows
// it, stretched when the display is scaled, and the paint shows it again
// after the window was exposed or resized.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/inbox.h"
#include "platform/sdl/window_native.h"

namespace {

// Stays -1 until window_present_install registers the flag; refresh_display posts it only when it
// is 0 or more.
int g_present_flag = -1;
constexpr size_t kQueuedMax = 16;

// True also for a surface that needs no lock. After true the caller must call unlock, after false
// it must not touch the pixels.
bool lock(SDL_Surface* s) { return !SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0; }
void unlock(SDL_Surface* s)
{
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// An SDL view of pixels the layer owns, remade when they moved or resized.
SDL_Surface* view_of(SDL_Surface** view, std::vector<uint32_t>& pixels, int w, int h)
{
  // The sign test comes before the casts, as a negative size would turn into a huge size_t. The
  // product is taken in size_t so that large stores don't overflow int.
  if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return nullptr;
  // The view borrows the vector's memory, so a reallocation leaves it pointing at freed pixels;
  // comparing data() catches that even when the size is the same. Freeing the view leaves the
  // pixels to the vector.
  if (*view && ((*view)->pixels != pixels.data() || (*view)->w != w || (*view)->h != h)) {
    SDL_FreeSurface(*view);
    *view = nullptr;
  }
  if (!*view) *view = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
  return *view;
}

// Copies w x h of rows (pitch bytes apart, XRGB) from (sx, sy) to (dx, dy) of
// the display's area of the surface, the rows from top down (above them the
// menu strip), cut to both.
void copy_to_surface(const uint32_t* pixels, int pw, int ph, int sx, int sy, SDL_Surface* dst, int top, int dx, int dy,
                     int w, int h, SDL_Rect* done)
{
  *done = {0, 0, 0, 0};
  // The lock comes last in the test: an empty cut returns before it is taken, so nothing has to be
  // unlocked on that path. The cut works in display rows, so a surface of 480 rows with a top of
  // 20 offers 460.
  if (!clip_copy(&sx, &sy, &dx, &dy, &w, &h, pw, ph, dst->w, dst->h - top) || !lock(dst)) return;
  // Added only after the cut, which knows nothing of the strip; from here on dy, and so done, is
  // in surface rows.
  dy += top;
  const uint8_t* from = reinterpret_cast<const uint8_t*>(pixels + static_cast<size_t>(sy) * pw + sx);
  uint8_t* to = static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(dy) * dst->pitch +
                static_cast<size_t>(dx) * dst->format->BytesPerPixel;
  if (dst->format->format == SDL_PIXELFORMAT_RGB888) {
    size_t row = static_cast<size_t>(w) * 4;
    // When the copied width fills both the source row and the surface's pitch there are no gaps
    // between rows, and one memcpy takes them all. Otherwise each row needs its own start on both
    // sides.
    if (row == static_cast<size_t>(pw) * 4 && row == static_cast<size_t>(dst->pitch)) {
      std::memcpy(to, from, row * static_cast<size_t>(h));
    } else {
      for (int i = 0; i < h; i++) std::memcpy(to + static_cast<size_t>(i) * dst->pitch, from + static_cast<size_t>(i) * pw * 4, row);
    }
  } else {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, from, pw * 4, dst->format->format, to, dst->pitch);
  }
  unlock(dst);
  *done = {dx, dy, w, h};
}

// Stretches the whole of src over dr of the display's area of dst (the rows
// from top down; nearest, or linear when smooth), cut to that area.
void stretch_to_surface(SDL_Surface* src, SDL_Surface* dst, int top, SDL_Rect dr, bool smooth, SDL_Rect* done)
{
  *done = {0, 0, 0, 0};
  if (!src || dr.w <= 0 || dr.h <= 0) return;
  auto stretch = smooth ? SDL_SoftStretchLinear : SDL_SoftStretch;
  // Tested before top is added, while dr still counts from the display's first row. The direct
  // stretch needs a target rectangle within the surface and the same pixel format on both sides;
  // anything else goes through tmp.
  bool inside = dr.x >= 0 && dr.y >= 0 && dr.x + dr.w <= dst->w && dr.y + dr.h <= dst->h - top;
  dr.y += top;
  if (inside && dst->format->format == src->format->format) {
    if (stretch(src, nullptr, dst, &dr) == 0) *done = dr;
    return;
  }
  // The picture is stretched to its full size first and cut by the blit afterwards, so the scale
  // stays right when part of it lies outside. With dr.x = -10 and dr.w = 100, columns 10 to 99 of
  // tmp are shown.
  SDL_Surface* tmp = SDL_CreateRGBSurfaceWithFormat(0, dr.w, dr.h, 32, src->format->format);
  if (!tmp) return;
  if (stretch(src, nullptr, tmp, nullptr) == 0) {
    SDL_Rect to = dr, area{0, top, dst->w, dst->h - top};
    // Keeps the blit off the menu strip: with top = 20 and a dr.y of -5 on entry, the picture
    // starts at surface row 15, and rows 15 to 19 must not be drawn. The clip is lifted afterwards
    // because the other drawing uses the same surface.
    SDL_SetClipRect(dst, &area);
    // SDL writes the rectangle left after clipping back into to, which makes it the exact area to
    // update.
    if (SDL_BlitSurface(tmp, nullptr, dst, &to) == 0) *done = to;
    SDL_SetClipRect(dst, nullptr);
  }
  SDL_FreeSurface(tmp);
}

// Takes surface coordinates, strip included. The copy functions leave an empty rectangle when they
// drew nothing, and that is skipped here.
void update(SDL_Window* window, const SDL_Rect& r)
{
  if (r.w > 0 && r.h > 0) SDL_UpdateWindowSurfaceRects(window, &r, 1);
}

// Shows one blit of the store. Main thread, store lock held.
void present(DisplayWindow* w, const StoreBlit& b)
{
  DisplayWindowNative* n = w->native;
  SDL_Surface* surface = window_surface(n);
  if (!surface) return;
  WindowSpec* s = w->spec;
  const int top = w->menu_height;
  SDL_Rect done{};
  // store_copy has already put these pixels on the surface, with the letterbox counted into dx and
  // dy. Only the strip's height is missing before the update.
  if (b.shown) {
    done = {b.dx, b.dy + top, b.w, b.h};
  } else if (n->layered) {
    copy_to_surface(n->layered_pixels.data(), n->layered_w, n->layered_h, b.sx, b.sy, surface, top, b.dx, b.dy, b.w,
                    b.h, &done);
  } else if (b.dw && b.dh) {
    // The stretch takes the whole store, whatever part the refresh changed; sx, sy, w and h of the
    // blit play no role here.
    SDL_Surface* view = view_of(&n->dib_surface, n->dib, w->dib_width, w->dib_height);
    stretch_to_surface(view, surface, top, {b.dx + s->letterbox_left, b.dy + s->letterbox_top, b.dw, b.dh},
                       s->smooth_scale != 0, &done);
  } else {
    // The blit's place is in store coordinates; the letterbox offsets move it to where the store
    // sits in the window.
    copy_to_surface(n->dib.data(), w->dib_width, w->dib_height, b.sx, b.sy, surface, top, b.dx + s->letterbox_left,
                    b.dy + s->letterbox_top, b.w, b.h, &done);
  }
  update(n->window, done);
}

// Premultiplies the source into the layered pixels, whose alpha came with
// the opening. Store lock held.
bool copy_layered(DisplayWindowNative* n, const PixelView* src, int sx, int sy, int dx, int dy, int w, int h)
{
  if (!clip_copy(&sx, &sy, &dx, &dy, &w, &h, src->width, src->height, n->layered_w, n->layered_h)) return false;
  for (int i = 0; i < h; i++) {
    // Rows are stepped in bytes, since row_bytes may be larger than width * 4; sx is then added in
    // pixels.
    const uint32_t* from = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src->pixels) +
                                                             static_cast<size_t>(sy + i) * src->row_bytes) + sx;
    uint32_t* to = n->layered_pixels.data() + static_cast<size_t>(dy + i) * n->layered_w + dx;
    for (int j = 0; j < w; j++) {
      // The alpha is read from the target and written back unchanged, so repeated refreshes don't
      // wear it down; the source's top byte is ignored. With alpha 128 a red of 200 becomes 200 *
      // 128 / 255 = 100, and with alpha 0 the pixel becomes 0.
      uint32_t a = to[j] >> 24, c = from[j];
      uint32_t r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, bl = (c & 0xFF) * a / 255;
      to[j] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
  }
  return true;
}

// The copy of a refresh into the store (steps 2 to 9 of the refresh), on
// whichever thread, and into show (the window's surface, main thread only)
// when it can go there unscaled: false when nothing is to be shown. Store
// lock held.
bool store_copy(const PixelView* src, int sx, int sy, DisplayWindow* w, int dx, int dy, int cw, int ch, int scaled_w,
                int scaled_h, uint32_t flags, SDL_Surface* show, StoreBlit* out)
{
  DisplayWindowNative* n = w->native;
  WindowSpec* s = w->spec;
  // The row length is compared in 64 bits, as width * 4 could overflow int. Rows shorter than
  // their pixels would make the copies below read past them.
  if (!n->open || !src || !src->pixels || src->width < 0 || src->height < 0 ||
      int64_t{src->row_bytes} < int64_t{src->width} * 4)
    return false;
  if (n->layered) {
    // A layered window never uses the dib. Whatever part was refreshed, the blit covers all of the
    // layered pixels.
    if (!copy_layered(n, src, sx, sy, dx, dy, cw, ch)) return false;
    *out = {0, 0, 0, 0, n->layered_w, n->layered_h, 0, 0, false};
    return true;
  }
  if (w->size_dragging) return false;
  // Overrides both ways of scaling, the size given by the caller and the engine's flag.
  if (flags & REFRESH_NO_SCALE) {
    scaled_w = scaled_h = 0;
    flags &= ~REFRESH_SCALE_ENGINE;
  }
  bool scaled = (flags & REFRESH_SCALE_ENGINE) && s->autoscale && s->scale_width && s->scale_height;
  // Both sizes must be nonzero; one alone counts as not given.
  bool given = scaled_w && scaled_h;
  int dib_w = 0, dib_h = 0;
  // Chooses the store's size. A given size keeps the source's own dimensions, engine scaling uses
  // the work area, and otherwise the store is the client area less the letterbox: a client width
  // of 800 with 40 on each side gives 720.
  if (given) {
    dib_w = src->width, dib_h = src->height;
  } else if (scaled) {
    dib_w = s->work_width, dib_h = s->work_height;
  } else {
    dib_w = n->client_w - s->letterbox_left - s->letterbox_right;
    dib_h = n->client_h - s->letterbox_top - s->letterbox_bottom;
    // Without a client size the store keeps the size it has; if it has none yet, the next test
    // ends the refresh.
    if (n->client_w <= 0 || n->client_h <= 0) dib_w = w->dib_width, dib_h = w->dib_height;
  }
  if (dib_w <= 0 || dib_h <= 0) return false;
  // A new size drops the old picture: assign zeroes every pixel, so a partial refresh right after
  // a resize leaves the rest black until it is refreshed too.
  if (dib_w != w->dib_width || dib_h != w->dib_height) {
    try {
      n->dib.assign(static_cast<size_t>(dib_w) * static_cast<size_t>(dib_h), 0);
    } catch (const std::bad_alloc&) {
      // The vector and the recorded size must agree, since the drawing and painting code indexes
      // the one by the other. With both at zero, the next refresh tries the allocation again.
      n->dib.clear();
      w->dib_width = w->dib_height = 0;
      return false;
    }
    w->dib_width = dib_w, w->dib_height = dib_h;
  }
  int x0 = sx, y0 = sy, x1 = dx, y1 = dy, cut_w = cw, cut_h = ch;
  bool copied = clip_copy(&x0, &y0, &x1, &y1, &cut_w, &cut_h, src->width, src->height, dib_w, dib_h);
  // Unscaled on the main thread, each row goes on from the store into the
  // window's surface while it is still in the cache.
  SDL_Surface* to = given || scaled || !show || show->format->format != SDL_PIXELFORMAT_RGB888 ? nullptr : show;
  const int top = w->menu_height;  // the surface's rows above the display's
  // A second cut, from the store to the surface, starting from what the first one left. tx, ty are
  // store coordinates and ux, uy display coordinates, which differ by the letterbox.
  int tx = x1, ty = y1, ux = x1 + s->letterbox_left, uy = y1 + s->letterbox_top, tw = cut_w, th = cut_h;
  // The lock is again the last step, so to stays set only while the surface is locked. On any
  // failure the store is still filled, and present copies from it instead.
  if (to && !(copied && clip_copy(&tx, &ty, &ux, &uy, &tw, &th, dib_w, dib_h, to->w, to->h - top) && lock(to)))
    to = nullptr;
  // With equal strides and a cut as wide as the store, x1 must be 0 too, so the rows follow each
  // other without gaps on both sides.
  if (!to && copied && cut_w == dib_w && src->row_bytes == dib_w * 4 && x0 == 0) {
    // Whole rows both sides: one copy, which memcpy streams past the caches.
    std::memcpy(n->dib.data() + static_cast<size_t>(y1) * dib_w,
                reinterpret_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y0) * src->row_bytes,
                static_cast<size_t>(cut_h) * src->row_bytes);
  } else if (copied) {
    for (int i = 0; i < cut_h; i++) {
      const uint8_t* from = reinterpret_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y0 + i) * src->row_bytes +
                            static_cast<size_t>(x0) * 4;
      uint32_t* row = n->dib.data() + static_cast<size_t>(y1 + i) * dib_w;
      std::memcpy(row + x1, from, static_cast<size_t>(cut_w) * 4);
      int r = y1 + i;
      // Rows the second cut removed go into the store but not onto the surface. With top = 20, uy
      // = 30 and ty = 10, store row 12 lands on surface row 20 + 30 + 12 - 10 = 52.
      if (to && r >= ty && r < ty + th)
        std::memcpy(static_cast<uint8_t*>(to->pixels) + static_cast<size_t>(top + uy + r - ty) * to->pitch +
                        static_cast<size_t>(ux) * 4,
                    row + tx, static_cast<size_t>(tw) * 4);
    }
  }
  if (to) unlock(to);
  // The stretch goes to the spec's scale size; scaled_w and scaled_h only select this path. The
  // size is remembered so that window_paint can repeat the stretch. The result doesn't depend on
  // copied, because the whole store is shown.
  if (given || scaled) {
    *out = {0, 0, 0, 0, dib_w, dib_h, s->scale_width, s->scale_height, false};
    w->last_scale_width = s->scale_width, w->last_scale_height = s->scale_height;
    return s->scale_width > 0 && s->scale_height > 0;
  }
  // Zeros tell the next paint that the last refresh was not scaled.
  w->last_scale_width = w->last_scale_height = 0;
  *out = to ? StoreBlit{tx, ty, ux, uy, tw, th, 0, 0, true} : StoreBlit{x1, y1, x1, y1, cut_w, cut_h, 0, 0, false};
  return copied;
}

int32_t op_refresh(void* target, intptr_t source, intptr_t flags, intptr_t args)
{
  auto* w = static_cast<DisplayWindow*>(target);
  auto* a = reinterpret_cast<const RefreshArgs*>(args);
  DisplayWindowNative* n = w->native;
  if (!n || !a) return 0;
  // Held over the copy and the present, so no other thread can resize or refill the store between
  // them. The mutex is not recursive: store_copy and present must not take it themselves.
  std::lock_guard<std::mutex> hold(n->store_lock);
  StoreBlit b{};
  if (store_copy(reinterpret_cast<const PixelView*>(source), a->source_x, a->source_y, w, a->dest_x, a->dest_y,
                 a->width, a->height, a->scaled_width, a->scaled_height, static_cast<uint32_t>(flags),
                 window_surface(n), &b))
    present(w, b);
  return 0;
}

// The presents the callers of REFRESH_ON_CALLER queued.
void present_queued()
{
  // The queued blits hold coordinates and no pixels, so each shows what the store contains now,
  // which may be newer than the refresh that queued it. If the store shrank meanwhile,
  // copy_to_surface cuts them to its new size. Clearing under the same lock loses no blit added in
  // between.
  for (DisplayWindow* w : open_windows()) {
    DisplayWindowNative* n = w->native;
    std::lock_guard<std::mutex> hold(n->store_lock);
    for (const StoreBlit& b : n->queued) present(w, b);
    n->queued.clear();
  }
}

// ---- Direct drawing -------------------------------------------------------------------
struct Target {
  uint32_t* pixels;
  int w, h;
  size_t pitch;  // in pixels
};

void plot(const Target& t, int x, int y, uint32_t c)
{
  // Each point is tested on its own, so line can run outside the target without being cut first.
  if (x >= 0 && y >= 0 && x < t.w && y < t.h) t.pixels[static_cast<size_t>(y) * t.pitch + x] = c;
}

template <class Plot>
void line(int x1, int y1, int x2, int y2, Plot p)
{
  // Bresenham's algorithm with dy kept negative, in 64 bits because the distance between two int
  // coordinates can exceed int. From (0,0) to (3,1), err starts at 2 and the points are (0,0),
  // (1,0), (2,1), (3,1).
  int64_t dx = std::abs(int64_t{x2} - x1), dy = -std::abs(int64_t{y2} - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64_t err = dx + dy;
  for (int x = x1, y = y1;;) {
    p(x, y);
    if (x == x2 && y == y2) break;
    // Taken once, before either step changes err, so both tests judge the same point; a diagonal
    // move passes both.
    int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

struct DrawArgs {
  int op;
  const GuiDrawArgs* a;
};

// Draws into one target; the changed rectangle (target coordinates) into out.
void draw(const Target& t, const DrawArgs& d, uint32_t c, int ox, int oy, SDL_Rect* changed)
{
  const GuiDrawArgs& a = *d.a;
  if (d.op == GUI_FILL_RECT) {
    // clip_copy serves as a plain rectangle cut here: sx and sy are dummies, and the pretended
    // source is so large that in practice the target's edges decide.
    int x = a.x + ox, y = a.y + oy, w = a.width, h = a.height, sx = 0, sy = 0;
    *changed = {0, 0, 0, 0};
    if (!clip_copy(&sx, &sy, &x, &y, &w, &h, INT32_MAX / 2, INT32_MAX / 2, t.w, t.h)) return;
    for (int i = 0; i < h; i++) std::fill_n(t.pixels + static_cast<size_t>(y + i) * t.pitch + x, w, c);
    *changed = {x, y, w, h};
  } else if (d.op == GUI_WRITE_PIXEL) {
    plot(t, a.x + ox, a.y + oy, c);
    *changed = {a.x + ox, a.y + oy, 1, 1};
  } else {
    line(a.x1 + ox, a.y1 + oy, a.x2 + ox, a.y2 + oy, [&](int x, int y) { plot(t, x, y, c); });
    // Both ends are drawn, hence the + 1: from x = 2 to x = 5 makes 4 columns. This box and the
    // pixel's are not cut to the target; op_draw does that before the update.
    int l = std::min(a.x1, a.x2) + ox, tp = std::min(a.y1, a.y2) + oy;
    *changed = {l, tp, std::abs(a.x2 - a.x1) + 1, std::abs(a.y2 - a.y1) + 1};
  }
}

int32_t op_draw(int op, void* target, intptr_t args)
{
  auto* w = static_cast<DisplayWindow*>(target);
  DisplayWindowNative* n = w->native;
  auto* a = reinterpret_cast<const GuiDrawArgs*>(args);
  if (!n || !n->open || !a) return 0;
  std::lock_guard<std::mutex> hold(n->store_lock);
  DrawArgs d{op, a};
  uint32_t rgb = a->colour & 0xFFFFFF;
  SDL_Rect changed{};
  // Drawn into the store without the letterbox, so that a later paint shows it again. The surface
  // gets its own drawing below, with the letterbox added and the colour in its own format.
  if (!n->dib.empty()) draw({n->dib.data(), w->dib_width, w->dib_height, static_cast<size_t>(w->dib_width)}, d, rgb, 0, 0, &changed);
  SDL_Surface* surface = n->layered ? nullptr : window_surface(n);
  const int top = w->menu_height;  // the display's rows start below the strip
  // Points are written as 32-bit values, so a surface of another depth is left alone and the
  // drawing stays in the store.
  if (!surface || surface->format->BytesPerPixel != 4 || surface->h <= top || !lock(surface)) return 0;
  uint32_t mapped = SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  size_t pitch = static_cast<size_t>(surface->pitch / 4);
  // The target begins at the first row below the strip. Row 0 is therefore the display's top, and
  // the bounds tests keep the drawing out of the menu.
  draw({static_cast<uint32_t*>(surface->pixels) + static_cast<size_t>(top) * pitch, surface->w, surface->h - top,
        pitch},
       d, mapped, w->spec->letterbox_left, w->spec->letterbox_top, &changed);
  unlock(surface);
  SDL_Rect all{0, 0, surface->w, surface->h - top};
  SDL_Rect shown{};
  // The second draw has overwritten changed with surface columns and display rows. It may still
  // stick out of the window, so it is cut before top is added.
  if (SDL_IntersectRect(&changed, &all, &shown)) {
    shown.y += top;
    update(n->window, shown);
  }
  return 0;
}

int32_t op_fill(void* t, intptr_t a, intptr_t, intptr_t) { return op_draw(GUI_FILL_RECT, t, a); }
int32_t op_pixel(void* t, intptr_t a, intptr_t, intptr_t) { return op_draw(GUI_WRITE_PIXEL, t, a); }
int32_t op_line(void* t, intptr_t a, intptr_t, intptr_t) { return op_draw(GUI_DRAW_LINE, t, a); }

}  // namespace

// Fetches the surface on first use and keeps it until window_store_release sets it to null. SDL
// owns it, so it is never freed here. A newly fetched one is blackened and gets its menu strip
// before anyone draws on it.
SDL_Surface* window_surface(DisplayWindowNative* n)
{
  if (!n->window) return nullptr;
  if (!n->surface) {
    n->surface = SDL_GetWindowSurface(n->window);
    if (n->surface) SDL_FillRect(n->surface, nullptr, SDL_MapRGB(n->surface->format, 0, 0, 0));
    // Callers here hold store_lock, so the strip's painting must not take it.
    if (n->surface && n->owner) window_strip_paint(n->owner, n->surface);
  }
  return n->surface;
}

void window_paint(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  std::lock_guard<std::mutex> hold(n->store_lock);
  SDL_Surface* surface = window_surface(n);
  if (!surface) return;
  // A window lower than its menu leaves an area of 0 rows instead of a negative height: a menu of
  // 30 on a surface of 20 gives a top of 20.
  const int top = std::min(w->menu_height, surface->h);
  SDL_Rect done{};
  if (n->layered) {
    copy_to_surface(n->layered_pixels.data(), n->layered_w, n->layered_h, 0, 0, surface, top, 0, 0, n->layered_w,
                    n->layered_h, &done);
  } else if (!n->dib.empty()) {
    PaintPlan p = paint_plan(w->spec->style, surface->w, surface->h - top, w->dib_width, w->dib_height,
                             w->last_scale_width, w->last_scale_height, w->spec->letterbox_left,
                             w->spec->letterbox_top);
    SDL_Rect area{0, top, surface->w, surface->h - top};
    // Clears the area below the strip before the picture is drawn, never after, or the picture
    // would be lost.
    if (p.fill) SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, 0, 0, 0));
    // A plan without a size means no stretch: the store is copied pixel for pixel to the planned
    // place.
    if (p.width && p.height)
      stretch_to_surface(view_of(&n->dib_surface, n->dib, w->dib_width, w->dib_height), surface, top,
                         {p.x, p.y, p.width, p.height}, w->spec->smooth_scale != 0, &done);
    else
      copy_to_surface(n->dib.data(), w->dib_width, w->dib_height, 0, 0, surface, top, p.x, p.y, w->dib_width,
                      w->dib_height, &done);
  }
  window_strip_paint(w, surface);
  // Shows the whole surface, strip included, which is why done goes unused in this function.
  SDL_UpdateWindowSurface(n->window);
}

void window_store_release(DisplayWindowNative* n)
{
  std::lock_guard<std::mutex> hold(n->store_lock);
  // The SDL views go before the vectors they point into are emptied.
  if (n->dib_surface) SDL_FreeSurface(n->dib_surface);
  if (n->layered_surface) SDL_FreeSurface(n->layered_surface);
  n->dib_surface = n->layered_surface = nullptr;
  n->dib.clear();
  n->dib.shrink_to_fit();
  n->layered = false;
  n->layered_pixels.clear();
  n->layered_pixels.shrink_to_fit();
  n->layered_w = n->layered_h = 0;
  // Only forgotten, since it belongs to SDL; the next window_surface call asks for it again.
  n->surface = nullptr;
  // Must go to zero with the dib, or a refresh of the same size would skip the allocation and
  // write into an empty vector.
  if (n->owner) n->owner->dib_width = n->owner->dib_height = 0;
}

void window_stop_layered(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  std::lock_guard<std::mutex> hold(n->store_lock);
  if (!n->layered) return;
  n->layered = false;
  n->layered_pixels.clear();
  n->layered_w = n->layered_h = 0;
}

void window_layered_update(DisplayWindow* w)
{
  DisplayWindowNative* n = w->native;
  std::lock_guard<std::mutex> hold(n->store_lock);
  if (n->layered) present(w, {0, 0, 0, 0, n->layered_w, n->layered_h, 0, 0, false});
}

void window_present_install()
{
  gui_request_register(GUI_REFRESH, op_refresh);
  gui_request_register(GUI_FILL_RECT, op_fill);
  gui_request_register(GUI_WRITE_PIXEL, op_pixel);
  gui_request_register(GUI_DRAW_LINE, op_line);
  // A repeated install keeps the flag it already has.
  if (g_present_flag < 0) g_present_flag = inbox_flag_register(present_queued);
}

void refresh_display(const PixelView* src, int sx, int sy, DisplayWindow* w, int dx, int dy, int width, int height,
                     int scaled_w, int scaled_h, uint32_t flags)
{
  // Otherwise the work goes through the request table to op_refresh. Its arguments live on this
  // stack, so they are valid only until this function returns.
  if (!(flags & REFRESH_ON_CALLER) || gui_request_direct()) {
    RefreshArgs a{sx, sy, dx, dy, width, height, scaled_w, scaled_h};
    gui_request_run(GUI_REFRESH, w, reinterpret_cast<intptr_t>(src), static_cast<intptr_t>(flags),
                    reinterpret_cast<intptr_t>(&a));
    return;
  }
  DisplayWindowNative* n = w->native;
  if (!n) return;
  {
    std::lock_guard<std::mutex> hold(n->store_lock);
    StoreBlit b{};
    // The null surface keeps this thread off the window's surface; the copy goes to the store
    // alone. The source pixels are no longer needed once this returns, as the queue refers to the
    // store.
    if (!store_copy(src, sx, sy, w, dx, dy, width, height, scaled_w, scaled_h, flags, nullptr, &b)) return;
    // A stretch shows the whole store, as does a queue that grew too long.
    if (b.dw || n->layered) n->queued.assign(1, b);
    else if (n->queued.size() >= kQueuedMax) n->queued.assign(1, {0, 0, 0, 0, w->dib_width, w->dib_height, 0, 0, false});
    else n->queued.push_back(b);
  }
  // Posted after the lock is released, so that a main thread woken at once doesn't have to wait
  // for it.
  if (g_present_flag >= 0) inbox_flag_post(g_present_flag);
}

void window_fill_rect(DisplayWindow* w, int x, int y, int width, int height, uint32_t colour)
{
  // Filled by position: the rectangle, then the line's two ends, then the colour. A change in the
  // order of GuiDrawArgs would silently break all three callers.
  GuiDrawArgs a{x, y, width, height, 0, 0, 0, 0, colour};
  gui_request_run(GUI_FILL_RECT, w, reinterpret_cast<intptr_t>(&a), 0, 0);
}

void window_write_pixel(DisplayWindow* w, int x, int y, uint32_t colour)
{
  GuiDrawArgs a{x, y, 0, 0, 0, 0, 0, 0, colour};
  gui_request_run(GUI_WRITE_PIXEL, w, reinterpret_cast<intptr_t>(&a), 0, 0);
}

void window_draw_line(DisplayWindow* w, int x1, int y1, int x2, int y2, uint32_t colour)
{
  GuiDrawArgs a{0, 0, 0, 0, x1, y1, x2, y2, colour};
  gui_request_run(GUI_DRAW_LINE, w, reinterpret_cast<intptr_t>(&a), 0, 0);
}
