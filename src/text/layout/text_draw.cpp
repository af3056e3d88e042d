/*
 * Draws one text job. A Draw object, living for one call, resolves the font, gives a scalable font
 * the scale part of the transform, lays the text out and then lets place() choose the destination.
 * Plain text may be painted straight into the output bitmap; other text becomes planes (bitmap,
 * mask, alpha) that are blitted, stored in a layer item, set as a layer's content or handed to the
 * caller. Layout and geometry must be ready before place(), since both routes position the text
 * from them.
 */
#include "text/layout/text_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/math_util.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/events/draw_attrs.h"
#include "display/clip_region.h"
#include "display/coordinates.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "display/special_position.h"
#include "layers/dirty_rects.h"
#include "layers/filter_chain.h"
#include "layers/layer_render.h"
#include "layers/object_effects.h"
#include "layers/output_select.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/font_front_end.h"
#include "text/layout/text_extent.h"
#include "text/layout/text_geometry.h"
#include "text/layout/text_layout.h"
#include "text/layout/text_render.h"
#include "text/text_layers.h"

namespace {

// Turned off, this sends each draw through the planes. It is process-wide and stays set until
// changed again.
bool g_direct = true;
int g_direct_draws = 0;

// The comparison is exact, so a matrix that is off by a rounding error counts as a transform and
// goes through the planes.
bool is_identity(const double m[4]) { return m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1; }

// The font's scale for one draw, set back to 1.0 at the end.
struct FontScale {
  // Null until the draw really scales the font, so an unscaled draw leaves the font alone.
  FontHandle* font = nullptr;
  // Runs on each way out of the draw, early error returns included. The font handle outlives the
  // draw and would otherwise carry this scale into later text.
  ~FontScale()
  {
    if (font) font_set_scale(font, 1.0, 1.0);
  }
};

int32_t scaled(int32_t v, double factor)
{
  // The product is limited before it is rounded, because it can exceed 32 bits: 2000000000 at a
  // factor of 2 becomes 2147483647.
  return round_to_int(std::clamp(v * factor, -2147483647.0, 2147483647.0));
}

// What the transform leaves for the planes once a scalable font has taken
// its scale; the job's lengths follow the font's x factor.
struct Transform {
  double matrix[4] = {1, 0, 0, 1};  // for the planes
  double font_x = 1, font_y = 1;
};

// Splits the matrix into a scale for the font and a remainder for the planes, so that glyphs are
// rendered at their final size instead of being stretched. A diagonal {2, 0, 0, -3} gives the font
// 2 and 3 and leaves {1, 0, 0, -1}, a mirror. Whatever cannot be split stays whole in the matrix,
// with font factors of 1.
Transform split_transform(const TransformRecord& t, FontHandle* font, bool may_scale_font)
{
  Transform out;
  std::memcpy(out.matrix, t.matrix, sizeof out.matrix);
  if (is_identity(t.matrix) || !font->scalable || !may_scale_font) return out;
  const double* m = t.matrix;
  double fx = 0, fy = 0;
  // Without cross terms the factors are read off the diagonal. With them the decomposed scale is
  // used, unless the record is marked non-uniform: then fx and fy stay 0 and the planes take the
  // whole matrix.
  if (m[1] == 0 && m[2] == 0) {
    fx = std::fabs(m[0]), fy = std::fabs(m[3]);
  } else if (!t.non_uniform) {
    fx = std::fabs(t.decomposed_x), fy = std::fabs(t.decomposed_y);
  }
  // Written as a negated test so that NaN is refused along with zero. Either would spoil the
  // divisions below.
  if (!(fx > 0) || !(fy > 0) || !std::isfinite(fx) || !std::isfinite(fy)) return out;
  out.font_x = fx, out.font_y = fy;
  out.matrix[0] = m[0] / fx, out.matrix[1] = m[1] / fx;
  out.matrix[2] = m[2] / fy, out.matrix[3] = m[3] / fy;
  return out;
}

// Lengths given in text units must grow with the glyphs, or lines would break at other words: a
// wrap of 100 at factor 1.5 becomes 150. The cursor is scaled only when the caller asks for it by
// flag.
void scale_job(TextJob* job, double factor, bool cursor)
{
  job->left_margin = scaled(job->left_margin, factor);
  job->wrap = scaled(job->wrap, factor);
  for (int i = 0; i < job->tab_count; i++) job->tabs[i] = scaled(job->tabs[i], factor);
  job->style.shadow_size = scaled(job->style.shadow_size, factor);
  job->style.edge_size = scaled(job->style.edge_size, factor);
  text_style_clamp(&job->style);
  if (cursor) {
    job->cursor_x = scaled(job->cursor_x, factor);
    job->cursor_y = scaled(job->cursor_y, factor);
  }
}

// A table of the layout's record for the job (at least one entry, so that
// an empty record still replays as "no breaks").
int32_t* table_copy(const std::vector<int32_t>& record)
{
  // Returns null when the allocation fails; callers test for that before they rely on the entry
  // count.
  auto* t = static_cast<int32_t*>(mem_alloc(std::max<size_t>(record.size(), 1) * sizeof(int32_t), 1));
  if (t && !record.empty()) std::memcpy(t, record.data(), record.size() * sizeof(int32_t));
  return t;
}

// ---- the direct path ----------------------------------------------------------------------------
struct DirectTarget {
  BitmapHandle* bitmap = nullptr;
  // Stays null for a brush, which has nothing to present and no sprites to respect.
  DisplayRecord* display = nullptr;  // present what was drawn
  int width = 0, height = 0;
  const ClipRegion* clip = nullptr;
};

// Looks at each run, not just the job's style, because every run carries its own flags and colour.
// A colour with a nonzero top byte needs blending through the planes.
bool plain_text(const TextLayout& layout, const FontHandle* font)
{
  if (font->kind == FONTKIND_COLOUR_BITMAP) return false;  // its glyphs bring their own colours and mask
  for (const TextRun& r : layout.runs)
    if ((r.style.flags & ~TEXTSTYLE_NORMAL) || (r.style.colour >> 24)) return false;
  return true;
}

// Accepts a target only when painting its bitmap directly needs none of the extra handling the
// blit is given: no layers, no active double buffer, no region mask, no separate mask or alpha
// plane. On false the target may be partly filled and must not be used.
bool direct_target(const OutputState* o, DirectTarget* t)
{
  const BgPicRecord* p = o->current_bgpic;
  if (!p || o->layers_on || o->dbuf_active || (p->clip_region && p->clip_region->mask)) return false;
  t->clip = p->clip_region;
  if (o->device.kind == OBJ_DISPLAY) {
    DisplayRecord* d = display_current();
    // The current display must own this output and show it unscaled, since draw_direct presents
    // the rectangle at the same coordinates it painted.
    if (!d || &d->output != o || !d->base_buffer || d->autoscale || display_scaled(d)) return false;
    t->bitmap = d->base_buffer;
    t->display = d;
  } else if (o->device.kind == OBJ_BRUSH) {
    if (!o->device.target_bitmap || o->device.target_mask || o->device.target_alpha || o->device.target_is_video)
      return false;
    t->bitmap = o->device.target_bitmap;
  } else {
    return false;
  }
  // The picture and its bitmap may differ in size; taking the smaller keeps painting inside both.
  t->width = std::min(p->width, t->bitmap->width);
  t->height = std::min(p->height, t->bitmap->height);
  return true;
}

// Intersects a rectangle with another; false when nothing is left.
bool intersect(int64_t* x, int64_t* y, int64_t* w, int64_t* h, int64_t cx, int64_t cy, int64_t cw, int64_t ch)
{
  // Works on exclusive right and bottom edges in 64 bits, so the sums of 32-bit positions and
  // sizes cannot overflow. x = -5 with w = 20 against 0 to 10 becomes x = 0, w = 10. The inputs
  // are left unchanged when it returns false.
  const int64_t x0 = std::max(*x, cx), y0 = std::max(*y, cy);
  const int64_t x1 = std::min(*x + *w, cx + cw), y1 = std::min(*y + *h, cy + ch);
  if (x1 <= x0 || y1 <= y0) return false;
  *x = x0, *y = y0, *w = x1 - x0, *h = y1 - y0;
  return true;
}

// Every run drawn by the font where planes with their top left at (px, py)
// would have put it; the rectangle drawn is presented once.
ErrorCode draw_direct(const TextLayout& layout, const TextGeometry& g, FontHandle* font, int encoding, int64_t px,
                      int64_t py, const DirectTarget& t)
{
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (const TextRun& r : layout.runs) {
    // A first glyph may reach left of the pen. With extent.left = -3 the rectangle starts 3 pixels
    // earlier and is 3 wider, so the overhang is not cut off.
    const int pen = -std::min(r.extent.left, 0);
    int64_t x = px + r.x - pen - g.left_offset, y = py + r.y - g.top_offset;
    int64_t w = r.extent.box_width + pen, h = font->height + 1;
    // Cutting to the planes' own rectangle as well as the target keeps the result equal to the
    // other route, where ink outside the planes is lost.
    if (!intersect(&x, &y, &w, &h, px, py, g.width, g.height) || !intersect(&x, &y, &w, &h, 0, 0, t.width, t.height))
      continue;
    if (t.clip && !intersect(&x, &y, &w, &h, t.clip->x, t.clip->y, t.clip->width, t.clip->height)) continue;
    const FontClip clip{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    // The pen position is not clipped with the rectangle: a run starting left of the target must
    // still start there, with the clip hiding the part outside.
    const int64_t pen_x = px + r.x - g.left_offset, line_y = py + r.y - g.top_offset;
    if (ErrorCode code = font_render(font, t.bitmap, nullptr, static_cast<int>(pen_x), static_cast<int>(line_y),
                                     r.text, r.length, r.style.flags, encoding, &clip, r.style.colour))
      return code;
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x + w), bottom = std::max(bottom, y + h);
  }
  // When every run was clipped away, right is still below left and nothing is presented; this also
  // keeps the starting values out of the subtractions.
  if (t.display && right > left)
    display_present_rect(t.bitmap, static_cast<int>(left), static_cast<int>(top), t.display, static_cast<int>(left),
                         static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top),
                         DREFRESH_SCALE);
  return ERR_NONE;
}

