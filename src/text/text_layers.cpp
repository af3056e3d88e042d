/*
 * Lets the layer code draw, copy, free and border text through callbacks that text_layers_install
 * registers by kind. A TEXTOUT or PRINT state carries its job behind the common head and is drawn
 * again from it; a TEXTOBJECT layer has just the head and looks its object up on each call. Both
 * render paths hand the draw a shallow copy of the job and afterwards drop the tables the draw
 * added to it. In the other direction, text_layer_add turns a finished drawing into a layer and
 * records where it was placed, which later redraws measure moves against.
 */
#include "text/text_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/formats/image_memory.h"
#include "text/fonts/font_attribute.h"
#include "text/layout/text_draw.h"
#include "text/layout/text_render.h"
#include "text/text_objects.h"

namespace {

// The cast works because head is the first member of TextLayerState; it is valid only for states
// of the TEXTOUT and PRINT kinds, which are registered with that larger size.
TextLayerState* text_state(LayerState* st) { return reinterpret_cast<TextLayerState*>(st); }
const TextLayerState* text_state(const LayerState* st) { return reinterpret_cast<const TextLayerState*>(st); }

bool copy_tail(const LayerState* source, LayerState* copy)
{
  // Whatever pointers the copy holds so far are forgotten, not freed: if they were the source's,
  // releasing both states would free the same blocks twice.
  TextJob& job = text_state(copy)->job;
  job.text = nullptr, job.wrap_table = job.tab_table = nullptr;
  return text_job_clone(text_state(source)->job, &job);
}

void free_tail(LayerState* state) { text_job_release(&text_state(state)->job); }

// A render of the layer's job leaves the job's tables as they were: a table
// the draw recorded on the way is dropped.
void drop_new_tables(const TextJob& kept, TextJob* used)
{
  // Both jobs start with the same table pointers, so a pointer that differs is a block made during
  // the draw, and the copy is its last holder.
  if (used->wrap_table != kept.wrap_table) mem_free(used->wrap_table);
  if (used->tab_table != kept.tab_table) mem_free(used->tab_table);
}

// The request flags that are handed on as layer options; the mask keeps the other render flags out
// of the options.
constexpr int kPassedOptions = LAYER_HIDDEN | LAYER_KEEP_PLACEMENT | LAYER_KEEP_FILTERS;

// A layer drawn anew in place of itself goes where its state is: TextOut's
// job takes the state's position, Print's (placed by cursor and margins)
// moves as far as the state lies from where the job put the text.
void place_job(const pmLayer* l, const TextLayerState& st, TextJob* job)
{
  if (l->kind == OBJ_TEXTOUT) {
    job->x = st.head.x, job->y = st.head.y;
    return;
  }
  // The head's position is resolved to pixels before it is compared: text drawn at origin 20 whose
  // head now resolves to 50 is shifted by 30. The difference is taken in 64 bits so that it cannot
  // overflow.
  const int x = resolve_x_coordinate(st.head.x, st.head.width, 0, l->anchor_x);
  const int y = resolve_y_coordinate(st.head.y, st.head.height, 0, l->anchor_y);
  text_job_shift(job, int64_t{x} - st.origin_x, int64_t{y} - st.origin_y);
}

// TEXTOUT and PRINT: the job drawn again, into the state (bitmap-only, the
// bounds told to the layer) or as a new layer in place of this one.
ErrorCode text_render(VmState* s, pmLayer* l, const LayerRenderRequest& r)
{
  // The request's bitmap is not drawn into; freeing it first means no later return has to.
  bitmap_free(r.bitmap);
  const TextLayerState* st = text_state(r.state);
  // The fields can be changed freely, but the text and tables are still the state's and must not
  // be released through this copy.
  TextJob job = st->job;
  if (!(r.flags & LAYER_RENDER_STATE)) place_job(l, *st, &job);
  int flags = TEXTDRAW_REDRAW | TEXTDRAW_SCALE_CURSOR;
  if (r.flags & LAYER_RENDER_STATE) flags |= TEXTDRAW_BITMAP_ONLY;
  const ObjectAttributes a = layer_style_attrs(l);
  const ErrorCode code = text_draw(s, &r, l, &job, static_cast<int>(l->kind),
                                   st->raw, r.transform, &a, flags, nullptr);
  drop_new_tables(st->job, &job);
  return code;
}

// The object's own matrix followed by the layer's: x' = m0 u + m2 v,
// y' = m1 u + m3 v.
void compose(const double layer[4], const double object[4], double out[4])
{
  // out must not be one of the inputs, since later lines still read them. A doubling object {2, 0,
  // 0, 2} under the layer matrix {0, 1, -1, 0} gives {0, 2, -2, 0}.
  out[0] = layer[0] * object[0] + layer[2] * object[1];
  out[1] = layer[1] * object[0] + layer[3] * object[1];
  out[2] = layer[0] * object[2] + layer[2] * object[3];
  out[3] = layer[1] * object[2] + layer[3] * object[3];
}

// TEXTOBJECT: the object's saved text rendered again under the object's
// and the layer's transform, or the object shown anew in place.
ErrorCode textobject_render(VmState* s, pmLayer* l, const LayerRenderRequest& r)
{
  bitmap_free(r.bitmap);
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, l->object, &t, LOOKUP_ORPHANS)) return code;
  if (!(r.flags & LAYER_RENDER_STATE)) {
    const ObjectAttributes a = layer_style_attrs(l);
    void* made = nullptr;
    return textobject_layer_add(s, l->object, r.state->x, r.state->y, r.transform, &a, r.position,
                                int{LAYER_REPLACE} | (r.flags & kPassedOptions), &made);
  }
  // A copy, so that building the matrix from the object's base size leaves the object's own record
  // alone.
  TransformRecord own = t->transform;
  make_scale_rotate_matrix(&own, t->base_width, t->base_height);
  TransformRecord tr = *r.transform;
  compose(r.transform->matrix, own.matrix, tr.matrix);
  // The flag was copied from the request and belongs to the layer's matrix alone, so it is cleared
  // and worked out again for the product.
  tr.non_uniform = 0;
  transform_check_uniform(&tr);
  // Without off-diagonal terms the matrix is a plain scale and its diagonal holds the two factors.
  if (tr.matrix[1] == 0 && tr.matrix[2] == 0) tr.decomposed_x = tr.matrix[0], tr.decomposed_y = tr.matrix[3];
  TextJob job = t->saved;
  const ErrorCode code = text_draw(s, &r, l, &job, OBJ_TEXTOBJECT, 0, &tr, nullptr,
                                   TEXTDRAW_REDRAW | TEXTDRAW_BITMAP_ONLY | TEXTDRAW_SCALE_CURSOR, nullptr);
  drop_new_tables(t->saved, &job);
  return code;
}

