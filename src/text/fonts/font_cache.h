// The process-wide font cache: one node per successful open, appended at
// the tail and kept until shutdown, so every user of a name, size and set of
// options shares one FontHandle.
#pragma once

#include <cstdint>

#include "text/fonts/font_handle.h"

struct FontCacheEntry {
  FontCacheEntry* next;
  char name[FONT_NAME_MAX + 1];  // the requested name
  int32_t size;
  int32_t engine;  // the engine that succeeded (after the 4 -> 0 retry)
  int32_t cache;
  int32_t usepoints;
  FontHandle* font;
};

// The entry of that key (name compared without regard to case in the
// current TextMode), or none.
FontCacheEntry* font_cache_lookup(const char* name, int size, int engine, int cache, int usepoints);
// Appends an entry holding font; ERR_MEM leaves the cache as it was.
ErrorCode font_cache_add(const char* name, int size, int engine, int cache, int usepoints, FontHandle* font);
FontCacheEntry* font_cache_first();
// The first entry holding font, or none (the built-in font has none).
const FontCacheEntry* font_cache_entry_of(const FontHandle* font);
// Frees every entry with its handle (font_free spares the built-in font).
void font_cache_free_all();
