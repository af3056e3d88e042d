// GraphicsApiTable: pictures of the built-in readers, pixel conversion, the
// display hooks by handle and the display adapter's installer. The brush,
// bitmap-lock, drawing and icon slots are not offered yet and stay empty.
#include "base/mem.h"
#include "display/display_hooks.h"
#include "pixel/formats/image_load.h"
#include "pixel/kernels/pixel_format.h"
#include "plugins/adapter_installers.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

int api_image_size(const char* file, int* width, int* height, int* alpha)
{
  int w = 0, h = 0, a = 0;
  int32_t pen = IMAGE_NO_KEY;
  if (!file || image_load_file(file, nullptr, nullptr, nullptr, -1, IMAGE_TRANSPARENCY_NONE, nullptr, nullptr, &pen,
                               &w, &h, &a, nullptr))
    return 0;
  if (width) *width = w;
  if (height) *height = h;
  if (alpha) *alpha = a != 0;
  return 1;
}

// Pixels leave as 0xAABBGGRR unless tag 1 asks for them as read; a picture
// without alpha is opaque.
void* api_load_image(const char* file, const PluginTagItem* tags, int* width, int* height, int* alpha)
{
  int as_read = 0;
  for (const PluginTagItem* t = tags; t && t->tag; t++)
    if (t->tag == 1) as_read = t->value != 0;
  DecodedImage* image = nullptr;
  int w = 0, h = 0, a = 0;
  int32_t pen = IMAGE_NO_KEY;
  if (!file || image_load_file(file, nullptr, nullptr, nullptr, -1, IMAGE_TRANSPARENCY_NONE, &image, nullptr, &pen,
                               &w, &h, &a, nullptr))
    return nullptr;
  if (!as_read) {
    uint32_t* p = image_pixels(image);
    for (int64_t i = 0, n = int64_t{w} * h; i < n; i++) {
      const uint32_t v = p[i];
      p[i] = (a ? v & 0xFF000000u : 0xFF000000u) | (v & 0x00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
  }
  if (width) *width = w;
  if (height) *height = h;
  if (alpha) *alpha = a != 0;
  return image;
}

uint32_t* api_image_pixels(void* image) { return image ? image_pixels(static_cast<DecodedImage*>(image)) : nullptr; }
void api_free_image(void* image) { image_free(static_cast<DecodedImage*>(image)); }
uint32_t api_argb_to_pixel(uint32_t argb, int format) { return argb_to_pixel(argb, format, 1); }
uint32_t api_pixel_to_argb(uint32_t pixel, int format) { return pixel_to_argb(pixel, format, 1); }

const GraphicsApiTable kTable = {
    .api_image_size = api_image_size,
    .api_load_image = api_load_image,
    .api_image_pixels = api_image_pixels,
    .api_free_image = api_free_image,
    .api_lock_brush = nullptr,
    .api_unlock_brush = nullptr,
    .api_brush_argb = nullptr,
    .mem_free = mem_free,
    .api_display_hook_add = nullptr,
    .display_hook_remove = api_slot(display_hook_remove),
    .display_hook_refresh = api_slot(display_hook_refresh),
    .display_hook_resize = api_slot(display_hook_resize),
    .api_create_brush = nullptr,
    .set_display_adapter = api_slot(api_set_display_adapter),
    .app_icons_get = nullptr,
    .icon_list_free = nullptr,
    .api_lock_bitmap = nullptr,
    .api_unlock_bitmap = nullptr,
    .display_query_by_handle = api_slot(display_query_by_handle),
    .display_refresh_by_handle = api_slot(display_refresh_by_handle),
    .api_display_window_of = nullptr,
    .api_blit_pixels = nullptr,
    .api_fill_rect = nullptr,
    .api_write_pixel = nullptr,
    .api_draw_line = nullptr,
    .api_read_argb = nullptr,
    .api_bitmap_attr = nullptr,
    .api_argb_to_pixel = api_argb_to_pixel,
    .api_pixel_to_argb = api_pixel_to_argb,
    .api_free_brush = nullptr,
    .api_find_hardware_brush = nullptr,
    .api_fill_polygon = nullptr,
};

}  // namespace

const GraphicsApiTable* graphics_api_table() { return &kTable; }