// Hands out the object's own planes at their present size, not copies, so the layer follows
// changes to the object and the receiver must not free them.
ErrorCode textobject_pixels(VmState* s, const pmLayer* l, const LayerState*, int, LayerPixels* out)
{
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, l->object, &t, LOOKUP_ORPHANS)) return code;
  *out = LayerPixels{t->bitmap, t->mask, t->alpha, t->width, t->height, 0};
  return ERR_NONE;
}

// Replaces the transparency byte: 0x80112233 becomes 0xFF112233. In a border, transparency comes
// from the planes alone.
uint32_t opaque(uint32_t colour) { return 0xFF000000u | (colour & 0xFFFFFFu); }

}  // namespace

void text_layers_install()
{
  LayerKindOps text{};
  text.state_size = sizeof(TextLayerState);
  text.copy_tail = copy_tail;
  text.free_tail = free_tail;
  text.render = text_render;
  text.border = text_edge_bitmaps;
  layer_kind_register(OBJ_TEXTOUT, text);
  layer_kind_register(OBJ_PRINT, text);
  LayerKindOps object{};
  object.state_size = sizeof(LayerState);
  // No copy or free callback is needed, because this state has nothing behind its head.
  object.live_pixels = textobject_pixels;
  object.render = textobject_render;
  object.border = text_edge_bitmaps;
  layer_kind_register(OBJ_TEXTOBJECT, object);
}

ErrorCode text_layer_add(VmState* s, TextLayerItem* item, const TransformRecord* transform,
                         const ObjectAttributes* attrs, const LayerRenderRequest* request, pmLayer* layer,
                         pmLayer** out)
{
  *out = nullptr;
  // Until a state exists nothing else owns the job and the planes, so a failure here has to
  // release all four.
  auto* st = reinterpret_cast<TextLayerState*>(layer_state_new(item->kind));
  if (!st) {
    text_job_release(&item->job);
    bitmap_free(item->bitmap);
    plane_free(item->mask);
    plane_free(item->alpha);
    return ERR_MEM;
  }
  st->job = item->job;
  st->raw = item->raw;
  // Origin and head start out equal; place_job later reads a move from their difference.
  st->origin_x = item->x, st->origin_y = item->y;
  st->head.x = item->x, st->head.y = item->y;
  st->head.width = item->width, st->head.height = item->height;
  int insert = -1, options = LAYER_DISPLAY_SCALE;
  if (request && layer && !(request->flags & LAYER_RENDER_STATE)) {
    insert = request->position;
    options |= LAYER_REPLACE | (request->flags & kPassedOptions);
  }
  // add_layer gets the corner of the planes while the head keeps the anchor's position: x 100 with
  // a left offset of -3 passes 97.
  const int64_t gx = int64_t{item->x} + item->left_offset, gy = int64_t{item->y} + item->top_offset;
  return add_layer(s, item->kind, ObjectRef{0, nullptr}, static_cast<int>(gx), static_cast<int>(gy), item->width,
                   item->height, transform, attrs, item->bitmap, item->mask, item->alpha, &st->head, insert, options,
                   out);
}

