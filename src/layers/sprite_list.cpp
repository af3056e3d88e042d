// The on-screen sprite lists: what a picture shows over itself and its
// layers, how an entry comes, moves and goes with the redraw of its box,
// and what the compositor, the central blit, Plot and the clip regions ask.
#include "layers/sprite_list.h"

#include <algorithm>
#include <cstdint>

#include "base/error_text.h"
#include "base/mem.h"
#include "display/clip_region.h"
#include "display/coordinates.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/flags.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/compositor.h"
#include "layers/layer_list.h"
#include "layers/layer_rect.h"
#include "layers/sprite_record.h"
#include "media/video/video_record.h"
#include "pixel/bitmap/bitmap_access.h"

namespace {

// Keeps a linked list of sprite and video entries for each picture and paints them over it. List
// order is paint order: sprites_paint starts at the head, so later entries cover earlier ones.
// sprite_show adds or updates an entry and then has its box redrawn on the displays that show the
// picture. Entries only point at their sprite, video and clip region without owning them, so the
// remove and forget functions exist to drop those pointers.
LayerRect box_of(const SpriteListEntry* e) { return LayerRect{e->x, e->y, e->width, e->height}; }

// Every picture that may hold entries: the listed ones and the windowless
// output's own.
template <typename Visit>
void for_each_picture(Visit visit)
{
  for (BgPicRecord* p = bgpic_first(); p;) {
    // The successor is read before the visit, so the walk does not rely on p once the callback has
    // run.
    BgPicRecord* next = bgpic_next(p);
    visit(p);
    p = next;
  }
  visit(output_windowless()->bgpic);
}

// The planes an entry draws: its sprite's frame, or a video's last frame.
bool entry_planes(const SpriteListEntry* e, const BitmapHandle** bitmap, const BitmapHandle** mask,
                  const BitmapHandle** alpha, int* width, int* height)
{
  *mask = *alpha = nullptr;
  if (e->sprite) {
    // Entries count frames from 1, sprite_get_frame from 0.
    if (sprite_get_frame(e->sprite, e->frame - 1, bitmap, mask, alpha) != ERR_NONE) return false;
    *width = e->sprite->width, *height = e->sprite->height;
    return true;
  }
  *bitmap = e->video ? e->video->adapter_frame : nullptr;
  // A video that has no frame yet draws nothing. One that has a frame comes without mask or alpha,
  // so it covers its whole box.
  if (!*bitmap) return false;
  *width = (*bitmap)->width, *height = (*bitmap)->height;
  return true;
}

// A bit of a mask, or a byte of an alpha plane, at (x, y) inside it.
bool plane_set(const BitmapHandle* plane, bool is_mask, int x, int y)
{
  const ScopedLock lock(plane, BMLOCK_READ_ONLY);
  // Only the upper bounds are tested, so x and y must not be negative; sprite_covers_point ensures
  // this by testing the entry's box first.
  if (!lock || x >= lock->width || y >= lock->height) return false;
  const auto* row = lock.pixels<const uint8_t>() + int64_t{y} * lock->modulo;
  // Mask bits run from the high bit down: x = 10 reads byte 1 with 0x80 >> 2 = 0x20. In an alpha
  // plane any non-zero value counts as set.
  return is_mask ? (row[x >> 3] & (0x80 >> (x & 7))) != 0 : row[x] != 0;
}

// The rectangle of a display that is not the current one: composed and
// shown from its work buffer.
void redraw_other(VmState* s, DisplayRecord* d, const BgPicRecord* p, int x, int y, int width, int height)
{
  const LayerRect r = rect_intersect(LayerRect{x, y, width, height}, LayerRect{0, 0, p->cur_width, p->cur_height});
  // A display with an active double buffer is left alone, as is one without a work buffer to
  // compose in.
  if (r.empty() || !d->work_buffer || d->output.dbuf_active) return;
  const DisplayClient& c = display_client();
  if (c.compose_rect) c.compose_rect(s, d, r.x, r.y, r.width, r.height, 0);
  display_present_rect(d->work_buffer, r.x, r.y, d, r.x, r.y, r.width, r.height, DREFRESH_SCALE);
}

void entry_free(SpriteListEntry* e)
{
  // The video points back at its entry, so that pointer is cleared before the memory goes. The
  // comparison spares a pointer that already names another entry.
  if (e->video && e->video->sprite_entry == e) e->video->sprite_entry = nullptr;
  mem_free(e);
}

}  // namespace

