// What the layer benchmarks share: a display record without a window over
// a plain picture of width x height, current, with layers on and the window
// held (as between BeginRefresh and EndRefresh), so that only composing is
// timed; and its release.
#pragma once

#include <cstdio>

#include "display/display_client.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/layer_list.h"
#include "layers/layer_system.h"

namespace bench {

struct LayerDisplay {
  DisplayRecord* display = nullptr;
  BgPicRecord* picture = nullptr;
};

inline bool layer_display_open(int width, int height, LayerDisplay* out)
{
  bgpic_store_register();
  layer_system_install(&display_client());
  ObjectRef picture_ref{1, nullptr};
  BgPicRecord* p = nullptr;
  DisplayRecord* d = display_record_new();
  if (!d || bgpic_create_plain(&picture_ref, width, height, 0x336699, &p) || display_alloc_backbuffers(d, p)) {
    std::fprintf(stderr, "cannot make the display\n");
    return false;
  }
  d->output.bgpic = d->output.current_bgpic = p;
  d->output.device.kind = OBJ_DISPLAY;
  d->output.layers_on = 1;
  d->refresh_held = 1;
  display_set_current(d);
  *out = LayerDisplay{d, p};
  return true;
}

inline void layer_display_close(const LayerDisplay& l)
{
  display_set_current(nullptr);
  layers_free_all(nullptr, l.picture, 0, 1);
  brush_free_all(nullptr);
  bgpic_free_all(nullptr);
  bitmap_free(l.display->base_buffer);
  bitmap_free(l.display->work_buffer);
}

}  // namespace bench
