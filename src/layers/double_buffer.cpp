#include "layers/double_buffer.h"

#include <algorithm>
#include <vector>

#include "base/mem.h"
#include "display/adapter_double_buffer.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/flags.h"
#include "display/output_state.h"
#include "display/vwait.h"
#include "layers/bgpic_store.h"
#include "layers/dirty_rects.h"
#include "layers/layer_list.h"
#include "layers/layer_rect.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"

namespace {

// Copies a rectangle at the same place from one bitmap to another, cut to
// both: the double buffer's bitmaps and the back buffers may differ in size
// once the display changed its size.
void copy_clipped(const BitmapHandle* from, BitmapHandle* to, const LayerRect& rect)
{
  if (!from || !to) return;
  const LayerRect r = rect_clip_to(std::min(from->width, to->width), std::min(from->height, to->height), rect);
  if (r.empty()) return;
  bitmap_blit(from, r.x, r.y, to, r.x, r.y, r.width, r.height);
}

// Presents a rectangle of a bitmap at the same place of the window, cut to
// the bitmap and to the picture the window shows.
void present_clipped(const BitmapHandle* from, DisplayRecord* d, const LayerRect& rect, int flags)
{
  const BgPicRecord* p = d->output.bgpic;
  if (!from || !p) return;
  const LayerRect r = rect_clip_to(std::min(from->width, p->cur_width), std::min(from->height, p->cur_height), rect);
  if (r.empty()) return;
  display_present_rect(from, r.x, r.y, d, r.x, r.y, r.width, r.height, flags);
}

// A list that lost a rectangle, or has no room left: one whole copy.
bool list_full(const DirtyRectList* list) { return !list || list->whole || list->count >= list->capacity; }

// The rectangles of the list that were not absorbed by a merge, in x, y,
// width, height form, cut to width x height. The list itself keeps its
// corners: it may be presented again before the next Flip clears it.
std::vector<LayerRect> live_rects(const DirtyRectList* list, int width, int height)
{
  std::vector<LayerRect> out;
  if (!list) return out;
  for (int i = 0; i < list->count; i++) {
    const DirtyRect& e = list->rects[i];
    if (e.absorbed) continue;
    const LayerRect r = rect_clip_to(
        width, height, LayerRect{e.x1, e.y1, clamp_i32(int64_t{e.x2} - e.x1 + 1), clamp_i32(int64_t{e.y2} - e.y1 + 1)});
    if (!r.empty()) out.push_back(r);
  }
  return out;
}

bool autoscaled(const DisplayRecord* d) { return d->autoscale && d->scale_width && d->scale_height; }

// A bitmap of width x height, all black; NULL when it cannot be had.
BitmapHandle* black_bitmap(int width, int height)
{
  BitmapHandle* b = bitmap_new(width, height, 0, nullptr);
  if (b) bitmap_fill_rect(b, 0, 0, width, height, 0xFF000000u);
  return b;
}

void free_buffers(OutputState& o)
{
  bitmap_free(o.dbuf_front);
  bitmap_free(o.dbuf_back);
  o.dbuf_front = o.dbuf_back = nullptr;
}

// What stops a display from double buffering, in the order the checks run.
ErrorCode begin_refusal(DisplayRecord* d)
{
  const OutputState& o = d->output;
  if (o.device.kind == OBJ_BGPIC) return ERR_SELECTBG;
  if (ErrorCode code = output_selection_refusal(&o)) return code;
  const BgPicRecord* p = o.current_bgpic;
  if (!p) return ERR_WRONGUSAGE;
  if (o.layers_on || layer_count(p) > 0) return ERR_LAYERSOFF;
  if (d->refresh_held) return ERR_BEGINREFRESH;
  if (p->sprites) return ERR_NOSPRITES;
  if (p->cur_mask || p->cur_alpha) return ERR_DBTRANSWIN;
  const DisplayClient& c = display_client();
  if (c.video_attached && c.video_attached(d)) return ERR_VIDATTACHED;
  return ERR_NONE;
}

// The software buffers: front and back of the picture's size, both
// black. On failure neither is kept.
ErrorCode make_software_buffers(OutputState& o, int width, int height)
{
  o.dbuf_front = black_bitmap(width, height);
  o.dbuf_back = o.dbuf_front ? black_bitmap(width, height) : nullptr;
  if (!o.dbuf_back) {
    free_buffers(o);
    return ERR_BITMAP;
  }
  return ERR_NONE;
}

// The display client's entries: a refresh shows the double buffer whole.
ErrorCode present_for_display(VmState*, DisplayRecord* d, int flags)
{
  double_buffer_present(d, 1, flags);
  return ERR_NONE;
}

// A size change: the back buffers follow the picture (the strips a smaller
// double buffer leaves are shown from the base buffer), then the front.
ErrorCode realloc_for_display(VmState*, DisplayRecord* d)
{
  BgPicRecord* p = d->output.bgpic;
  if (!p) return ERR_NONE;
  if (ErrorCode code = display_alloc_backbuffers(d, p)) return code;
  return double_buffer_realloc(d, p->cur_width, p->cur_height);
}

}  // namespace

