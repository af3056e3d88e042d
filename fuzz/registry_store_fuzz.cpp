// Arbitrary text as the registry store: what the reader accepts is written
// back to the same text, and that text reads to the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  RegistryStore store;
  if (!registry_store_parse(text, &store)) return 0;
  std::string form = registry_store_format(store);
  RegistryStore again;
  if (!registry_store_parse(form, &again) || registry_store_format(again) != form) std::abort();
  for (const RegistryEntry& e : store.entries) {
    registry_key_exists(store, e.root, e.key);
    registry_find_value(store, e.root, e.key, e.name);
  }
  return 0;
}
