/*
 * Collects the changed rectangles of a picture so that they can be redrawn together later. Entries
 * are pushed, optionally merged where they touch, redrawn through redraw_rect, and the list is
 * then cleared for reuse. If an entry cannot be stored, the whole flag is set instead, and
 * redrawing covers the complete picture, so no change is lost.
 */
#include "layers/dirty_rects.h"

#include <algorithm>
#include <cstring>

#include "base/mem.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/compositor.h"
#include "layers/layer_rect.h"
#include "layers/layer_render.h"

namespace {

// 0 sets no limit; otherwise an enlargement beyond this many entries fails as if memory had run
// out.
int g_capacity_limit = 0;

// Room for at least one more entry; false when it cannot be had.
bool make_room(DirtyRectList* list, int grow)
{
  if (list->count < list->capacity) return true;
  // Without grow a full array stays as it is, but a list that has no array yet still gets its
  // first one.
  if (!grow && list->rects) return false;
  const int64_t wanted = int64_t{list->capacity} + DIRTY_RECTS_STEP;
  if (g_capacity_limit && wanted > g_capacity_limit) return false;
  auto* rects = static_cast<DirtyRect*>(mem_alloc(sizeof(DirtyRect) * static_cast<size_t>(wanted), 0));
  if (!rects) return false;
  // The old array is freed only after the new one exists and is filled, so a failed allocation
  // leaves the list intact.
  if (list->count) std::memcpy(rects, list->rects, sizeof(DirtyRect) * static_cast<size_t>(list->count));
  mem_free(list->rects);
  list->rects = rects;
  list->capacity = static_cast<int32_t>(wanted);
  return true;
}

bool meets(const DirtyRect& a, const DirtyRect& b)
{
  // Corners are inclusive, so neighbours count as touching: an x2 of 9 and an x1 of 10 differ by 1
  // and meet, while an x1 of 11 does not.
  return int64_t{b.x1} - a.x2 <= 1 && int64_t{a.x1} - b.x2 <= 1 && int64_t{b.y1} - a.y2 <= 1 &&
         int64_t{a.y1} - b.y2 <= 1;
}

}  // namespace

bool dirty_rects_push(DirtyRectList* list, int x, int y, int width, int height, int grow)
{
  if (!list || width <= 0 || height <= 0) return false;
  if (!make_room(list, grow)) {
    list->whole = 1;
    return false;
  }
  list->rects[list->count++] = DirtyRect{x, y, clamp_i32(int64_t{x} + width - 1), clamp_i32(int64_t{y} + height - 1), 0};
  return true;
}

void push_layer_bounds(VmState* s, DirtyRectList* list, const pmLayer* layer, LayerState* state)
{
  const LayerRect r = layer_bounds(s, layer, state);
  dirty_rects_push(list, r.x, r.y, r.width, r.height, 1);
}

void dirty_rects_merge(DirtyRectList* list)
{
  if (!list) return;
  for (int i = 0; i < list->count; i++) {
    DirtyRect& a = list->rects[i];
    if (a.absorbed) continue;
    // Starts at 0 rather than i + 1 because a grown rectangle may now reach earlier entries.
    // Absorbed ones keep their slot and are skipped when redrawing.
    for (int j = 0; j < list->count; j++) {
      DirtyRect& b = list->rects[j];
      if (j == i || b.absorbed || !meets(a, b)) continue;
      a.x1 = std::min(a.x1, b.x1);
      a.y1 = std::min(a.y1, b.y1);
      a.x2 = std::max(a.x2, b.x2);
      a.y2 = std::max(a.y2, b.y2);
      b.absorbed = 1;
    }
  }
}

void dirty_rects_redraw(VmState* s, const DirtyRectList* list)
{
  if (!list) return;
  if (list->whole) {
    const BgPicRecord* p = current_bgpic();
    if (p) redraw_rect(s, 0, 0, p->cur_width, p->cur_height, 0);
    return;
  }
  for (int i = 0; i < list->count; i++) {
    const DirtyRect& r = list->rects[i];
    if (r.absorbed) continue;
    // The inclusive corners turn back into a size: 10 to 14 is a width of 5.
    redraw_rect(s, r.x1, r.y1, clamp_i32(int64_t{r.x2} - r.x1 + 1), clamp_i32(int64_t{r.y2} - r.y1 + 1), 0);
  }
}

void dirty_rects_clear(DirtyRectList* list)
{
  if (!list) return;
  // The array is kept, so the next pushes need no allocation.
  list->count = 0;
  list->whole = 0;
}

void dirty_rects_release(DirtyRectList* list)
{
  if (!list) return;
  mem_free(list->rects);
  *list = DirtyRectList{};
}

DirtyRectList* dirty_rects_new()
{
  auto* list = static_cast<DirtyRectList*>(mem_alloc(sizeof(DirtyRectList), 1));
  if (list && !make_room(list, 1)) {
    mem_free(list);
    return nullptr;
  }
  return list;
}

void add_display_dirty_rect(int x, int y, int width, int height)
{
  DisplayRecord* d = display_current();
  if (!d || !d->output.dbuf_dirty || !d->output.dbuf_active || d->output.dbuf_hardware) return;
  DirtyRectList* list = d->output.dbuf_dirty;
  const BgPicRecord* p = d->output.current_bgpic;
  if (list->whole) return;
  if (p && x <= 0 && y <= 0 && width >= p->width && height >= p->height) {
    list->whole = 1;
    return;
  }
  // With grow 0, a full list turns into a redraw of the whole picture instead of getting longer.
  dirty_rects_push(list, x, y, width, height, 0);
}

void dirty_rects_set_capacity_limit(int capacity) { g_capacity_limit = capacity; }