// Frame 0 is stored as 1. Nothing is redrawn here; the caller does that once the entry is in the
// list.
ErrorCode sprite_list_add(BgPicRecord* p, int x, int y, int width, int height, int frame, SpriteRecord* sprite,
                          VideoRecord* video, const ClipRegion* clip, ObjectRef ref, SpriteListEntry** out)
{
  auto* e = static_cast<SpriteListEntry*>(mem_alloc(sizeof(SpriteListEntry), 1));
  if (!e) return ERR_MEM;
  *e = SpriteListEntry{nullptr, ref, x, y, width, height, frame ? frame : 1, sprite, video, clip, 0};
  // A new sprite goes in front of the first video entry in the list: S1 S2 V1 becomes S1 S2 S3 V1.
  SpriteListEntry** link = &p->sprites;
  // Videos lie behind every sprite in list order, so in front on screen.
  while (*link && (video || (*link)->sprite)) link = &(*link)->next;
  e->next = *link;
  *link = e;
  if (out) *out = e;
  return ERR_NONE;
}

void sprite_list_unlink(BgPicRecord* p, SpriteListEntry* entry)
{
  // The entry is detached but not freed, so the caller can insert it again or free it. An entry
  // that is not in this list is left untouched.
  for (SpriteListEntry** link = &p->sprites; *link; link = &(*link)->next)
    if (*link == entry) {
      *link = entry->next;
      entry->next = nullptr;
      return;
    }
}

int sprite_list_count(const BgPicRecord* p)
{
  int n = 0;
  for (const SpriteListEntry* e = p ? p->sprites : nullptr; e; e = e->next)
    if (e->sprite) n++;
  return n;
}

void sprite_list_clear(BgPicRecord* p)
{
  while (SpriteListEntry* e = p->sprites) {
    // The head moves on before the entry is freed, so the list never starts at released memory. No
    // redraw follows.
    p->sprites = e->next;
    entry_free(e);
  }
}

SpriteListEntry* sprite_entry_on(const BgPicRecord* p, const SpriteRecord* sprite)
{
  // Video entries have a null sprite, so a null argument would match the first of them; sprite
  // must be a real record.
  for (SpriteListEntry* e = p ? p->sprites : nullptr; e; e = e->next)
    if (e->sprite == sprite) return e;
  return nullptr;
}

ErrorCode sprite_find_on_display(ObjectRef ref, SpriteListEntry** entry, int* position)
{
  // place advances over videos as well, which makes it an index into the whole list, as insert_at
  // expects.
  int place = 0;
  for (SpriteListEntry* e = current_bgpic()->sprites; e; e = e->next, place++)
    if (e->sprite && object_ref_equal(e->ref, ref)) {
      *entry = e;
      if (position) *position = place;
      return ERR_NONE;
    }
  // A sprite named by handle has no id to show in the message, so it gets its own error code
  // without an argument.
  if (ref.handle) return ERR_SPRITEONSCREEN2;
  set_error_arg_index(ref.id);
  return ERR_SPRITEONSCREEN;
}

ErrorCode sprite_output_refusal()
{
  const OutputState* o = output_current();
  if (o->device.kind == OBJ_BGPIC) return ERR_SELECTBG;
  if (ErrorCode code = output_selection_refusal(o)) return code;
  const BgPicRecord* p = o->current_bgpic;
  // Sprites and layers exclude each other: the output is refused while layers are on, and also
  // while the picture still holds any.
  if (o->layers_on || (p && layer_count(p) > 0)) return ERR_LAYERSOFF;
  return ERR_NONE;
}