ErrorCode begin_double_buffer(VmState*, int hardware)
{
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  OutputState& o = d->output;
  if (ErrorCode code = begin_refusal(d)) return code;
  const bool adapter_mode = hardware && adapter_offers_double_buffer();
  if (adapter_mode) {
    if (d->hooks) return ERR_SATELLITE;
    if (d->ev.window_state == DISPSTATE_CLOSED) return ERR_CLOSEDDISPLAY;
    if (ErrorCode code = adapter_begin_double_buffer(d)) return code;
  }
  free_buffers(o);
  const BgPicRecord* p = o.current_bgpic;
  const int width = p->cur_width, height = p->cur_height;
  if (!adapter_mode) {
    if (ErrorCode code = make_software_buffers(o, width, height)) return code;
    // Hardware brushes can be drawn into the double buffer only where the
    // adapter makes video bitmaps.
    if (!(display_adapter_flags() & ADAPTER_VIDEO_BITMAPS)) hardware = 0;
  }
  if (!o.dbuf_bgpic) o.dbuf_bgpic = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  DirtyRectList* list = o.dbuf_bgpic ? dirty_rects_new() : nullptr;
  if (!list) {
    free_buffers(o);
    if (adapter_mode) adapter_end_double_buffer(d);
    return ERR_MEM;
  }
  dirty_rect_list_free(o.dbuf_dirty);
  o.dbuf_dirty = list;
  // The window still shows the picture, where the front is black: the
  // first Flip shows the double buffer whole, so that the window and the
  // snapshot of the display agree.
  list->whole = 1;
  output_proxy_init(o.dbuf_bgpic, OBJ_BRUSH, nullptr, 0, ObjectRef{0, o.dbuf_bgpic}, nullptr, nullptr, nullptr, width,
                    height, 1);
  o.current_bgpic = o.dbuf_bgpic;
  o.device = OutputDevice{o.dbuf_back, nullptr, nullptr, OBJ_BRUSH, 0};
  o.dbuf_active = 1;
  o.dbuf_hardware_brushes = hardware ? 1 : 0;
  o.dbuf_hardware = adapter_mode ? 1 : 0;
  o.dbuf_suspended = o.dbuf_hardware_saved = 0;
  d->ev.double_buffer = 1;
  return ERR_NONE;
}

