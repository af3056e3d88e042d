/*
 * Keeps loaded pictures in one linked list held by module globals, appended at the tail and
 * searched from the head, so of two entries with the same name the older one answers. Each entry
 * owns its name and its alpha copy and holds one picture reference. image_cache_free gives all of
 * these back and leaves an empty list ready for new entries.
 */
#include "pixel/bitmap/bitmap_picture_cache.h"

#include <cstring>

#include "base/mem.h"
#include "base/text_encoding.h"

namespace {

struct ImageCacheEntry {
  ImageCacheEntry* next;
  char* name;
  int width, height;
  int value, value2;
  void* picture;
  BitmapHandle* alpha;
};

ImageCacheEntry* g_head = nullptr;
// Where the next entry's address goes: g_head while the list is empty, else the last entry's next,
// so appending needs no walk.
ImageCacheEntry** g_tail = &g_head;
PictureRefOps g_ops{nullptr, nullptr};

void picture_ref(void* p) {
  if (p && g_ops.ref) g_ops.ref(p);
}
void picture_unref(void* p) {
  if (p && g_ops.unref) g_ops.unref(p);
}

}  // namespace

void image_cache_set_picture_ops(const PictureRefOps* ops) { g_ops = ops ? *ops : PictureRefOps{nullptr, nullptr}; }

ErrorCode image_cache_add(const char* name, int width, int height, int value, void* picture, const BitmapHandle* alpha,
                          int value2) {
  if (!name) name = "";
  BitmapHandle* copy = nullptr;
  if (alpha && !(copy = alpha_duplicate(alpha, width, height))) return ERR_MEM;
  auto* e = static_cast<ImageCacheEntry*>(mem_alloc(sizeof(ImageCacheEntry), 1));
  size_t len = std::strlen(name);
  char* kept = static_cast<char*>(mem_alloc(len + 1, 0));
  // Nothing is linked or referenced yet, so undoing the copies is enough.
  if (!e || !kept) {
    mem_free(e);
    mem_free(kept);
    plane_free(copy);
    return ERR_MEM;
  }
  std::memcpy(kept, name, len + 1);
  *e = ImageCacheEntry{nullptr, kept, width, height, value, value2, picture, copy};
  picture_ref(picture);
  *g_tail = e;
  g_tail = &e->next;
  return ERR_NONE;
}

ErrorCode image_cache_find(const char* name, int want_alpha, int* width, int* height, int* value, void** picture,
                           BitmapHandle** alpha, int* value2) {
  if (!name) return ERR_CACHEERROR;
  ImageCacheEntry* e = g_head;
  while (e && text_compare_nocase(e->name, name) != 0) e = e->next;
  if (!e || (want_alpha && !e->alpha)) return ERR_CACHEERROR;
  BitmapHandle* copy = nullptr;
  // Copied before any output is written: on ERR_MEM the caller's variables are unchanged and no
  // picture reference was taken.
  if (want_alpha && !(copy = alpha_duplicate(e->alpha, e->width, e->height))) return ERR_MEM;
  if (width) *width = e->width;
  if (height) *height = e->height;
  if (value) *value = e->value;
  if (value2) *value2 = e->value2;
  if (alpha)
    *alpha = copy;
  else
    plane_free(copy);
  if (picture) {
    picture_ref(e->picture);
    *picture = e->picture;
  }
  return ERR_NONE;
}

void image_cache_free() {
  while (g_head) {
    ImageCacheEntry* next = g_head->next;
    picture_unref(g_head->picture);
    plane_free(g_head->alpha);
    mem_free(g_head->name);
    mem_free(g_head);
    g_head = next;
  }
  // Otherwise the next add would write into a freed entry.
  g_tail = &g_head;
}