void sprite_redraw_picture_rect(VmState* s, BgPicRecord* p, int x, int y, int width, int height)
{
  if (width < 1 || height < 1) return;
  DisplayRecord* current = display_current();
  // Several displays may show the same picture, so the walk does not stop at the first match. The
  // current display goes through redraw_rect, the others are composed and presented directly.
  for (DisplayRecord* d = display_first(); d; d = display_next(d)) {
    if (d->output.bgpic != p) continue;
    if (d == current)
      redraw_rect(s, x, y, width, height, 0);
    else
      redraw_other(s, d, p, x, y, width, height);
  }
}

void sprite_entry_remove(VmState* s, BgPicRecord* p, SpriteListEntry* entry, bool redraw)
{
  // The box is copied because the entry is freed before the redraw, and the entry must be out of
  // the list by then or it would be painted again.
  const LayerRect r = box_of(entry);
  sprite_list_unlink(p, entry);
  entry_free(entry);
  if (redraw) sprite_redraw_picture_rect(s, p, r.x, r.y, r.width, r.height);
}

ErrorCode sprite_show(VmState* s, ObjectRef ref, int x, int y, int frame)
{
  if (ErrorCode code = sprite_output_refusal()) return code;
  SpriteRecord* r = nullptr;
  if (ErrorCode code = sprite_find(s, ref, &r, 0)) return code;
  // Frame 0 is allowed and asks for the next frame, or for the first one when the sprite is not
  // shown yet.
  if (frame < 0 || frame > r->frame_count) return ERR_ANIMFRAME;
  BgPicRecord* p = current_bgpic();
  x = resolve_x_coordinate(x, r->width, 0, 0);
  y = resolve_y_coordinate(y, r->height, 0, 0);
  SpriteListEntry* e = sprite_entry_on(p, r);
  if (!e) {
    if (ErrorCode code = sprite_list_add(p, x, y, r->width, r->height, frame, r, nullptr, p->clip_region,
                                         r->header.ref, &e))
      return code;
    sprite_redraw_picture_rect(s, p, x, y, r->width, r->height);
    return ERR_NONE;
  }
  // The next frame wraps around: with 4 frames, 2 gives 2 % 4 + 1 = 3 and 4 gives 4 % 4 + 1 = 1.
  const int next = frame ? frame : e->frame % r->frame_count + 1;
  if (next == e->frame && x == e->x && y == e->y) return ERR_NONE;
  // The old box is saved before the entry changes, since the area the sprite leaves has to be
  // redrawn too.
  const LayerRect old = box_of(e);
  e->x = x, e->y = y, e->frame = next;
  // A sprite scaled while shown on another picture takes its new size here.
  e->width = r->width, e->height = r->height;
  const LayerRect now = box_of(e);
  // Overlapping boxes are redrawn as one, so the shared area is not composed twice: a sprite 50
  // wide moving from x 10 to 30 redraws from 10 to 80, a width of 70. Separate boxes are redrawn
  // singly to leave out the gap between them.
  if (rects_overlap(old, now)) {
    // One rectangle over both boxes.
    const int64_t x1 = std::min(old.x, now.x), y1 = std::min(old.y, now.y);
    // The sums are made in 64 bits because a position near the 32-bit limit plus a width would
    // overflow.
    const int64_t x2 = std::max(int64_t{old.x} + old.width, int64_t{now.x} + now.width);
    const int64_t y2 = std::max(int64_t{old.y} + old.height, int64_t{now.y} + now.height);
    sprite_redraw_picture_rect(s, p, clamp_i32(x1), clamp_i32(y1), clamp_i32(x2 - x1), clamp_i32(y2 - y1));
  } else {
    sprite_redraw_picture_rect(s, p, old.x, old.y, old.width, old.height);
    sprite_redraw_picture_rect(s, p, now.x, now.y, now.width, now.height);
  }
  return ERR_NONE;
}

void sprite_remove_everywhere(VmState* s, const SpriteRecord* sprite, bool redraw)
{
  // Each removal frees the entry found, so the search starts over from the head until the picture
  // has none left for this sprite.
  for_each_picture([&](BgPicRecord* p) {
    while (SpriteListEntry* e = sprite_entry_on(p, sprite)) sprite_entry_remove(s, p, e, redraw);
  });
}