ErrorCode double_buffer_flip(VmState* s, int vsync)
{
  DisplayRecord* d = display_current();
  if (!d || !d->output.dbuf_active) return ERR_NODOUBLEBUFFER;
  OutputState& o = d->output;
  if (o.dbuf_hardware) return adapter_flip(d, vsync);
  DirtyRectList* list = o.dbuf_dirty;
  const int width = o.dbuf_bgpic->width, height = o.dbuf_bgpic->height;
  // An autoscaled display shows dbuf_back stretched, but the front is what
  // snapshots read: it takes the drawing all the same.
  if (list_full(list)) {
    copy_clipped(o.dbuf_back, o.dbuf_front, LayerRect{0, 0, width, height});
  } else {
    dirty_rects_merge(list);
    for (const LayerRect& r : live_rects(list, width, height)) copy_clipped(o.dbuf_back, o.dbuf_front, r);
  }
  if (vsync) vwait_current_display(s, 0);
  double_buffer_present(d, 0, 0);
  dirty_rects_clear(list);
  return ERR_NONE;
}

void double_buffer_present(DisplayRecord* d, int full, int flags)
{
  OutputState& o = d->output;
  const BgPicRecord* proxy = o.dbuf_bgpic;
  const BgPicRecord* p = o.bgpic;
  if (adapter_double_buffers(o) || !proxy || !p) return;
  const bool whole_refresh = full || d->adapter_full_refresh;
  if (autoscaled(d)) {
    // The present stretches the whole source to the window.
    if (o.dbuf_back)
      display_present_rect(o.dbuf_back, 0, 0, d, 0, 0, std::min(proxy->width, o.dbuf_back->width),
                           std::min(proxy->height, o.dbuf_back->height), flags | DREFRESH_SCALE);
    return;
  }
  if (!whole_refresh && !list_full(o.dbuf_dirty)) {
    for (const LayerRect& r : live_rects(o.dbuf_dirty, proxy->width, proxy->height))
      present_clipped(o.dbuf_front, d, r, flags);
    return;
  }
  const int width = std::min(p->cur_width, proxy->width), height = std::min(p->cur_height, proxy->height);
  present_clipped(o.dbuf_front, d, LayerRect{0, 0, width, height}, flags);
  if (!whole_refresh) return;
  // A picture grown past the double buffer: the window beyond it shows the
  // base buffer.
  if (p->cur_width > width)
    present_clipped(d->base_buffer, d, LayerRect{width, 0, p->cur_width - width, p->cur_height}, flags);
  if (p->cur_height > height)
    present_clipped(d->base_buffer, d, LayerRect{0, height, p->cur_width, p->cur_height - height}, flags);
}

ErrorCode double_buffer_realloc(DisplayRecord* d, int width, int height)
{
  OutputState& o = d->output;
  if (adapter_double_buffers(o)) return ERR_NONE;
  BitmapHandle* front = black_bitmap(width, height);
  if (!front) return ERR_MEM;
  bitmap_free(o.dbuf_front);
  o.dbuf_front = front;
  return ERR_NONE;
}

ErrorCode end_double_buffer(VmState* s, DisplayRecord* d)
{
  OutputState& o = d->output;
  if (o.dbuf_suspended) {
    if (ErrorCode code = end_select(s, &o, 0)) return code;
  }
  if (!o.dbuf_active) return ERR_NODOUBLEBUFFER;
  if (o.dbuf_hardware) {
    if (ErrorCode code = adapter_end_double_buffer(d)) return code;
  } else if (o.dbuf_bgpic) {
    // The base buffer holds what the display shows from now on.
    const LayerRect all{0, 0, o.dbuf_bgpic->width, o.dbuf_bgpic->height};
    copy_clipped(o.dbuf_back, d->base_buffer, all);
    if (autoscaled(d)) copy_clipped(o.dbuf_back, d->work_buffer, all);
  }
  free_buffers(o);
  o.current_bgpic = o.bgpic;
  o.device = OutputDevice{nullptr, nullptr, nullptr, OBJ_DISPLAY, 0};
  o.dbuf_active = o.dbuf_hardware_brushes = o.dbuf_hardware = o.dbuf_hardware_saved = 0;
  d->ev.double_buffer = 0;
  return ERR_NONE;
}

void double_buffer_client_install(DisplayClient* c)
{
  c->dbuf_present = present_for_display;
  c->dbuf_end = end_double_buffer;
  c->double_buffer_realloc = realloc_for_display;
}
