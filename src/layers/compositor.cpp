/*
 * Rebuilds rectangles of a picture from its background, layers and sprites, and copies them to the
 * output. A change usually enters through draw_layer or refresh_rect, which lead to redraw_rect or
 * to the display's list of dirty rectangles. redraw_rect cuts the rectangle to the picture, has it
 * composed into the work buffer and then presents the same rectangle, so composing has to come
 * first. Within a layer the order is shadow, border, object, each cut to the clip region's box
 * before it is blitted.
 */
#include "layers/compositor.h"

#include <algorithm>
#include <cstdint>

#include "core/error/error.h"
#include "display/clip_region.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "layers/dirty_rects.h"
#include "layers/layer_border.h"
#include "layers/layer_render.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/effects/effect_ops.h"
#include "pixel/kernels/clip_blit_rect.h"

namespace {

// Null until a painter is installed; layers_compose_rect tests it before the call and otherwise
// leaves sprites out.
SpritePainter g_sprite_painter = nullptr;

// The layer system's blits into a bitmap of its own: the clip region given
// (a clip mask applies), no sprites, no output planes.
constexpr int kObjectBlit = SBLIT_NO_SPRITES | SBLIT_KEEP_PLANES;
// The copy of the work buffer to the display: no clip region, no sprites.
constexpr int kPresentBlit = SBLIT_IGNORE_CLIP | SBLIT_NO_SPRITES;

const BitmapHandle* background_of(const DisplayRecord* d, const BgPicRecord* p, int options)
{
  // The first matching option wins, so COMPOSE_UNSCALED overrides the others. Without one, the
  // base buffer serves only the picture that this display is showing. The result can be null, in
  // which case the caller paints no background and goes on to the layers.
  if (options & COMPOSE_UNSCALED) return p->logical_bitmap;
  if (options & COMPOSE_CURRENT) return p->cur_bitmap;
  if (options & COMPOSE_BASE_BUFFER) return d ? d->base_buffer : nullptr;
  if (d && d->output.bgpic == p && d->base_buffer) return d->base_buffer;
  return p->cur_bitmap;
}

LayerRect clip_box(const ClipRegion* c) { return LayerRect{c->x, c->y, c->width, c->height}; }

// The shadow's colour through its alpha plane where the shadow meets the
// area: through a picture of the colour where a clip mask has its say.
void compose_shadow(VmState* s, const pmLayer* l, LayerState* st, BitmapHandle* target, const LayerRect& area,
                    const ClipRegion* clip)
{
  const LayerRect rect = layer_shadow_rect(s, l, st);
  const LayerRect part = rect_intersect(area, rect);
  if (part.empty() || !st->shadow_alpha) return;
  const uint32_t colour = l->shadow_color & 0xFFFFFF;
  // Offset of the visible part inside the shadow: a shadow at x 10 met by an area starting at x 25
  // is read from column 15.
  const int sx = part.x - rect.x, sy = part.y - rect.y;
  if (clip && clip->mask) {
    // The fill is as large as the whole shadow so that the same sx, sy address both it and the
    // shadow's alpha plane. Only the part that will be blitted gets the colour.
    BitmapHandle* fill = bitmap_new(rect.width, rect.height, 0, nullptr);
    if (!fill) return;
    bitmap_fill_rect(fill, sx, sy, part.width, part.height, 0xFF000000u | colour);
    safe_blit(s, fill, sx, sy, target, part.x, part.y, part.width, part.height, rect.width, rect.height,
              target->width, target->height, kObjectBlit, nullptr, st->shadow_alpha, clip);
    bitmap_free(fill);
    return;
  }
  alpha_blend_blit_clipped(st->shadow_alpha, sx, sy, target, part.x, part.y, part.width, part.height, rect.width,
                           rect.height, target->width, target->height, colour, COVERAGE_BLEND, nullptr, 255, nullptr,
                           0, nullptr, nullptr, 0);
}

// The border where it meets the area, at the layer's opacity (faded by a
// transition); true when the border is the whole picture.
bool compose_border(VmState* s, const pmLayer* l, LayerState* st, BitmapHandle* target, const LayerRect& area,
                    const ClipRegion* clip)
{
  // False lets compose_layer go on to the object, so a border that cannot be made does not take
  // the layer's picture with it.
  if (layer_ensure_border(s, l, st) != ERR_NONE || !st->border_bitmap) return false;
  const LayerRect rect = layer_border_rect(st);
  const LayerRect part = rect_intersect(area, rect);
  if (!part.empty()) {
    const int opacity = 255 - l->transparency;
    // A border_fade of 0 means no fade, so running values are stored one higher. With transparency
    // 55 the opacity is 200; border_fade 128 gives 127 * 200 / 255 = 99, and the blit below
    // receives transparency 156.
    const int faded = l->border_fade ? static_cast<int>((l->border_fade - 1) * int64_t{opacity} / 255) : opacity;
    layer_blit_blend(s, st->border_bitmap, st->border_mask, st->border_alpha, part.x - rect.x, part.y - rect.y,
                     rect.width, rect.height, target, part.x, part.y, part.width, part.height, 255 - faded, clip);
  }
  // Asked even when no part of the border meets the area, because the answer decides whether the
  // object is drawn at all.
  const LayerKindOps* ops = layer_kind_ops(static_cast<int>(l->kind));
  return ops && ops->border_is_whole && ops->border_is_whole(l, st);
}

// One layer over the area (the composed rectangle): shadow, border, object.
void compose_layer(VmState* s, const pmLayer* l, BitmapHandle* target, const LayerRect& rect, int options)
{
  // The unscaled composition needs the geometry of the transformed state, to match the logical
  // pixels of its background; the other modes use the current state.
  LayerState* st = (options & COMPOSE_UNSCALED) ? l->transformed : l->current;
  if (!st) return;
  const ClipRegion* clip = st->clip_region;
  // Cutting to the region's box here covers blits that know nothing of regions, such as
  // bitmap_mix. The region itself is still passed on for its mask.
  const LayerRect area = clip ? rect_intersect(rect, clip_box(clip)) : rect;
  if (area.empty()) return;
  if (l->shadow_on) {
    // A layer whose pixels cannot be found is left out whole; a shadow
    // without the memory for its plane only leaves out the shadow.
    const ErrorCode code = layer_ensure_shadow(s, l, st);
    if (code && code != ERR_ALLOCALPHA) return;
    if (!code) compose_shadow(s, l, st, target, area, clip);
  }
  if (l->border_on && compose_border(s, l, st, target, area, clip)) return;
  const LayerRect drawn{st->drawn_x, st->drawn_y, st->drawn_width, st->drawn_height};
  const LayerRect part = rect_intersect(area, drawn);
  if (part.empty()) return;
  LayerPixels px;
  if (layer_source_bitmaps(s, l, st, 1, 1, -1, &px) != ERR_NONE || !px.bitmap) return;
  int sx = part.x - drawn.x, sy = part.y - drawn.y;
  // Filtered pixels are addressed from the drawn rectangle's corner alone. Unfiltered ones still
  // need the state's own source offset added, or the wrong section of the source would show.
  if (!px.filtered) {
    sx += state_source_x(static_cast<int>(l->kind), st);
    sy += state_source_y(static_cast<int>(l->kind), st);
  }
  layer_blit_blend(s, px.bitmap, px.mask, px.alpha, sx, sy, px.width, px.height, target, part.x, part.y, part.width,
                   part.height, l->transparency, clip);
}

bool shown(const pmLayer* l) { return l->kind != OBJ_NOOBJECT && !l->hidden && !l->pending; }

// The work buffer's rectangle to the output's colour bitmap (the window
// for normal output).
void present_work_rect(VmState* s, DisplayRecord* d, int x, int y, int width, int height)
{
  const OutputState& o = d->output;
  // Selected outputs such as a brush have no window to update, so the work buffer is not copied to
  // them.
  if (!d->work_buffer || output_kind_is_selection(o.device.kind)) return;
  const BgPicRecord* p = o.current_bgpic;
  safe_blit(s, d->work_buffer, x, y, o.device.target_bitmap, x, y, width, height, d->work_buffer->width,
            d->work_buffer->height, p->cur_width, p->cur_height, kPresentBlit, nullptr, nullptr, nullptr);
}

}  // namespace

