// Feeds arbitrary LoaderList texts to the loader choice over a fixed IMAGE
// loader list of fake plug-ins (some named, disabled, held back until
// required; reserved names such as "native" are refused at load time and
// so missing): the plug-ins chosen are those of the list, in its order, and
// each one the rule admits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/loader_list.h"
#include "plugins/loader_choice.h"
#include "plugins/loader_lists.h"

namespace {

std::vector<PluginInfo*> fakes()
{
  static std::vector<PluginInfo*> list = [] {
    struct Fake {
      const char* name;
      uint32_t disabled, named, held_back, required;
    };
    const Fake kFakes[] = {{"jpeg", 0, 0, 0, 0},      {"jpegturbo", 0, 0, 0, 0}, {"pluginx", 0, 0, 0, 0},
                           {"nativeish", 0, 0, 0, 0},    {"off", 1, 0, 0, 0},       {"pulled", 0, 1, 0, 0},
                           {"later", 0, 0, 1, 0},     {"laterdone", 0, 0, 1, 1}, {"", 0, 0, 0, 0},
                           {"\xC3\x84rger", 0, 0, 0, 0}};
    std::vector<PluginInfo*> out;
    for (const Fake& f : kFakes) {
      auto* info = new PluginInfo{};
      info->capabilities = PLUGINCAPS_IMAGE;
      info->modulename = f.name;
      info->disabled = f.disabled;
      info->named = f.named;
      info->required = f.required;
      if (f.held_back) plugin_set_loader_flags(info, PLUGINCAPS_IMAGE, PLUGINLOADERFLAGS_ONLYREQUIRED);
      plugin_add_loader(info, PLUGINCAPS_IMAGE);
      out.push_back(info);
    }
    return out;
  }();
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::vector<PluginInfo*> list = fakes();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* loaders = text.c_str();  // cut at the first zero byte, as a script string would be
  const std::vector<PluginInfo*> chosen = loader_candidates(PLUGINCAPS_IMAGE, loaders);
  size_t at = 0;
  for (PluginInfo* info : chosen) {
    while (at < list.size() && list[at] != info) at++;
    if (at == list.size()) std::abort();  // not from the list, or out of its order
    if (info->disabled || (info->loaderflags[PLUGINLOADER_IMAGE] && !info->required)) std::abort();
    if (!loaderlist_match(loaders, info->modulename, 1)) std::abort();
    if (info->named && !loaderlist_match_explicit(loaders, info->modulename)) std::abort();
    at++;
  }
  // A default list admits every plug-in that is not held back or pulled in.
  if (loaderlist_is_default(loaders) && chosen.size() != 7) std::abort();
  // Naming implies admitting.
  for (PluginInfo* info : list)
    if (loaderlist_match_explicit(loaders, info->modulename) && !loaderlist_match(loaders, info->modulename, 0))
      std::abort();
  return 0;
}