// ---- one draw -------------------------------------------------------------------------------------
class Draw {
 public:
  Draw(VmState* vm, const LayerRenderRequest* request, pmLayer* layer, TextJob* job, int kind, int raw,
       const TransformRecord* t, const ObjectAttributes* a, int flags, TextObjectBitmaps* out)
      : vm_(vm), request_(request), layer_(layer), job_(*job), kind_(kind), raw_(raw), attrs_(a), flags_(flags),
        out_(out), work_(*job)
  {
    // Held as a copy because later steps change the anchor.
    if (t)
      transform_ = *t;
    else
      copy_default_transform(&transform_);
  }
  // Frees planes left by an early return. place() clears these pointers once it has passed the
  // planes on, so they are not freed twice.
  ~Draw() { text_bitmaps_free(&planes_); }

  ErrorCode run()
  {
    FontHandle* font = text_style_font(&job_.style);
    if (!font) return ERR_MEM;
    // The font and the encoding are checked before anything is laid out or drawn, so these errors
    // leave the output and the cursor untouched.
    if ((job_.style.flags & TEXTSTYLE_ANTIALIAS) && !font->antialias) return ERR_ANTIALIAS;
    const char* text = job_.text ? job_.text : "";
    if (job_.encoding == ENCODING_UTF8 && !utf8_validate(text, std::strlen(text), nullptr)) return ERR_INVALIDUTF8;
    OutputState* o = output_current();
    const bool bitmap_only = flags_ & TEXTDRAW_BITMAP_ONLY;
    as_layer_ = o->layers_on && kind_ != OBJ_TEXTOBJECT && !bitmap_only;
    // Has to come before the layout, which reads its style from work_ after the layer effects have
    // been taken out.
    if (as_layer_) take_layer_effects();

    // With layers on, the font is not scaled unless only bitmaps are wanted: a layer item stores
    // unscaled planes and receives the transform beside them.
    const Transform split = split_transform(transform_, font, !(o->layers_on && !bitmap_only));
    if (split.font_x != 1 || split.font_y != 1) {
      scale_.font = font;
      font_set_scale(font, split.font_x, split.font_y);
      scale_job(&work_, split.font_x, flags_ & TEXTDRAW_SCALE_CURSOR);
    }
    std::memcpy(leftover_, split.matrix, sizeof leftover_);

    const bool print = kind_ == OBJ_PRINT;
    TextLayoutInput in{};
    in.job = &work_;
    in.raw = raw_;
    in.tab_stops = print;
    // Printed text is laid out relative to the left margin. With margin 20 and cursor 50 the first
    // line starts at 30, and a wrap edge at 99, which is itself still usable, leaves 99 - 20 + 1 =
    // 80 pixels.
    in.start_x = print ? int64_t{work_.cursor_x} - work_.left_margin : 0;
    in.wrap = print ? int64_t{work_.wrap} - work_.left_margin + 1 : work_.wrap;
    // A wrap edge left of the margin would give a negative width.
    if (in.wrap < 0) in.wrap = 0;
    // Tables from an earlier layout are passed on, so a repeated draw breaks its lines and places
    // its tabs as the first one did.
    in.wrap_table = job_.wrap_table;
    in.wrap_count = job_.wrap_count;
    in.tab_table = job_.tab_table;
    in.tab_count = job_.tab_table_count;
    if (ErrorCode code = text_layout(vm_, in, &layout_)) return code;
    if (ErrorCode code = text_trim_line_ends(&layout_, work_.alignment, work_.encoding)) return code;
    // Without runs the geometry keeps its zeros, and place() renders the empty planes instead.
    if (!layout_.runs.empty()) text_align(&layout_, in.start_x, in.wrap, work_.alignment, &geometry_);

    if (ErrorCode code = place(font, print, bitmap_only, in)) return code;
    // A redraw repeats text whose first draw already moved the cursor, and a bitmap-only draw
    // prints nothing, so neither moves it.
    if (print && !(flags_ & (TEXTDRAW_REDRAW | TEXTDRAW_BITMAP_ONLY))) {
      o = output_current();
      // The pen is relative to the margin and the starting line: margin 20 and pen_x 35 put the
      // cursor at 55.
      o->cursor_x = static_cast<int32_t>(std::clamp<int64_t>(work_.left_margin + layout_.pen_x, INT32_MIN, INT32_MAX));
      o->cursor_y = static_cast<int32_t>(std::clamp<int64_t>(work_.cursor_y + layout_.pen_y, INT32_MIN, INT32_MAX));
    }
    if (bitmap_only) keep_tables(in);
    return ERR_NONE;
  }

