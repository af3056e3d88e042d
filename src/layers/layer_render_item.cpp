// Drawing a layer's object again: the dispatch to its kind's drawing
// routine, the routine of the bitmap kinds and anims (the object blit
// engine), and the replacement of a video layer's picture by a new frame.
#include <cstring>

#include "base/mem.h"
#include "core/error/error.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/anim_layers.h"
#include "layers/blit_object.h"
#include "layers/compositor.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_use.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_geometry.h"

// What a replaced layer passes to the record that takes its place.
void layer_take_style(pmLayer* to, const pmLayer& from)
{
  // Only settings are copied. Border, shadow and filtered pictures belong to the states and are
  // not carried over, so the new record never shares a handle with the old one.
  to->hidden = from.hidden;
  to->transparency = from.transparency;
  to->shadow_on = from.shadow_on;
  to->shadow_color = from.shadow_color;
  to->shadow_size = from.shadow_size;
  to->shadow_direction = from.shadow_direction;
  to->shadow_radius = from.shadow_radius;
  to->shadow_sigma = from.shadow_sigma;
  to->shadow_fade = from.shadow_fade;
  to->border_on = from.border_on;
  to->border_color = from.border_color;
  to->border_size = from.border_size;
  to->border_fade = from.border_fade;
  std::memcpy(to->filters, from.filters, sizeof to->filters);
  to->shape_filters = from.shape_filters;
}


ErrorCode layer_render_item(VmState* s, pmLayer* layer, int position, BitmapHandle* bitmap, LayerState* state,
                            const LayerRect* geometry, const TransformRecord* transform, int flags)
{
  // The check compares addresses, so a caller wanting the layer's present transform passes a copy
  // of it, as replace_layer_object does.
  if (transform == &layer->transform) {
    // The routine may replace the layer and with it the record it reads.
    console_printf("ERROR! LT MUST BE INDEPENDENT OF THE LAYER!\n");
    // The bitmap was handed over with the call, so the refusals have to free it; the caller must
    // not touch it again.
    bitmap_free(bitmap);
    return ERR_WRONGUSAGE;
  }
  const LayerKindOps* ops = layer_kind_ops(static_cast<int>(layer->kind));
  if (!ops || !ops->render) {
    bitmap_free(bitmap);
    return ERR_WRONGUSAGE;
  }
  // Without geometry the request has position 0, 0 and size -1 x -1. A null state falls back to
  // the layer's base state.
  LayerRenderRequest r{position, bitmap, state ? state : layer->base, 0, 0, -1, -1, transform, flags};
  if (geometry) r.x = geometry->x, r.y = geometry->y, r.width = geometry->width, r.height = geometry->height;
  return ops->render(s, layer, r);
}

// Source part, size and frame come from the request's state; the placement depends on the mode.
// The request's own x, y, width and height are not read here.
ErrorCode bitmap_layer_render(VmState* s, pmLayer* l, const LayerRenderRequest& r)
{
  const int kind = static_cast<int>(l->kind);
  const LayerState* from = r.state;
  BlitRequest b;
  b.kind = kind;
  b.ref = l->object;
  b.layer = l;
  b.transform = r.transform;
  b.src_x = state_source_x(kind, from);
  b.src_y = state_source_y(kind, from);
  b.width = from->width;
  b.height = from->height;
  if (kind == OBJ_ANIM) b.frame = anim_layer_frame(from);
  // Drawing into the current state takes the picture from the object, so a bitmap that came along
  // is freed. The placement is the current state's, which may differ from the state drawn from.
  if (r.flags & LAYER_RENDER_STATE) {
    bitmap_free(r.bitmap);
    b.flags = BLIT_RERENDER;
    b.bgpic = bgpic_of_layer(l);
    b.x = l->current->x;
    b.y = l->current->y;
    return blit_object(s, b);
  }
  // In place of the layer, with what the flags keep of it.
  b.flags = r.flags;
  b.x = from->x;
  b.y = from->y;
  // Only a video can use the supplied frame; for other kinds it is freed. The condition below also
  // stores the frame in the request, so a non-null one goes straight to blit_object.
  if (kind != OBJ_VIDEO) {
    bitmap_free(r.bitmap);
  } else if (!(b.source_bitmap = r.bitmap) && l->base->own_bitmap) {
    // Without a new frame the old one is shown again.
    BitmapHandle *copy = nullptr, *no_mask = nullptr, *no_alpha = nullptr;
    // A copy is passed on because the layer still owns the old frame. It is made at the frame's
    // full size, as src_x and src_y in the request already select the part shown.
    const BitmapHandle* old = l->base->own_bitmap;
    if (ErrorCode code = bitmap_copy_convert(old, nullptr, nullptr, 0, 0, old->width, old->height, 0, nullptr,
                                             nullptr, &copy, &no_mask, &no_alpha))
      return code;
    b.source_bitmap = copy;
  }
  return blit_object(s, b);
}

