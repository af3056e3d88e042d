#include "plugins/plugin_views.h"

#include <deque>
#include <vector>

#include "plugins/plugin_activate.h"
#include "plugins/plugin_list.h"
#include "plugins/plugin_require.h"
#include "stdlib/system/system_hooks.h"

namespace {

struct Views {
  PluginListEntry* entry;
  PluginView view;
  PluginInfoView info;
  std::vector<PluginFileTypeView> types;
};
std::deque<Views> g_views;  // stable addresses: commands keep a view across calls

PluginView* view_of(PluginListEntry* e)
{
  Views* v = nullptr;
  for (Views& each : g_views)
    if (each.entry == e) v = &each;
  if (!v) v = &g_views.emplace_back(Views{e, {}, {}, {}});
  v->view = PluginView{e->file_name, e->path, nullptr, static_cast<int32_t>(e->required)};
  if (!e->loaded) return &v->view;
  PluginInfo* i = e->loaded->info;
  v->types.clear();
  for (const PluginFileType* t = i->filetypes; t; t = t->next)
    v->types.push_back(PluginFileTypeView{static_cast<int32_t>(t->type), t->name, t->extensions, t->mimetype,
                                          static_cast<uint32_t>(t->formatid), t->flags});
  v->info = PluginInfoView{i->version,  i->revision, i->capabilities, i->name,     i->author,
                           i->description, i->copyright, i->url,     i->date,     i->settings,
                           i->helpfile, i->modulename, &i->disabled, v->types.data(),
                           static_cast<int32_t>(v->types.size())};
  v->view.info = &v->info;
  return &v->view;
}

PluginListEntry* entry_of(const PluginView* view)
{
  for (Views& v : g_views)
    if (&v.view == view) return v.entry;
  return nullptr;
}

int count()
{
  int n = 0;
  for (PluginListEntry* e = plugin_list_first(); e; e = e->next) n++;
  return n;
}

PluginView* at(int index)
{
  PluginListEntry* e = plugin_list_first();
  for (; e && index > 0; index--) e = e->next;
  return e && index == 0 ? view_of(e) : nullptr;
}

ErrorCode load(VmState*, const char* name, PluginView** out)
{
  PluginListEntry* e = nullptr;
  ErrorCode code = plugin_load_file(name, 1, &e);
  if (code && code != ERR_USERABORT) plugin_report_load_failure(code, false);
  if (e) *out = view_of(e);
  return code;
}

ErrorCode activate(VmState* s, PluginView* view) { return plugin_activate(s, entry_of(view)); }

ErrorCode require(VmState* s, const char* file_part, int version, int revision, int skip, const PluginUserTag* tags,
                  int tag_count)
{
  std::vector<PluginRequireOption> options(tag_count > 0 ? tag_count : 0);
  for (size_t i = 0; i < options.size(); i++)
    options[i] = PluginRequireOption{i + 1 < options.size() ? &options[i + 1] : nullptr, tags[i].name, tags[i].text,
                                     tags[i].number};
  return plugin_require(s, file_part, version, revision, skip, 0, options.empty() ? nullptr : options.data(), nullptr);
}

}  // namespace

void plugin_views_install()
{
  SystemHooks& h = system_hooks();
  h.plugin_count = count;
  h.plugin_at = at;
  h.plugin_load = load;
  h.plugin_activate = activate;
  h.plugin_require = require;
}

void plugin_views_clear() { g_views.clear(); }