 private:
  // Where the planes' top left goes, before any transform of the planes.
  void origin(bool print, int width, int height, int64_t* x, int64_t* y) const
  {
    if (print) {
      *x = int64_t{work_.left_margin} + geometry_.first_line_offset + geometry_.left_offset;
      *y = int64_t{work_.cursor_y} + geometry_.top_offset;
      return;
    }
    // Special positions such as centred are resolved first, using the size of the text. Then the
    // anchor's share of that size is subtracted to reach the top left: x = 200, width 100 and
    // anchor 0.5 give 150.
    const int ax = resolve_x_coordinate(work_.x, width, 0, transform_.anchorx);
    const int ay = resolve_y_coordinate(work_.y, height, 0, transform_.anchory);
    *x = int64_t{shift_by_anchor(ax, width, transform_.anchorx, -1)} + geometry_.left_offset;
    *y = int64_t{shift_by_anchor(ay, height, transform_.anchory, -1)} + geometry_.top_offset;
  }

  // On-screen sprites over the text's rectangle stay above it only through
  // the central blit.
  bool under_sprites(const OutputState* o, const DirectTarget& t, int64_t x, int64_t y) const
  {
    const DisplayClient& c = display_client();
    if (!t.display || !c.sprite_overlaps) return false;
    int64_t w = geometry_.width, h = geometry_.height;
    // Text wholly outside the target cannot lie under a sprite there, so it does not force the
    // slower route.
    if (!intersect(&x, &y, &w, &h, 0, 0, t.width, t.height)) return false;
    return c.sprite_overlaps(o->current_bgpic, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                             static_cast<int>(h)) != 0;
  }