ErrorCode text_layer_show(VmState* s, pmLayer* l) { return layer_show_added(s, l); }

void text_layer_anchor(const pmLayer* l, int render_flags, int* x, int* y)
{
  const LayerState* b = l->base;
  // The distance between the drawn and the anchored position is added to the base position: x 100,
  // drawn 90 and anchored 95 give 95, or 190 on a display scaled by 2. Working in double avoids
  // integer overflow, and the clamp comes before the cast because converting an out-of-range
  // double to int is undefined.
  const double px = static_cast<double>(b->x) + (static_cast<double>(b->drawn_x) - b->anchored_x);
  const double py = static_cast<double>(b->y) + (static_cast<double>(b->drawn_y) - b->anchored_y);
  double fx = 1, fy = 1;
  if (render_flags & LAYER_RENDER_DISPLAY) {
    if (const DisplayRecord* d = display_current()) fx = d->ev.scale_x, fy = d->ev.scale_y;
  }
  *x = static_cast<int>(std::clamp(std::nearbyint(px * fx), -2147483647.0, 2147483647.0));
  *y = static_cast<int>(std::clamp(std::nearbyint(py * fy), -2147483647.0, 2147483647.0));
}

ErrorCode text_edge_bitmaps(VmState* s, pmLayer* l, LayerState* st, uint32_t colour, int size,
                            LayerBorderPicture* out)
{
  *out = LayerBorderPicture{};
  LayerPixels px;
  if (ErrorCode code = layer_source_bitmaps(s, l, st, 0, 0, -1, &px)) return code;
  const int b = std::max(size, 0);
  const int w = st->drawn_width, h = st->drawn_height;
  // The border adds its size on both sides: a 100 x 20 text with size 3 needs 106 x 26.
  const int64_t W = int64_t{w} + 2 * b, H = int64_t{h} + 2 * b;
  if (w < 1 || h < 1 || !image_argb_fits(W, H)) return ERR_BITMAP;
  const int iw = static_cast<int>(W), ih = static_cast<int>(H);
  BitmapHandle* bitmap = bitmap_new(iw, ih, 0, nullptr);
  if (!bitmap) return ERR_BITMAP;
  *out = LayerBorderPicture{b, b, iw, ih, bitmap, nullptr, nullptr};
  // Alpha wins over the mask, so that soft glyph rims give a soft edge.
  const BitmapHandle* source = px.alpha ? px.alpha : px.mask;
  if (!source) {
    // Nothing to follow: the whole rectangle.
    bitmap_fill_rect(bitmap, 0, 0, iw, ih, opaque(colour));
    return ERR_NONE;
  }
  std::vector<uint16_t> sums(static_cast<size_t>(iw) * ih, 0);
  // A non-zero sum means that a covered pixel lies within the square, which is all the mask needs.
  // The alpha plane uses the amounts too: at size 1, three pixels of 255 add up to 765, and 765 /
  // 3 gives 255.
  text_square_sums(text_plane_bytes(source, w, h).data(), w, h, b, 0, sums.data());
  BitmapHandle* reach = text_reach_mask(sums.data(), iw, ih);
  if (!reach) {
    // out already points at this bitmap, so it is cleared along with the free; the caller would
    // otherwise be left with a dangling pointer.
    bitmap_free(bitmap);
    *out = LayerBorderPicture{};
    return ERR_ALLOCMASK;
  }
  bitmap_fill_through_mask(reach, 0, 0, bitmap, 0, 0, iw, ih, opaque(colour), nullptr, 0);
  if (!px.alpha) {
    out->mask = reach;
    return ERR_NONE;
  }
  // With alpha the reach mask served only to place the colour; the result carries one plane or the
  // other, not both.
  plane_free(reach);
  BitmapHandle* alpha = text_edge_alpha(sums.data(), iw, ih, b);
  if (!alpha) {
    bitmap_free(bitmap);
    *out = LayerBorderPicture{};
    return ERR_ALLOCALPHA;
  }
  out->alpha = alpha;
  return ERR_NONE;
}

int text_layer_attribute(VmState* s, const pmLayer* l, int attr)
{
  // Has to come before the cast below, since other kinds have no job behind their head. The result
  // is either a count of pushed values or an error code.
  if (l->kind != OBJ_PRINT && l->kind != OBJ_TEXTOUT) return ERR_NOTXTLAYER;
  const TextJob& job = text_state(l->base)->job;
  if (attr == ATTR_TEXT) {
    vm_push_string(s, job.text ? job.text : "");
    return 1;
  }
  return font_attribute(s, job.style.font, attr);
}