// Works in three stages: point the display state at the layer's picture, replace the layer, then
// restore the state. After the first check every path runs through the restore at the end.
ErrorCode replace_layer_object(VmState* s, DisplayRecord* d, pmLayer** ref, BitmapHandle* bitmap)
{
  pmLayer* l = *ref;
  BgPicRecord* p = l ? bgpic_of_layer(l) : nullptr;
  if (!d || !p) {
    bitmap_free(bitmap);
    return ERR_WRONGUSAGE;
  }
  // The routines below work on the current display and picture, so these are switched for the
  // duration and put back in the reverse order.
  DisplayRecord* old_display = display_current();
  display_set_current(d);
  OutputState& o = d->output;
  OutputDevice saved_device;
  display_output_save(d, &saved_device);
  const int old_layers_on = o.layers_on;
  BgPicRecord* old_picture = o.current_bgpic;
  o.layers_on = 1;
  o.current_bgpic = p;

  // What the new record takes over; the old one goes with the replace.
  const pmLayer kept = *l;
  char name[LAYER_NAME_MAX + 1] = {};
  const bool named = l->name != nullptr;
  // strncpy adds no terminator when the name fills LAYER_NAME_MAX; the extra zeroed byte of the
  // buffer provides it.
  if (named) std::strncpy(name, l->name, LAYER_NAME_MAX);
  const TransformRecord transform = l->transform;
  const int position = layer_position(l);
  // The neighbour below serves as the landmark for finding the new record. For position 3 it is
  // layer 2, and the new layer is the one after it; for position 1 there is none, and the new
  // layer is the picture's first.
  pmLayer* before = position > 1 ? layer_by_index(p, position - 1) : nullptr;
  const int flags =
      int{LAYER_RENDER_REPLACE} | LAYER_KEEP_PLACEMENT | LAYER_KEEP_FILTERS | (l->hidden ? LAYER_HIDDEN : 0);
  // The bitmap belongs to the callee from here on, whatever it returns. On an error *ref keeps its
  // old value.
  ErrorCode code = layer_render_item(s, l, position, bitmap, l->base, nullptr, &transform, flags);
  if (!code) {
    pmLayer* fresh = before ? layer_next(before) : layer_first(p);
    layer_take_style(fresh, kept);
    if (named) {
      const size_t n = std::strlen(name) + 1;
      // The new name is allocated before the old one is freed, so a failed allocation leaves the
      // name the record already has. ERR_MEM is returned then, but the replacement stands and *ref
      // still moves to it.
      if (auto* copy = static_cast<char*>(mem_alloc(n, 0))) {
        std::memcpy(copy, name, n);
        mem_free(fresh->name);
        fresh->name = copy;
      } else {
        code = ERR_MEM;
      }
    }
    *ref = fresh;
    const DisplayClient& c = display_client();
    // This has to come before the restore below, while the output still has layers on and this
    // picture current.
    if (p == o.bgpic && !(c.transition_running && c.transition_running())) draw_layer(s, fresh, 1);
  }
  o.current_bgpic = old_picture;
  o.layers_on = old_layers_on;
  display_output_restore(d, saved_device);
  display_set_current(old_display);
  return code;
}