  bool direct_allowed(const FontHandle* font) const
  {
    // Each condition rules out something draw_direct does not do: transforms, other alignments,
    // transparency, filters, styled runs or flagged draws. The full matrix is tested, not the
    // remainder, so text scaled by the font alone also goes through the planes.
    return g_direct && !layout_.runs.empty() && (kind_ == OBJ_PRINT || kind_ == OBJ_TEXTOUT) && !flags_ &&
           is_identity(transform_.matrix) && work_.alignment == special_position::LEFT &&
           !(attrs_ && (attrs_->transparency || filters_any_enabled(attrs_->filters))) && plain_text(layout_, font);
  }

  // With layers on the layer system draws the effects: EDGE and SHADOW
  // leave the style as the layer's border and shadow, the colour's
  // transparency byte as its transparency (a redraw's style has none left).
  void take_layer_effects()
  {
    // The effects are written into a private copy, as the caller's attributes are const; attrs_
    // then points at that copy for the rest of the draw.
    if (attrs_)
      layer_attrs_ = *attrs_;
    else
      copy_default_attrs(&layer_attrs_);
    attrs_ = &layer_attrs_;
    // Printed text is placed by cursor and margin, so an anchor has no meaning for it.
    if (kind_ == OBJ_PRINT) transform_.anchorx = transform_.anchory = 0;
    if (flags_ & TEXTDRAW_REDRAW) return;
    text_style_take_effects(&work_.style, &layer_attrs_.shadow, &layer_attrs_.border, &layer_attrs_.transparency);
  }