void compositor_set_sprite_painter(SpritePainter painter) { g_sprite_painter = painter; }

void layers_compose_rect(VmState* s, DisplayRecord* d, BgPicRecord* p, BitmapHandle* target, int x, int y, int width,
                         int height, int options)
{
  if (width < 1 || height < 1) {
    console_printf("ERROR! REDRAW CALLED WITH WIDTH/HEIGHT <= 0\n");
    return;
  }
  if (x < 0 || y < 0) {
    console_printf("ERROR! REDRAW CALLED WITH NEGATIVE X/Y COORDINATES\n");
    return;
  }
  if (!target) {
    console_printf("ERROR! REDRAW CALLED WITHOUT DSTBM\n");
    return;
  }
  if (!p) return;
  const bool unscaled = options & COMPOSE_UNSCALED;
  const int pw = unscaled ? p->width : p->cur_width, ph = unscaled ? p->height : p->cur_height;
  // x and y are known to be non-negative by now, so only the far edges need cutting: in a picture
  // 640 wide, x 600 with width 100 leaves 40.
  width = static_cast<int>(std::min<int64_t>(width, int64_t{pw} - x));
  height = static_cast<int>(std::min<int64_t>(height, int64_t{ph} - y));
  if (width < 1 || height < 1) return;
  const LayerRect rect{x, y, width, height};
  if (!(options & (COMPOSE_SPRITES_ONLY | COMPOSE_MARKED_SPRITES))) {
    if (const BitmapHandle* bg = background_of(d, p, options)) bitmap_blit_direct(bg, x, y, target, x, y, width, height);
    // This return also skips the sprites, whatever the sprite options say.
    if (options & COMPOSE_BACKGROUND_ONLY) return;
    // The list runs from back to front, so each layer is painted over those before it.
    for (const pmLayer* l = layer_first(p); l; l = layer_next(l))
      if (shown(l)) compose_layer(s, l, target, rect, options);
  }
  if (!(options & COMPOSE_NO_SPRITES) && g_sprite_painter && p->sprites)
    g_sprite_painter(s, d, p, target, x, y, width, height, options & COMPOSE_MARKED_SPRITES);
}

