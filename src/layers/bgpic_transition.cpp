/*
 * Switches the current display to another picture while its window keeps showing the old one. With
 * capture on, the old view is composed into a bitmap first, the display then changes with presents
 * held, and the new view is copied out of the display's buffers. Both bitmaps pass to the caller
 * only once every step that can fail is done.
 */
#include "layers/bgpic_transition.h"

#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/display_show_bgpic.h"
#include "layers/bgpic_store.h"
#include "layers/compositor.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"

namespace {

constexpr int kLeftOut = 100000;
constexpr int kUnset = 99999;

// Both 99999 and 100000 become DISPLAY_POSITION_UNSET; any other value, negative ones included,
// passes through unchanged.
int coordinate(int value) { return value == kLeftOut || value == kUnset ? DISPLAY_POSITION_UNSET : value; }

// What the display shows now, composed with its layers.
ErrorCode capture_display(VmState* s, DisplayRecord* d, BitmapHandle** out)
{
  BgPicRecord* p = d->output.current_bgpic;
  *out = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  if (!*out) return ERR_BITMAP;
  if (d->work_buffer) {
    layers_compose_rect(s, d, p, d->work_buffer, 0, 0, p->cur_width, p->cur_height, 0);
    bitmap_blit(d->work_buffer, 0, 0, *out, 0, 0, p->cur_width, p->cur_height);
  }
  return ERR_NONE;
}

}  // namespace

ErrorCode bgpic_switch_for_transition(VmState* s, ObjectRef ref, int x, int y, int capture,
                                      BitmapHandle** new_picture, BitmapHandle** old_picture)
{
  *new_picture = *old_picture = nullptr;
  BgPicRecord* next = nullptr;
  if (ErrorCode code = bgpic_find(s, ref, &next, 0)) return code;
  DisplayRecord* d = display_current();
  // With no display this succeeds with both outputs NULL, so callers must test the pointers as
  // well as the code.
  if (!d) return ERR_NONE;
  BitmapHandle* old = nullptr;
  if (capture) {
    // Must run before display_show_bgpic, because it reads the display's current picture and work
    // buffer.
    if (ErrorCode code = capture_display(s, d, &old)) return code;
    const bool layer_scaled = d->layerscale && d->scale_width && d->scale_height;
    // A 640x480 capture going to an 800x600 picture is resized to 800x600, so both bitmaps match.
    if (!layer_scaled && (old->width != next->cur_width || old->height != next->cur_height)) {
      BitmapHandle* resized = nullptr;
      ErrorCode code = bitmap_resize(old, nullptr, nullptr, 0, 0, nullptr, old->width, old->height, next->cur_width,
                                     next->cur_height, 0, 0, &resized, nullptr, nullptr);
      bitmap_free(old);
      if (code || !resized) return code ? code : ERR_BITMAP;
      old = resized;
    }
  }
  // The window must not show the new picture yet: presents are held while
  // the display changes.
  const int32_t held = d->refresh_held;
  d->refresh_held = 1;
  ErrorCode code = display_show_bgpic(s, d, next, coordinate(x), coordinate(y));
  // Put back before the code is tested, so a failed switch also ends the hold; a hold that was
  // already set stays.
  d->refresh_held = held;
  if (code || !capture) {
    bitmap_free(old);
    return code;
  }
  BgPicRecord* shown = d->output.bgpic;
  BitmapHandle* composed = nullptr;
  if ((code = bgpic_composed_bitmap(s, d, shown, &composed)) || !composed) {
    bitmap_free(old);
    return code ? code : ERR_BITMAP;
  }
  // The composed bitmap is one of the display's own buffers, so the caller gets a copy it can
  // free.
  BitmapHandle* copy = bitmap_new(shown->cur_width, shown->cur_height, 0, nullptr);
  if (!copy) {
    bitmap_free(old);
    return ERR_BITMAP;
  }
  bitmap_blit(composed, 0, 0, copy, 0, 0, shown->cur_width, shown->cur_height);
  display_present_rect(old, 0, 0, d, 0, 0, old->width, old->height, DREFRESH_SCALE);
  *new_picture = copy;
  *old_picture = old;
  return ERR_NONE;
}
