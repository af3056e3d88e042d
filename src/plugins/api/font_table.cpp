// FontApiTable: the file of an installed font.
#include <cstring>

#include "plugins/api/api_tables.h"
#include "text/fonts/font_registry.h"

namespace {

// A path cut to the buffer names another file: too long is not found.
int api_font_find_file(const char* family, int weight, int slant, char* buffer, size_t size)
{
  FontFileHit hit{};
  if (!family || !buffer || size == 0 || !font_find_file(family, weight, slant, 1, &hit)) return 0;
  const size_t n = std::strlen(hit.path);
  if (n >= size) return 0;
  std::memcpy(buffer, hit.path, n + 1);
  return 1;
}

const FontApiTable kTable = {.font_find_file = api_font_find_file};

}  // namespace

const FontApiTable* font_api_table() { return &kTable; }