void layer_blit_blend(VmState* s, const BitmapHandle* src, const BitmapHandle* mask, const BitmapHandle* alpha,
                      int sx, int sy, int src_w, int src_h, BitmapHandle* target, int dx, int dy, int width,
                      int height, int transparency, const ClipRegion* clip)
{
  const int tw = target->width, th = target->height;
  if (transparency) {
    const int level = 255 - transparency;
    if (!clip || !clip->mask) {
      // bitmap_mix clips to the bitmaps, not to a region's box: the caller
      // cut the rectangle to it.
      bitmap_mix(target, src, mask, dx, dy, sx, sy, width, height, level, alpha, src_w, src_h);
      return;
    }
    // Blended in a copy of what is there, which goes back through the clip mask.
    if (BitmapHandle* copy = bitmap_new(width, height, 0, nullptr)) {
      // The copy's origin stands for (dx, dy) of the target, so the blend writes at 0, 0 while sx
      // and sy stay unchanged.
      bitmap_blit(target, dx, dy, copy, 0, 0, width, height);
      bitmap_mix(copy, src, mask, 0, 0, sx, sy, width, height, level, alpha, src_w, src_h);
      safe_blit(s, copy, 0, 0, target, dx, dy, width, height, width, height, tw, th, kObjectBlit, nullptr, nullptr,
                clip);
      bitmap_free(copy);
      return;
    }
  }
  safe_blit(s, src, sx, sy, target, dx, dy, width, height, src_w, src_h, tw, th, kObjectBlit, mask, alpha, clip);
}

void redraw_rect(VmState* s, int x, int y, int width, int height, int options)
{
  DisplayRecord* d = display_current();
  if (!d || !d->output.current_bgpic) return;
  const BgPicRecord* cur = d->output.current_bgpic;
  const int64_t w = cur->cur_width, h = cur->cur_height;
  // The sums are made in 64 bits because x + width may exceed the range of int.
  if (int64_t{x} + width <= 0 || x >= w || int64_t{y} + height <= 0 || y >= h) return;
  // Edges are cut rather than sizes, which shortens the width when the left side moves: x -10 with
  // width 50 spans -10 to 40 and becomes x 0, width 40.
  int64_t x1 = x, y1 = y, x2 = int64_t{x} + width, y2 = int64_t{y} + height;
  x1 = std::max<int64_t>(x1, 0), y1 = std::max<int64_t>(y1, 0);
  x2 = std::min(x2, w), y2 = std::min(y2, h);
  x = static_cast<int>(x1), y = static_cast<int>(y1);
  width = static_cast<int>(x2 - x1), height = static_cast<int>(y2 - y1);
  const DisplayClient& c = display_client();
  // An installed compose_rect replaces the default composition entirely and has to leave its
  // result in the work buffer, since that is what gets presented next.
  if (c.compose_rect)
    c.compose_rect(s, d, x, y, width, height, options);
  else
    layers_compose_rect(s, d, d->output.bgpic, d->work_buffer, x, y, width, height, options);
  present_work_rect(s, d, x, y, width, height);
}

