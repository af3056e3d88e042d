/*
 * Keeps the program's icons as one linked list of ARGB images, owned by g_icons. Loading replaces
 * the whole list, reading a picture per slot and checking its size against the slot. Readers
 * either borrow the list, pick one icon for a window, or take a deep copy that they must free
 * themselves.
 */
#include "display/app_icons.h"

#include <cstdio>
#include <cstring>

#include "core/error/error.h"
#include "base/mem.h"
#include "pixel/bitmap/picture.h"

namespace {

// Indexed by slot % 10: slots 0 to 9 are the normal icons and 10 to 19 the selected ones in the
// same sizes, so slot 12 is 32 pixels wide.
constexpr int kSizes[10] = {16, 24, 32, 48, 64, 96, 128, 256, 512, 1024};
const char* const kNames[APP_ICON_SLOTS] = {
    "ic16x16",   "ic24x24",   "ic32x32",    "ic48x48",    "ic64x64",    "ic96x96",    "ic128x128",
    "ic256x256", "ic512x512", "ic1024x1024", "ic16x16s",  "ic24x24s",   "ic32x32s",   "ic48x48s",
    "ic64x64s",  "ic96x96s",  "ic128x128s", "ic256x256s", "ic512x512s", "ic1024x1024s",
};

AppIcon* g_icons = nullptr;

AppIcon* icon_new(int width, int height, uint32_t flags)
{
  auto* icon = static_cast<AppIcon*>(mem_alloc(sizeof(AppIcon), 1));
  if (!icon) return nullptr;
  icon->pixels = static_cast<uint32_t*>(mem_alloc(sizeof(uint32_t) * static_cast<size_t>(width) * height, 0));
  if (!icon->pixels) {
    mem_free(icon);
    return nullptr;
  }
  icon->width = width;
  icon->height = height;
  icon->flags = flags;
  return icon;
}

// The picture's ARGB pixels with the alpha the picture has, else opaque.
void copy_pixels(uint32_t* out, const PictureOpenResult& r)
{
  const uint32_t* in = picture_pixels(r.picture);
  // Rows are modulo pixels apart, which can be more than the width; without a modulo they are
  // taken as packed.
  const int modulo = r.modulo > 0 ? r.modulo : r.width;
  BitmapLock lock{};
  const uint8_t* alpha = nullptr;
  if (r.alpha && bitmap_lock(r.alpha, BMLOCK_READ_ONLY, &lock)) alpha = static_cast<const uint8_t*>(lock.pixels);
  for (int y = 0; y < r.height; y++) {
    for (int x = 0; x < r.width; x++) {
      // The top byte is cleared to make room for the alpha: colour 0x112233 with alpha 0x80
      // becomes 0x80112233.
      uint32_t p = in[static_cast<size_t>(y) * modulo + x] & 0xFFFFFF;
      uint32_t a = alpha ? alpha[static_cast<size_t>(y) * lock.modulo + x] : 0xFF;
      out[static_cast<size_t>(y) * r.width + x] = a << 24 | p;
    }
  }
  bitmap_unlock(&lock);
}

void release(PictureOpenResult& r)
{
  picture_unref(r.picture);
  plane_free(r.alpha);
  mem_free(r.palette);
}

}  // namespace

const char* app_icon_slot_name(int slot) { return slot >= 0 && slot < APP_ICON_SLOTS ? kNames[slot] : ""; }
int app_icon_slot_size(int slot) { return slot >= 0 && slot < APP_ICON_SLOTS ? kSizes[slot % 10] : 0; }

ErrorCode app_icons_load(const char* (*file_of)(int slot), int (*default_of)(int slot), int verbose)
{
  // The old icons go first, so a failed load leaves no icons at all.
  app_icons_free();
  AppIcon* first = nullptr;
  AppIcon** tail = &first;
  ErrorCode code = ERR_NONE;
  for (int slot = 0; slot < APP_ICON_SLOTS && !code; slot++) {
    const char* file = file_of ? file_of(slot) : nullptr;
    if (!file || !*file) continue;
    if (verbose) console_status(message_text(MSG_LOADING_ICON), file, 1);
    PictureOpenRequest request;
    request.alpha_mode = 2;
    PictureOpenResult r;
    // A failed open leaves nothing to release here; every exit after a successful one calls
    // release.
    if ((code = picture_open(file, request, &r))) break;
    const int size = app_icon_slot_size(slot);
    // The exact size is required, and it also guarantees that copy_pixels fits the block that
    // icon_new allocates.
    if (r.width != size || r.height != size) {
      release(r);
      char text[32];
      std::snprintf(text, sizeof text, "%dx%d", size, size);
      set_error_arg_string(text);
      code = ERR_ICONDIMS;
      break;
    }
    uint32_t flags = (default_of && default_of(slot) ? uint32_t{APPICON_DEFAULT} : 0u) |
                     (slot >= 10 ? uint32_t{APPICON_SELECTED} : 0u);
    AppIcon* icon = icon_new(size, size, flags);
    if (!icon) {
      release(r);
      code = ERR_MEM;
      break;
    }
    copy_pixels(icon->pixels, r);
    release(r);
    *tail = icon;
    // Appending through tail keeps the list in slot order, which app_icon_for_window relies on
    // when several icons qualify.
    tail = &icon->next;
    if (verbose) print_done();
  }
  if (code) {
    icon_list_free(first);
    return code;
  }
  // Published only when every slot has succeeded; until then the list is local and is freed on
  // error.
  g_icons = first;
  return ERR_NONE;
}

const AppIcon* app_icons() { return g_icons; }

// The first unselected icon marked as default wins; otherwise the widest unselected one, so 16, 48
// and 32 give 48. Null when there is none.
const AppIcon* app_icon_for_window()
{
  const AppIcon* best = nullptr;
  for (const AppIcon* i = g_icons; i; i = i->next) {
    if (i->flags & APPICON_SELECTED) continue;
    if (i->flags & APPICON_DEFAULT) return i;
    if (!best || i->width > best->width) best = i;
  }
  return best;
}

// Null means either that no icons are loaded or that memory ran out. The caller frees the copy
// with icon_list_free.
AppIcon* app_icons_get()
{
  AppIcon* first = nullptr;
  AppIcon** tail = &first;
  for (const AppIcon* i = g_icons; i; i = i->next) {
    AppIcon* copy = icon_new(i->width, i->height, i->flags);
    if (!copy) {
      icon_list_free(first);
      return nullptr;
    }
    std::memcpy(copy->pixels, i->pixels, sizeof(uint32_t) * static_cast<size_t>(i->width) * i->height);
    *tail = copy;
    tail = &copy->next;
  }
  return first;
}

void icon_list_free(AppIcon* list)
{
  while (list) {
    // Read before the node is freed.
    AppIcon* next = list->next;
    mem_free(list->pixels);
    mem_free(list);
    list = next;
  }
}

void app_icons_free()
{
  icon_list_free(g_icons);
  // Cleared so that a second call, such as the one at the start of a load, does not free the list
  // again.
  g_icons = nullptr;
}
