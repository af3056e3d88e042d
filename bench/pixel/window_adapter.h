// A window standing behind a display adapter as a plug-in installs it: the
// display's blits are written into bench_window, which the bench makes.
#pragma once

#include "base/list.h"
#include "core/runtime/runtime_tags.h"
#include "display/display_create.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/display_adapter_ops.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_pixels.h"

inline BitmapHandle* bench_window = nullptr;

inline int bench_window_blit(void* src, void*, AdapterBlit* b, uint32_t, void*)
{
  BitmapLock lock{};
  if (!bitmap_lock(src, BMLOCK_STORE | BMLOCK_READ_ONLY, &lock)) return 0;
  bitmap_write_argb(static_cast<const uint32_t*>(lock.pixels), b->src_x, b->src_y, lock.modulo * 4, bench_window,
                    b->dst_x, b->dst_y, b->width, b->height);
  bitmap_unlock(&lock);
  return 0;
}

inline bool install_window_adapter(VmState* s)
{
  DisplayAdapterPlugin p{};
  p.capabilities = PLUGINCAPS_DISPLAYADAPTER;
  p.name = "window";
  p.entries.BltBitMap = bench_window_blit;
  set_plugin_init_phase(1);
  const ErrorCode code = set_display_adapter(s, &p, ADAPTER_SCALES, nullptr);
  set_plugin_init_phase(0);
  return code == ERR_NONE;
}

// An open display of width x height showing picture, made current, with its
// back buffer and the window behind the adapter; NULL when any part fails.
inline DisplayRecord* bench_display_open(VmState* s, BgPicRecord* picture, int width, int height)
{
  DisplayRecord* d = display_record_new();
  if (!s || !d) return nullptr;
  list_init(&picture->layers);
  picture->cur_width = picture->width = width;
  picture->cur_height = picture->height = height;
  d->output.bgpic = d->output.current_bgpic = picture;
  d->output.device.kind = OBJ_DISPLAY;
  d->ev.window_state = DISPSTATE_OPEN;
  d->base_buffer = bitmap_new(width, height, 0, nullptr);
  bench_window = bitmap_new(width, height, 0, nullptr);
  if (!install_window_adapter(s)) return nullptr;
  display_set_current(d);
  return d;
}