void refresh_rect(VmState* s, int x, int y, int width, int height)
{
  const OutputState* o = output_current();
  if (o->device.kind == OBJ_DISPLAY) {
    redraw_rect(s, x, y, width, height, 0);
  } else if (o->device.kind == OBJ_BGPIC) {
    // The list is used only if the current output is this display's own output record; a picture
    // selected through another record adds nothing to it.
    if (DisplayRecord* d = display_current(); d && &d->output == o)
      dirty_rects_push(d->output.dbuf_dirty, x, y, width, height, 1);
  }
}

int layer_is_unobstructed(const BgPicRecord*, const pmLayer* layer)
{
  const LayerState* a = layer->current;
  // Last covered pixel, not one past it: x 10 with width 5 ends at 14, so a layer starting at 15
  // does not obstruct.
  const int64_t ax2 = int64_t{a->drawn_x} + a->drawn_width - 1, ay2 = int64_t{a->drawn_y} + a->drawn_height - 1;
  for (const pmLayer* l = layer_next(layer); l; l = layer_next(l)) {
    if (l->hidden || l->pending) continue;
    const LayerState* b = l->current;
    const int64_t bx2 = int64_t{b->drawn_x} + b->drawn_width - 1, by2 = int64_t{b->drawn_y} + b->drawn_height - 1;
    if (a->drawn_x <= bx2 && b->drawn_x <= ax2 && a->drawn_y <= by2 && b->drawn_y <= ay2) return 0;
  }
  return 1;
}

void draw_layer(VmState* s, pmLayer* layer, int direct)
{
  if (!direct) {
    // Hidden layers are refreshed too, since their area must show what lies behind them; only the
    // direct road below skips them.
    const LayerRect r = layer_bounds(s, layer, layer->current);
    refresh_rect(s, r.x, r.y, r.width, r.height);
    return;
  }
  if (layer->hidden) return;
  DisplayRecord* d = display_current();
  BgPicRecord* p = current_bgpic();
  if (!d || !p || !d->work_buffer) return;
  LayerState* st = layer->current;
  LayerPixels px;
  const bool found = layer_source_bitmaps(s, layer, st, 1, 1, -1, &px) == ERR_NONE && px.bitmap;
  int sx = found && !px.filtered ? state_source_x(static_cast<int>(layer->kind), st) : 0;
  int sy = found && !px.filtered ? state_source_y(static_cast<int>(layer->kind), st) : 0;
  int dx = st->drawn_x, dy = st->drawn_y, w = st->drawn_width, h = st->drawn_height;
  const ClipRegion* clip = st->clip_region;
  const ClipBox box = clip ? ClipBox{clip->x, clip->y, clip->width, clip->height} : ClipBox{};
  // When the pixels cannot be found, the source size must not limit the clipping, so that the area
  // can still be refreshed below.
  const int src_w = found ? px.width : INT32_MAX, src_h = found ? px.height : INT32_MAX;
  // Offsets, position and size are all adjusted in place; from here on they describe only the
  // visible part, and false means nothing of it is left.
  if (!clip_blit_rect(clip ? &box : nullptr, &sx, &sy, &dx, &dy, &w, &h, src_w, src_h, p->cur_width, p->cur_height,
                      clip != nullptr))
    return;
  if ((clip && clip->mask) || (found && px.alpha) || layer->transparency || !layer_is_unobstructed(p, layer)) {
    refresh_rect(s, dx, dy, w, h);
    return;
  }
  // Tested only after the refresh above, which needs no pixels of this layer to rebuild the area.
  if (!found) return;
  // Into the work buffer, which the window then shows.
  safe_blit(s, px.bitmap, sx, sy, d->work_buffer, dx, dy, w, h, px.width, px.height, d->work_buffer->width,
            d->work_buffer->height, kObjectBlit | SBLIT_IGNORE_CLIP, px.mask, nullptr, nullptr);
  present_work_rect(s, d, dx, dy, w, h);
}