  // The job the layer keeps: the text, the style without its layer
  // effects, and the line breaks and tab decisions of this layout.
  ErrorCode add_layer_item(bool print, const TextLayoutInput& in, OwnedPlanes* planes)
  {
    TextLayerItem item{};
    TextJob kept = work_;
    // Decisions are recorded only when the job brought no table of its own. A supplied table was
    // already followed by this layout and is cloned with the job.
    const bool record_wrap = !kept.wrap_table && in.wrap > 0;
    const bool record_tabs = !kept.tab_table && !layout_.tab_record.empty();
    if (record_wrap) kept.wrap_table = nullptr, kept.wrap_count = 0;
    if (record_tabs) kept.tab_table = nullptr, kept.tab_table_count = 0;
    if (!text_job_clone(kept, &item.job)) return ERR_MEM;
    if (record_wrap) {
      item.job.wrap_table = table_copy(layout_.wrap_record);
      item.job.wrap_count = static_cast<int32_t>(layout_.wrap_record.size());
    }
    if (record_tabs) {
      item.job.tab_table = table_copy(layout_.tab_record);
      item.job.tab_table_count = static_cast<int32_t>(layout_.tab_record.size());
    }
    // At this point the cloned job still belongs to this method, so it must be released by hand.
    // The planes have not been moved yet and stay with the caller.
    if ((record_wrap && !item.job.wrap_table) || (record_tabs && !item.job.tab_table)) {
      text_job_release(&item.job);
      return ERR_MEM;
    }
    item.kind = kind_;
    item.raw = raw_;
    item.bitmap = planes->bitmap, item.mask = planes->mask, item.alpha = planes->alpha;
    item.width = planes->width, item.height = planes->height;
    // The item holds the planes from here on; clearing the pointers leaves each bitmap with a
    // single owner.
    planes->bitmap = planes->mask = planes->alpha = nullptr;
    item.left_offset = static_cast<int32_t>(geometry_.left_offset);
    item.top_offset = static_cast<int32_t>(geometry_.top_offset);
    if (print) {
      // The left offset is left out of x, unlike in origin(), because the item carries it
      // separately.
      item.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{work_.left_margin} + geometry_.first_line_offset,
                                                        INT32_MIN, INT32_MAX));
      item.y = work_.cursor_y;
    } else {
      item.x = resolve_x_coordinate(work_.x, item.width, 0, transform_.anchorx);
      item.y = resolve_y_coordinate(work_.y, item.height, 0, transform_.anchory);
    }
    pmLayer* added = nullptr;
    if (ErrorCode code = text_layer_add(vm_, &item, &transform_, attrs_, request_, layer_, &added)) return code;
    // A redraw only replaces the item's content, so the showing step is for new text.
    return (flags_ & TEXTDRAW_REDRAW) ? ERR_NONE : text_layer_show(vm_, added);
  }

  // A redraw for a state of the layer: the planes at the state's scale
  // become its content, about the anchor of the layer's base picture.
  ErrorCode report_to_layer(OwnedPlanes* planes)
  {
    int ax = 0, ay = 0;
    text_layer_anchor(layer_, request_ ? request_->flags : 0, &ax, &ay);
    // The layer's own anchor replaces the one passed in, so that the new content turns and grows
    // about the same point as the layer.
    transform_.anchorx = layer_->anchor_x;
    transform_.anchory = layer_->anchor_y;
    int64_t x = shift_by_anchor(ax, planes->width, transform_.anchorx, -1);
    int64_t y = shift_by_anchor(ay, planes->height, transform_.anchory, -1);
    if (!is_identity(leftover_))
      if (ErrorCode code = transform_planes(planes, &x, &y)) return code;
    BitmapHandle *b = planes->bitmap, *m = planes->mask, *a = planes->alpha;
    planes->bitmap = planes->mask = planes->alpha = nullptr;
    // The layer gets the anchor point and the final size. x and y served only to feed the
    // transform and are not passed on.
    return set_layer_content_bounds(vm_, layer_, nullptr, ax, ay, planes->width, planes->height, b, m, a, 0);
  }

  // Tries the destinations in a fixed order: direct painting, a layer item, a layer's content, the
  // caller, and last the blit. The layer cases must precede the transform step, since an item
  // keeps its transform apart and report_to_layer applies its own; otherwise the planes could be
  // transformed twice.
  ErrorCode place(FontHandle* font, bool print, bool bitmap_only, const TextLayoutInput& in)
  {
    OutputState* o = output_current();
    // True only when the text is to reach the current output; text objects and bitmap-only draws
    // do not need it prepared.
    const bool drawn = !bitmap_only && kind_ != OBJ_TEXTOBJECT;
    if (drawn && output_needs_prepare(o))
      if (ErrorCode code = prepare_output_target(vm_)) return code;
    DirectTarget target;
    if (drawn && direct_allowed(font) && direct_target(o, &target)) {
      int64_t x = 0, y = 0;
      origin(print, static_cast<int>(geometry_.width), static_cast<int>(geometry_.height), &x, &y);
      if (!under_sprites(o, target, x, y)) {
        g_direct_draws++;
        return draw_direct(layout_, geometry_, font, work_.encoding, x, y, target);
      }
    }
    // Empty text still yields planes of the font's line height, so the steps below need no case
    // for missing bitmaps.
    ErrorCode code = layout_.runs.empty() ? text_render_empty(layout_.font_height, &planes_)
                                          : text_render(layout_, geometry_, work_.alignment, work_.encoding, &planes_);
    if (code) return code;
    int64_t x = 0, y = 0;
    origin(print, planes_.width, planes_.height, &x, &y);

    OwnedPlanes owned;
    owned.take(planes_.bitmap, planes_.mask, planes_.alpha, planes_.width, planes_.height);
    // Ownership has passed to owned, which covers the returns below; without this the destructor
    // would free the same bitmaps.
    planes_.bitmap = planes_.mask = planes_.alpha = nullptr;
    if (as_layer_) return add_layer_item(print, in, &owned);
    if (bitmap_only && layer_ && !(flags_ & TEXTDRAW_NO_BOUNDS)) return report_to_layer(&owned);
    if ((bitmap_only || drawn) && !is_identity(leftover_)) {
      if ((code = transform_planes(&owned, &x, &y)) != ERR_NONE) return code;
    }
    if (!drawn) return hand_out(&owned);

    const bool effects = attrs_ && (attrs_->transparency || filters_any_enabled(attrs_->filters));
    // Applied after the transform, so filters and transparency act on the planes at their final
    // shape.
    if (effects && (code = apply_filter_transparency(attrs_, &owned)) != ERR_NONE) return code;
    const BgPicRecord* p = o->current_bgpic;
    if (!p) return ERR_NONE;
    const int64_t limit = INT32_MAX;
    // Also makes the narrowing of x and y to int below lossless.
    if (x < -limit || x > limit || y < -limit || y > limit) return ERR_NONE;  // off every target
    add_display_dirty_rect(static_cast<int>(x), static_cast<int>(y), owned.width, owned.height);  // for the next Flip
    return safe_blit(vm_, owned.bitmap, 0, 0, o->device.target_bitmap, static_cast<int>(x), static_cast<int>(y),
                     owned.width, owned.height, owned.width, owned.height, p->width, p->height,
                     SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER, owned.mask, owned.alpha, p->clip_region);
  }

  // The turn or mirror the font did not take, about the anchor.
  ErrorCode transform_planes(OwnedPlanes* planes, int64_t* x, int64_t* y)
  {
    TransformRecord t = transform_;
    // The remainder replaces the full matrix, or the scale the font has already taken would be
    // applied a second time.
    std::memcpy(t.matrix, leftover_, sizeof leftover_);
    TransformSource source;
    source.bitmap = planes->bitmap, source.mask = planes->mask, source.alpha = planes->alpha;
    source.width = planes->width, source.height = planes->height;
    const int w = planes->width, h = planes->height;
    // Turns the top left into the anchor point, which stays fixed while the size changes. At x =
    // 100, width 50 and anchor 0.5 it is 125; if the turned planes are 20 wide, their left edge
    // becomes 115.
    int ax = static_cast<int>(*x + static_cast<int64_t>(std::trunc(w * t.anchorx)));
    int ay = static_cast<int>(*y + static_cast<int64_t>(std::trunc(h * t.anchory)));
    OwnedPlanes turned;
    if (ErrorCode code = draw_transformed(vm_, source, &ax, &ay, t, nullptr, &turned)) return code;
    *x = shift_by_anchor(ax, turned.width, t.anchorx, -1);
    *y = shift_by_anchor(ay, turned.height, t.anchory, -1);
    planes->take(turned.bitmap, turned.mask, turned.alpha, turned.width, turned.height);
    turned.bitmap = turned.mask = turned.alpha = nullptr;
    return ERR_NONE;
  }

  // Gives the planes to the caller through out_. Without an out_ they stay in planes and end with
  // the draw.
  ErrorCode hand_out(OwnedPlanes* planes)
  {
    if (!out_) return ERR_NONE;
    // A turn leaves no offsets; a scale of the planes scales them.
    const bool turned = leftover_[1] != 0 || leftover_[2] != 0;
    const auto offset = [&](int64_t v, double factor) {
      // The factor's size is used without its sign, so a mirrored scale of -2 takes an offset of
      // -3 to -6, not to 6.
      return turned ? 0 : static_cast<int32_t>(scaled(static_cast<int32_t>(v), std::fabs(factor)));
    };
    *out_ = TextObjectBitmaps{planes->bitmap, planes->mask, planes->alpha, planes->width, planes->height,
                              offset(geometry_.left_offset, leftover_[0]), offset(geometry_.top_offset, leftover_[3])};
    planes->bitmap = planes->mask = planes->alpha = nullptr;
    return ERR_NONE;
  }

  // A bitmap-only draw keeps the line breaks and tab decisions it measured.
  void keep_tables(const TextLayoutInput& in)
  {
    // job_ refers to the caller's job, so the tables stay there and a later draw of that job
    // reuses the same breaks.
    if (!job_.wrap_table && in.wrap > 0) {
      job_.wrap_table = table_copy(layout_.wrap_record);
      // A failed copy leaves a null table with a count of 0. The draw still succeeds, and the next
      // one measures again.
      job_.wrap_count = job_.wrap_table ? static_cast<int32_t>(layout_.wrap_record.size()) : 0;
    }
    if (!job_.tab_table && !layout_.tab_record.empty()) {
      job_.tab_table = table_copy(layout_.tab_record);
      job_.tab_table_count = job_.tab_table ? static_cast<int32_t>(layout_.tab_record.size()) : 0;
    }
  }

  VmState* vm_;
  const LayerRenderRequest* request_;
  pmLayer* layer_;
  TextJob& job_;
  int kind_, raw_;
  const ObjectAttributes* attrs_;
  int flags_;
  TextObjectBitmaps* out_;
  bool as_layer_ = false;
  ObjectAttributes layer_attrs_{};
  TextJob work_;  // the job with its lengths scaled with the font
  TransformRecord transform_{};
  double leftover_[4] = {1, 0, 0, 1};
  FontScale scale_;
  TextLayout layout_;
  TextGeometry geometry_{};
  TextBitmaps planes_{};
};

}  // namespace

ErrorCode text_draw(VmState* vm, const LayerRenderRequest* request, pmLayer* layer, TextJob* job, int kind, int raw,
                    const TransformRecord* transform, const ObjectAttributes* attrs, int flags,
                    TextObjectBitmaps* out)
{
  // Cleared before anything can fail, so an error never leaves old bitmap pointers in the caller's
  // record.
  if (out) *out = TextObjectBitmaps{};
  // The temporary lasts until the statement ends: run() finishes first, then the destructors free
  // leftover planes and reset the font's scale.
  return Draw(vm, request, layer, job, kind, raw, transform, attrs, flags, out).run();
}

void text_set_direct_path(bool on) { g_direct = on; }
// Counts draws that chose the direct path, including those where every run was clipped away or the
// font reported an error.
int text_direct_draws() { return g_direct_draws; }
