#include "player/display_client_seed.h"

#include <algorithm>

#include "core/error/error.h"
#include "core/objects/object_data.h"
#include "base/mem.h"
#include "display/display_client.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/brush_store.h"
#include "layers/clip_region_client.h"
#include "layers/gradient_args.h"
#include "layers/output_select.h"
#include "pixel/bitmap/bitmap_adapter.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "text/fonts/font_objects.h"

namespace {

ObjectHeader* g_pictures = nullptr;

// A bitmap of width x height painted from the fill: a gradient, a brush
// tiled from the fill's offsets, else the fill's colour.
BitmapHandle* painted_bitmap(int width, int height, const FillStyle& fill, int no_fill)
{
  BitmapHandle* b = bitmap_new(width, height, 0, nullptr);
  if (!b || no_fill) return b;
  BitmapHandle* texture = nullptr;
  int tw = 0, th = 0;
  if (fill.fill_type == FILLGRADIENT) {
    bitmap_draw_gradient(b, 0, 0, width, height, &fill.gradient);
  } else if (fill.fill_type == FILLTEXTURE &&
             brush_get_bitmaps(fill.texture, &texture, nullptr, nullptr, &tw, &th) && texture && tw > 0 && th > 0) {
    bitmap_tile(b, 0, 0, width, height, texture, fill.tail.backfill.texture_x, fill.tail.backfill.texture_y, tw, th,
                0, 0);
  } else {
    bitmap_fill_rect(b, 0, 0, width, height, 0xFF000000u | fill.form_flags);
  }
  return b;
}

void set_picture(BgPicRecord* p, BitmapHandle* b, int width, int height)
{
  p->cur_bitmap = p->logical_bitmap = p->master_bitmap = b;
  p->cur_width = p->width = p->master_width = width;
  p->cur_height = p->height = p->master_height = height;
  p->source_modulo = width;
}

void picture_free(VmState* vm, BgPicRecord* p)
{
  object_list_unlink(&g_pictures, &p->header);
  bitmap_free(p->cur_bitmap);
  objdata_free_all(vm, &p->header.data);
  mem_free(p);
}

ErrorCode bgpic_find(VmState*, ObjectRef ref, BgPicRecord** out)
{
  *out = reinterpret_cast<BgPicRecord*>(object_list_find(g_pictures, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDBGPIC);
}

int bgpic_exists(ObjectRef ref) { return object_list_find(g_pictures, ref) != nullptr; }

ErrorCode bgpic_create(VmState* vm, ObjectRef ref, int width, int height, const FillStyle* fill, int no_fill,
                       BgPicRecord** out)
{
  *out = nullptr;
  if (!ref.handle) {
    if (ObjectHeader* old = object_list_find(g_pictures, ref)) picture_free(vm, reinterpret_cast<BgPicRecord*>(old));
  }
  BitmapHandle* b = painted_bitmap(width, height, *fill, no_fill);
  if (!b) return ERR_BITMAP;
  auto* p = static_cast<BgPicRecord*>(mem_alloc(sizeof(BgPicRecord), 1));
  if (!p) {
    bitmap_free(b);
    return ERR_MEM;
  }
  p->header.type = OBJ_BGPIC;
  p->header.ref = ref.handle ? ObjectRef{0, p} : ref;
  set_picture(p, b, width, height);
  p->transparent_color = NOTRANSPARENCY;
  list_init(&p->layers);
  p->fill = *fill;
  p->fill.tail.backfill.texture_cache = nullptr;
  p->fill.tail.backfill.generated = !no_fill;
  object_list_append(&g_pictures, &p->header);
  *out = p;
  return ERR_NONE;
}

ErrorCode bgpic_resize(VmState*, DisplayRecord* d, int width, int height)
{
  BgPicRecord* p = d->output.bgpic;
  BitmapHandle* b = painted_bitmap(width, height, p->fill, 0);
  if (!b) return ERR_BITMAP;
  bitmap_blit(p->cur_bitmap, 0, 0, b, 0, 0, std::min(width, p->cur_width), std::min(height, p->cur_height));
  bitmap_free(p->cur_bitmap);
  set_picture(p, b, width, height);
  return ERR_NONE;
}

void bgpic_free(VmState* vm, BgPicRecord* p)
{
  if (object_list_contains(g_pictures, p)) picture_free(vm, p);
}

void bgpics_free_all(VmState* vm)
{
  while (g_pictures) picture_free(vm, reinterpret_cast<BgPicRecord*>(g_pictures));
}

ErrorCode read_gradient(VmState* vm, int index, GradientSpec* gradient)
{
  return read_gradient_options(vm, index, gradient, 0, 1);
}

ErrorCode buffers_alloc(VmState*, DisplayRecord* d)
{
  const BgPicRecord* p = d->output.bgpic;
  if (!p) return ERR_NONE;
  BitmapHandle* base = bitmap_new(p->cur_width, p->cur_height, 0, nullptr);
  BitmapHandle* work = base ? bitmap_new(p->cur_width, p->cur_height, 0, nullptr) : nullptr;
  if (!work) {
    bitmap_free(base);
    return ERR_BITMAP;
  }
  bitmap_blit(p->cur_bitmap, 0, 0, base, 0, 0, p->cur_width, p->cur_height);
  bitmap_free(d->base_buffer);
  bitmap_free(d->work_buffer);
  d->base_buffer = base;
  d->work_buffer = work;
  return ERR_NONE;
}

ErrorCode compose_rect(VmState*, DisplayRecord* d, int x, int y, int width, int height, int)
{
  if (!d->base_buffer || !d->work_buffer) return ERR_NONE;
  bitmap_blit(d->base_buffer, x, y, d->work_buffer, x, y, width, height);
  return ERR_NONE;
}

ErrorCode end_display_select(VmState* vm, DisplayRecord* d) { return end_select(vm, &d->output, 0); }

ErrorCode realize_startup(VmState*)
{
  if (ErrorCode code = brushes_realize(0, 1)) return code;
  return fonts_convert_pending();
}
ErrorCode realize_brushes(VmState*, int) { return brushes_realize(0, 0); }

ErrorCode hardware_save(DisplayRecord* d) { return brushes_unrealize_for_display(d); }
ErrorCode hardware_restore(DisplayRecord* d) { return brushes_realize_for_display(d); }
void hardware_free(VmState* vm, DisplayRecord* d) { brushes_free_hardware_of_display(vm, d); }

// The display a hardware brush's "display" option names: only an adapter
// with display-bound hardware bitmaps binds brushes to displays.
ErrorCode resolve_display(VmState*, ObjectRef ref, void** display)
{
  *display = nullptr;
  if (!(adapter_hardware_bitmap_flags(0x20) & 0x20)) return ERR_NONE;
  DisplayRecord* d = nullptr;
  if (!ref.id && !ref.handle) {
    d = display_current();
  } else if (ErrorCode code = display_find(ref, &d)) {
    return code;
  }
  if (!d || !d->ev.window) return ERR_HWBMCLOSEDISP;
  *display = d;
  return ERR_NONE;
}

// A brush as a pointer image is made from.
ErrorCode brush_planes(VmState* vm, ObjectRef ref, ObjectPlanes* out)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(vm, ref, &b, 0)) return code;
  *out = ObjectPlanes{b->bitmap, b->mask, b->alpha, b->width, b->height};
  return ERR_NONE;
}

}  // namespace

void display_client_seed_install()
{
  static bool registered = false;
  if (!registered) registered = register_object_list(&g_pictures) == ERR_NONE;
  DisplayClient& c = display_client();
  c = DisplayClient{};
  c.bgpic_create = bgpic_create;
  c.bgpic_find = bgpic_find;
  c.bgpic_exists = bgpic_exists;
  c.bgpic_resize = bgpic_resize;
  c.bgpic_free = bgpic_free;
  c.bgpics_free_all = bgpics_free_all;
  c.read_gradient_options = read_gradient;
  c.buffers_alloc = buffers_alloc;
  c.compose_rect = compose_rect;
  c.end_select = end_display_select;
  c.realize_startup = realize_startup;
  c.realize_brushes = realize_brushes;
  c.hardware_brushes_save = hardware_save;
  c.hardware_brushes_restore = hardware_restore;
  c.hardware_brushes_free = hardware_free;
  c.brush_planes = brush_planes;
  brush_set_display_resolver(resolve_display);
  clip_region_client_install(&c);
}
