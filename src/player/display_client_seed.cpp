/*
 * Connects the display code to the picture, brush, animation and font stores through a table of
 * function pointers. Most functions here are thin adapters that pick the picture out of a display
 * record, add fixed arguments or drop unused ones, and pass the store's error code back.
 * display_client_seed_install puts them into the shared table and then lets three other systems
 * add their entries. Functions with an out parameter for a new brush fill it only on success.
 */
#include "player/display_client_seed.h"

#include <algorithm>

#include "core/error/error.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/bgpic_store.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/brush_transform.h"
#include "layers/clip_region_client.h"
#include "layers/double_buffer.h"
#include "layers/gradient_args.h"
#include "layers/layer_system.h"
#include "layers/output_select.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "text/fonts/font_objects.h"

namespace {

// A display's own picture, made from the display's fill (its texture cache
// is the picture's own). Picture 1 while preloading replaces an old one.
ErrorCode bgpic_create(VmState* vm, ObjectRef ref, int width, int height, const FillStyle* fill, int no_fill,
                       BgPicRecord** out)
{
  *out = nullptr;
  // The old picture goes before the new one is built, so a later failure leaves neither. If
  // freeing it fails, nothing is made.
  if (!ref.handle) {
    if (ErrorCode code = bgpic_free(vm, ref, 0)) return code;
  }
  // Working on a copy keeps the caller's fill unchanged. The cache pointer is cleared so that the
  // new picture does not share the caller's cache, which the error paths below would otherwise
  // free.
  FillStyle f = *fill;
  f.tail.backfill.texture_cache = nullptr;
  f.tail.backfill.generated = !no_fill;
  BitmapHandle *b = nullptr, *mask = nullptr, *no_alpha = nullptr;
  // Without a fill the picture is a plain new bitmap and the cache stays null, so a failed
  // allocation has nothing to clean up.
  if (no_fill) {
    if (!(b = bitmap_new(width, height, 0, nullptr))) return ERR_BITMAP;
  } else if (ErrorCode code = bgpic_bitmap_with_fill(vm, nullptr, &f, NOTRANSPARENCY, width, height, width, &b, &mask,
                                                     &no_alpha)) {
    bitmap_free(f.tail.backfill.texture_cache);
    return code;
  }
  ErrorCode code = bgpic_add_record(&ref, IMAGETYPE_RASTER, width, height, width, nullptr, b, nullptr, NOTRANSPARENCY,
                                    nullptr, nullptr, &f, out);
  // Until the record exists, the bitmap and any cache the fill made belong to this function, so
  // both are freed here.
  if (code) {
    bitmap_free(b);
    bitmap_free(f.tail.backfill.texture_cache);
  }
  return code;
}

ErrorCode find_bgpic(VmState* vm, ObjectRef ref, BgPicRecord** out) { return bgpic_find(vm, ref, out, 0); }

// Searches the list directly: a missing picture is simply 0, not an error code as with find_bgpic.
int bgpic_exists(ObjectRef ref) { return object_list_find(bgpic_list, ref) != nullptr; }

ErrorCode resize_bgpic(VmState* vm, DisplayRecord* d, int width, int height, int smooth)
{
  // The picture is the one the display currently has in its output, so callers name only the
  // display.
  return bgpic_resize_for_display(vm, d->output.bgpic, width, height, smooth);
}

ErrorCode composed_bitmap(VmState* vm, DisplayRecord* d, BitmapHandle** out)
{
  return bgpic_composed_bitmap(vm, d, d->output.bgpic, out);
}

ErrorCode read_gradient(VmState* vm, int index, GradientSpec* gradient)
{
  return read_gradient_options(vm, index, gradient, 0, 1);
}

ErrorCode buffers_alloc(VmState*, DisplayRecord* d) { return display_alloc_backbuffers(d, d->output.bgpic); }

ErrorCode end_display_select(VmState* vm, DisplayRecord* d) { return end_select(vm, &d->output, 0); }

// Brushes first: a picture's texture fill reads its brush. Anims come
// before sprites.
ErrorCode realize_startup(VmState* vm)
{
  // The first step that fails ends the sequence and its code is returned; the later stores are
  // then left unrealized.
  if (ErrorCode code = brushes_realize(0, 1)) return code;
  if (ErrorCode code = bgpics_realize(vm)) return code;
  if (ErrorCode code = anims_realize()) return code;
  return fonts_convert_pending();
}
ErrorCode realize_brushes(VmState*, int) { return brushes_realize(0, 0); }

// Saving means unrealizing the display's brushes, and hardware_restore realizes them again, so the
// two belong together as a pair.
ErrorCode hardware_save(DisplayRecord* d) { return brushes_unrealize_for_display(d); }
ErrorCode hardware_restore(DisplayRecord* d) { return brushes_realize_for_display(d); }
void hardware_free(VmState* vm, DisplayRecord* d) { brushes_free_hardware_of_display(vm, d); }

// The display a hardware brush's "display" option names: only an adapter
// with display-bound hardware bitmaps binds brushes to displays.
ErrorCode resolve_display(VmState*, ObjectRef ref, void** display)
{
  *display = nullptr;
  // No error here: the null display tells the brush store that the brush is not bound to one.
  if (!(adapter_hardware_bitmap_flags(0x20) & 0x20)) return ERR_NONE;
  DisplayRecord* d = nullptr;
  // An empty ref means the current display. There may be none, which the check further down turns
  // into ERR_HWBMCLOSEDISP, as it does for a display without an adapter handle.
  if (!ref.id && !ref.handle) {
    d = display_current();
  } else if (ErrorCode code = display_find(ref, &d)) {
    return code;
  }
  if (!d || !d->ev.handle) return ERR_HWBMCLOSEDISP;  // the adapter's handle: bound bitmaps need one
  *display = d;
  return ERR_NONE;
}

// A brush as a pointer image is made from.
ErrorCode brush_planes(VmState* vm, ObjectRef ref, ObjectPlanes* out)
{
  // The planes are passed on as they stand in the brush record and nothing is duplicated here, so
  // the brush has to outlive their use.
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(vm, ref, &b, 0)) return code;
  *out = ObjectPlanes{b->bitmap, b->mask, b->alpha, b->width, b->height};
  return ERR_NONE;
}

