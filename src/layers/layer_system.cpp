#include "layers/layer_system.h"

#include "core/args/command_args.h"
#include "core/events/event_library.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/display_client.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "display/flags.h"
#include "layers/anim_layers.h"
#include "layers/bgpic_store.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "layers/layer_use.h"
#include "pixel/bitmap/bitmap_geometry.h"

namespace {

int (*g_next_attribute)(VmState*, DisplayRecord*, int) = nullptr;

// The display's picture, its layers and sprites into its work buffer; the
// mode is the compositor's option bits.
ErrorCode compose_rect(VmState* s, DisplayRecord* d, int x, int y, int width, int height, int mode)
{
  if (d->work_buffer) layers_compose_rect(s, d, d->output.bgpic, d->work_buffer, x, y, width, height, mode);
  return ERR_NONE;
}

int display_attribute(VmState* s, DisplayRecord* d, int attr)
{
  if (attr == ATTR_LAYERS) {
    vm_push_number(s, d->output.bgpic ? layer_count(d->output.bgpic) : 0);
    return 1;
  }
  return g_next_attribute ? g_next_attribute(s, d, attr) : -1;
}

void layer_drawn_off_screen(DisplayRecord* d, void* layer)
{
  const auto* l = static_cast<const pmLayer*>(layer);
  push_layer_bounds(event_main_vm(), d->output.dbuf_dirty, l, l->current);
}

void release_layers(VmState* s, BgPicRecord* p, int purge) { layers_free_all(s, p, purge, 0); }

// A video frame for the layer that shows it: the layer is made again from
// a copy of the frame (the caller frees the frame).
ErrorCode layer_show_frame(VmState* s, DisplayRecord* d, void* layer, const BitmapHandle* frame, int, int, int, int)
{
  if (!frame) return ERR_NONE;
  BitmapHandle *copy = nullptr, *no_mask = nullptr, *no_alpha = nullptr;
  if (ErrorCode code = bitmap_copy_convert(frame, nullptr, nullptr, 0, 0, frame->width, frame->height, 0, nullptr,
                                           nullptr, &copy, &no_mask, &no_alpha))
    return code;
  auto* l = static_cast<pmLayer*>(layer);
  return replace_layer_object(s, d, &l, copy);
}

// A layer-scaled display's picture at its new size (the picture size
// changes) or at the display's scale size, with its layers rebuilt unless
// the caller rebuilds them or keeps them.
ErrorCode layerscale_render(VmState* s, DisplayRecord* d, int width, int height, int flags)
{
  BgPicRecord* p = d->output.bgpic;
  if (!p) return ERR_NONE;
  ErrorCode code = ERR_NONE;
  if ((flags & DAPPLY_PICTURE_SIZE) && (code = bgpic_resize_for_display(s, p, width, height, d->smooth_scale)))
    return code;
  if (d->scale_width == p->width && d->scale_height == p->height) {
    bgpic_drop_display_scale(p);
    d->ev.scale_x = d->ev.scale_y = 1.0;
    code = display_alloc_backbuffers(d, p);
  } else {
    code = bgpic_scale_current_to_display(s, d, p, 1);
  }
  if (!code && !(flags & (DAPPLY_PICTURE_SIZE | DAPPLY_IN_PLACE))) code = rebuild_display_layers(s, d, p);
  return code;
}

ErrorCode layers_rebuild(VmState* s, DisplayRecord* d) { return rebuild_display_layers(s, d, d->output.bgpic); }

// The drawing-option reader's clamp of "insertpos": -1 while the picture
// has no layers.
int current_layer_count(VmState*)
{
  const BgPicRecord* p = current_bgpic();
  const int n = p ? layer_count(p) : 0;
  return n > 0 ? n : -1;
}

int layer_by_name(VmState*, const char* name)
{
  const BgPicRecord* p = current_bgpic();
  return p ? layer_index_by_name(p, name) : 0;
}

}  // namespace

void layer_system_install(DisplayClient* c)
{
  c->compose_rect = compose_rect;
  if (c->display_attribute != display_attribute) {
    g_next_attribute = c->display_attribute;
    c->display_attribute = display_attribute;
  }
  c->layer_drawn_off_screen = layer_drawn_off_screen;
  c->layer_show_frame = layer_show_frame;
  c->layerscale_render = layerscale_render;
  c->layers_rebuild = layers_rebuild;
  anim_layers_install();
  layer_use_install(&kLayerUse);
  bgpic_set_layer_release(release_layers);
  set_layer_count_query(current_layer_count);
  set_layer_name_lookup(layer_by_name);
}
