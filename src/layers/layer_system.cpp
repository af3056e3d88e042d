#include "layers/layer_system.h"

#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/display_client.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/layer_list.h"
#include "layers/layer_use.h"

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
  push_layer_bounds(d->output.dbuf_dirty, l, l->current);
}

void release_layers(VmState* s, BgPicRecord* p, int purge) { layers_free_all(s, p, purge, 0); }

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
  layer_use_install(&kLayerUse);
  bgpic_set_layer_release(release_layers);
  set_layer_count_query(current_layer_count);
  set_layer_name_lookup(layer_by_name);
}
