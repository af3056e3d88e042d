// LoaderList matching.
#include "core/files/loader_list.h"

#include <cstring>
#include <string>

#include "base/text_encoding.h"

namespace {

bool is_keyword(const char* name) {
  return std::strcmp(name, "inbuilt") == 0 || std::strcmp(name, "native") == 0 ||
         std::strcmp(name, "plugin") == 0;
}

// The item equals the first item.size() bytes of text, without regard to
// case: an empty item leads every text.
bool item_leads(const std::string& item, const char* text) {
  return text_compare_nocase_n(item.c_str(), text, item.size()) == 0;
}

// Calls visit(item) for each '|'-separated item until one returns true.
template <typename Visit>
bool any_item(const char* loaders, Visit visit) {
  const char* p = loaders;
  for (;;) {
    const char* bar = std::strchr(p, '|');
    const size_t n = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
    if (visit(std::string(p, n))) return true;
    if (!bar) return false;
    p = bar + 1;
  }
}

}  // namespace

int loaderlist_is_default(const char* loaders) {
  return !loaders || !*loaders || text_compare_nocase(loaders, "default") == 0;
}

int loaderlist_match(const char* loaders, const char* name, int plugin_wildcard) {
  if (!name) return 0;
  if (loaderlist_is_default(loaders)) return 1;
  // A keyword counts wherever it stands as a whole item: "xnative|native"
  // admits "native" although its first occurrence is inside another item.
  if (is_keyword(name))
    return any_item(loaders, [&](const std::string& item) {
      return !item.empty() && text_compare_nocase(item.c_str(), name) == 0;
    });
  return any_item(loaders, [&](const std::string& item) {
    return item_leads(item, name) || (plugin_wildcard && item_leads(item, "plugin"));
  });
}

int loaderlist_match_explicit(const char* loaders, const char* name) {
  if (!name || loaderlist_is_default(loaders)) return 0;
  // An empty item admits every plug-in but names none of them.
  return any_item(loaders, [&](const std::string& item) { return !item.empty() && item_leads(item, name); });
}

namespace {

LoaderNameLookup g_name_lookup = nullptr;

}  // namespace

void loader_name_set_lookup(LoaderNameLookup lookup) { g_name_lookup = lookup; }

const char* loader_name(const void* loader) {
  if (!loader) return "inbuilt";
  if (loader == LOADER_NATIVE) return "native";
  const char* name = g_name_lookup ? g_name_lookup(loader) : nullptr;
  return name ? name : "plugin";
}
