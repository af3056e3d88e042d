// Kind 5: anim plug-ins, offered the file in the order of the ANIM loader
// list that the plug-in host shows (anim_plugins.h).
#include "core/files/loader_list.h"
#include "media/anim/anim_plugins.h"
#include "media/anim/anim_reader.h"

namespace {

const AnimPluginHost* g_host = nullptr;

// The loader-choice rule of anim readers.
bool admitted(const AnimPluginEntry* e, const char* loaders)
{
  // A plug-in of the foreign code kind is never called: it counts as one
  // that did not take the file.
  if (e->disabled || e->foreign || !e->open_anim) return false;
  const char* name = e->module_name ? e->module_name : "";
  const bool named_here = loaderlist_match_explicit(loaders, name) != 0;
  if (e->keeps_out && !named_here) return false;
  if (!loaderlist_match(loaders, name, 1)) return false;
  return !e->named || named_here;
}

struct Offer {
  AnimReader* reader;
  const char* file;
  const char* loaders;
  const char* adapter;
  int load_transparency;
  AnimReaderInfo* info;
};

int offer(const AnimPluginEntry* e, void* context)
{
  auto* o = static_cast<Offer*>(context);
  if (!admitted(e, o->loaders)) return 0;
  AnimPluginInfo info{};
  info.adapter = o->adapter ? o->adapter : "";
  if (o->load_transparency) info.flags |= ANIMPLUGIN_LOADTRANSPARENCY;
  void* handle = e->open_anim(o->file, &info);
  if (!handle) return 0;
  // An anim needs a frame to show: a plug-in that reports none did not
  // open the file, and the next one is asked.
  if (info.frame_count < 1 || info.width < 1 || info.height < 1) {
    if (e->close_anim) e->close_anim(handle);
    return 0;
  }
  AnimReader* r = o->reader;
  r->state = handle;
  r->kind = ANIMREADER_PLUGIN;
  r->plugin = *e;
  r->frame_count = info.frame_count;
  *o->info = AnimReaderInfo{info.width, info.height, info.frame_count, info.alpha != 0, e->plugin};
  return 1;
}

}  // namespace

void anim_set_plugin_host(const AnimPluginHost* host) { g_host = host; }

int plugin_anim_open(AnimReader* reader, const char* file, const char* loaders, const char* adapter,
                     int load_transparency, AnimReaderInfo* info)
{
  if (!g_host || !g_host->walk) return 0;
  if (g_host->activate) g_host->activate(loaders);
  Offer o{reader, file, loaders, adapter, load_transparency, info};
  return g_host->walk(offer, &o) ? 1 : 0;
}