// The brushes of a picture or texture backfill, each under an automatic id.
ErrorCode backfill_brush_copy(VmState* vm, ObjectRef source, ObjectRef* out)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(vm, source, &b, 0)) return code;
  // The copy has a ref of its own, so scaling or freeing it later leaves the source brush alone.
  ObjectRef ref = automatic_ref();
  if (ErrorCode code = brush_copy_record(vm, b, &ref, 0, nullptr, nullptr)) return code;
  *out = ref;
  return ERR_NONE;
}

ErrorCode backfill_brush_load(VmState* vm, const char* file, int transparency, ObjectRef* out)
{
  ObjectRef ref = automatic_ref();
  if (ErrorCode code = brush_load_file(vm, &ref, file, transparency)) return code;
  *out = ref;
  return ERR_NONE;
}

ErrorCode backfill_brush_scale(VmState* vm, ObjectRef ref, int width, int height, int smooth)
{
  BrushRecord* b = nullptr;
  // Scaling changes the brush, hence LOOKUP_MODIFY where the reading lookups above pass 0. The
  // lookup runs before the size test, so its errors are returned even when the size already fits.
  if (ErrorCode code = brush_find(vm, ref, &b, LOOKUP_MODIFY)) return code;
  // A 64 by 64 brush asked for 64 by 64 is left as it is, which avoids a needless resampling.
  if (b->width == width && b->height == height) return ERR_NONE;
  return brush_scale_to(b, width, height, smooth);
}

void backfill_brush_free(VmState* vm, ObjectRef ref) { brush_free(vm, ref, 0); }

}  // namespace

void display_client_seed_install()
{
  bgpic_store_register();
  DisplayClient& c = display_client();
  // The reset drops whatever the table held, so it has to come before every assignment and
  // installer below.
  c = DisplayClient{};
  c.bgpic_create = bgpic_create;
  c.bgpic_find = find_bgpic;
  c.bgpic_exists = bgpic_exists;
  c.bgpic_resize = resize_bgpic;
  c.bgpic_apply_display_scale = bgpic_apply_display_scale;
  c.bgpic_drop_display_scale = bgpic_drop_display_scale;
  c.bgpic_free_orphans = bgpic_free_orphans;
  // This entry leads to bgpic_release_owned, not to the bgpic_free that bgpic_create calls when it
  // replaces a picture.
  c.bgpic_free = bgpic_release_owned;
  c.bgpics_free_all = bgpic_free_all;
  c.bgpics_realize = bgpics_realize;
  c.read_gradient_options = read_gradient;
  c.buffers_alloc = buffers_alloc;
  c.composed_bitmap = composed_bitmap;
  c.end_select = end_display_select;
  c.realize_startup = realize_startup;
  c.realize_brushes = realize_brushes;
  c.hardware_brushes_save = hardware_save;
  c.hardware_brushes_restore = hardware_restore;
  c.hardware_brushes_free = hardware_free;
  c.brush_planes = brush_planes;
  c.brush_copy = backfill_brush_copy;
  c.brush_load = backfill_brush_load;
  c.brush_scale = backfill_brush_scale;
  c.brush_free = backfill_brush_free;
  // The resolver is held by the brush store rather than the client table, so the reset above does
  // not affect it.
  brush_set_display_resolver(resolve_display);
  // The installers receive the filled table and may set entries of their own; run before the
  // reset, their work would be wiped out.
  clip_region_client_install(&c);
  double_buffer_client_install(&c);
  layer_system_install(&c);
}