void sprites_forget_clip_region(VmState* s, ClipRegion* region)
{
  for_each_picture([&](BgPicRecord* p) {
    // The bounds start inverted, so a picture where no entry used the region fails the x1 < x2
    // test below and is not redrawn.
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    for (SpriteListEntry* e = p->sprites; e; e = e->next) {
      if (e->clip != region) continue;
      // The pointer is cleared before the redraw, which therefore paints these entries unclipped
      // and no longer reads the region.
      e->clip = nullptr;
      x1 = std::min<int64_t>(x1, e->x), y1 = std::min<int64_t>(y1, e->y);
      x2 = std::max(x2, int64_t{e->x} + e->width), y2 = std::max(y2, int64_t{e->y} + e->height);
    }
    if (x1 < x2 && y1 < y2)
      sprite_redraw_picture_rect(s, p, clamp_i32(x1), clamp_i32(y1), clamp_i32(x2 - x1), clamp_i32(y2 - y1));
  });
}

int sprite_list_overlaps(const BgPicRecord* p, int x, int y, int width, int height)
{
  if (!p || width < 1 || height < 1) return 0;
  const LayerRect r{x, y, width, height};
  for (const SpriteListEntry* e = p->sprites; e; e = e->next)
    if (rects_overlap(r, box_of(e))) return 1;
  return 0;
}

int sprite_covers_point(const BgPicRecord* p, int x, int y)
{
  for (const SpriteListEntry* e = p ? p->sprites : nullptr; e; e = e->next) {
    LayerRect box = box_of(e);
    if (e->clip) box = rect_intersect(box, LayerRect{e->clip->x, e->clip->y, e->clip->width, e->clip->height});
    // The point is tested as a 1 x 1 rectangle against the box already cut down to the clip
    // region, so a clipped-off part does not count as covered.
    if (!rects_overlap(box, LayerRect{x, y, 1, 1})) continue;
    const BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
    int w = 0, h = 0;
    if (!entry_planes(e, &bitmap, &mask, &alpha, &w, &h)) continue;
    if (!mask && !alpha) return 1;
    // The mask decides when there is one, otherwise the alpha plane. A transparent pixel does not
    // end the search, as another entry may cover the point.
    if (plane_set(mask ? mask : alpha, mask != nullptr, x - e->x, y - e->y)) return 1;
  }
  return 0;
}

void sprites_paint(VmState* s, DisplayRecord*, BgPicRecord* p, BitmapHandle* target, int x, int y, int width,
                   int height, int marked_only)
{
  const LayerRect rect{x, y, width, height};
  const int64_t right = int64_t{x} + width, bottom = int64_t{y} + height;
  for (const SpriteListEntry* e = p->sprites; e; e = e->next) {
    // Most entries lie elsewhere: the cheapest test first.
    if (e->x >= right || e->y >= bottom || int64_t{e->x} + e->width <= x || int64_t{e->y} + e->height <= y) continue;
    // A draw_mark of -1 keeps the entry from being painted in either mode; 0 does so only when
    // marked_only is set.
    if (e->draw_mark == -1 || (marked_only && !e->draw_mark)) continue;
    LayerRect area = rect_intersect(rect, box_of(e));
    if (e->clip) area = rect_intersect(area, LayerRect{e->clip->x, e->clip->y, e->clip->width, e->clip->height});
    if (area.empty()) continue;
    const BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
    int w = 0, h = 0;
    if (!entry_planes(e, &bitmap, &mask, &alpha, &w, &h)) continue;
    // The source offset is the distance from the entry's corner to the visible area: an entry at x
    // 100 whose area begins at 120 is read from column 20.
    layer_blit_blend(s, bitmap, mask, alpha, area.x - e->x, area.y - e->y, w, h, target, area.x, area.y, area.width,
                     area.height, 0, e->clip);
  }
}

void bgpic_forget_video(VideoRecord* video)
{
  for (BgPicRecord* p = bgpic_first(); p; p = bgpic_next(p))
    for (SpriteListEntry* e = p->sprites; e; e = e->next)
      if (e->video == video) {
        // The function returns right after freeing, because the loop would otherwise step on
        // through the freed entry. The picture is not redrawn.
        sprite_list_unlink(p, e);
        entry_free(e);
        return;
      }
}
