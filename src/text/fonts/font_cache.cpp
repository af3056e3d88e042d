/*
 * Keeps opened fonts in one singly linked list that lookups scan from the head. Entries leave it
 * only when the whole list is freed, so a handle found here stays valid until then.
 */
#include "text/fonts/font_cache.h"

#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "text/fonts/font_front_end.h"

namespace {

FontCacheEntry* g_first = nullptr;

}  // namespace

FontCacheEntry* font_cache_lookup(const char* name, int size, int engine, int cache, int usepoints)
{
  for (FontCacheEntry* e = g_first; e; e = e->next)
    if (e->cache == cache && e->engine == engine && e->size == size && e->usepoints == usepoints &&
        text_compare_nocase(e->name, name) == 0)
      return e;
  return nullptr;
}

ErrorCode font_cache_add(const char* name, int size, int engine, int cache, int usepoints, FontHandle* font)
{
  auto* e = static_cast<FontCacheEntry*>(mem_alloc(sizeof(FontCacheEntry), 1));
  if (!e) return ERR_MEM;
  // font_open_cached turns away names above FONT_NAME_MAX, so names coming from there fit uncut
  // and still match on lookup.
  text_copy_bounded(e->name, sizeof e->name, name);
  e->size = size;
  e->engine = engine;
  e->cache = cache;
  e->usepoints = usepoints;
  e->font = font;
  // Walking the links rather than the nodes lets an empty list and a filled one take the same
  // path.
  FontCacheEntry** tail = &g_first;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return ERR_NONE;
}

FontCacheEntry* font_cache_first() { return g_first; }

const FontCacheEntry* font_cache_entry_of(const FontHandle* font)
{
  for (const FontCacheEntry* e = g_first; e; e = e->next)
    if (e->font == font) return e;
  return nullptr;
}

void font_cache_free_all()
{
  while (g_first) {
    FontCacheEntry* e = g_first;
    g_first = e->next;
    // This must run before font_engines_close: an entry may hold the built-in font, which
    // font_free recognises only while the front end still points at it.
    font_free(e->font);
    mem_free(e);
  }
}
