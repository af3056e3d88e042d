// Feeds arbitrary bytes to the catalog reader and reads every string back in
// both text modes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/catalog/catalog.h"
#include "base/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MessageCatalog* c = catalog_from_memory(data, size);
  if (!c) return 0;
  for (int mode : {TEXTMODE_UTF8, TEXTMODE_LATIN1}) {
    set_text_mode(mode);
    for (int i = -1; i < 300; i++) {
      const char* s = catalog_get_string(c, i, "default");
      volatile size_t n = std::strlen(s);
      (void)n;
    }
  }
  set_text_mode(TEXTMODE_UTF8);
  catalog_close(c);
  return 0;
}
