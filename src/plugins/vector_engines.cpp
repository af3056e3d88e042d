#include "plugins/vector_engines.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/text_encoding.h"
#include "plugins/entry_points.h"
#include "plugins/plugin_list.h"
#include "vector/vector_engine.h"

namespace {

std::vector<std::unique_ptr<VectorEngine>> g_engines;

constexpr int kVectorCapabilityBit = 5;  // PLUGINCAPS_VECTOR is 1 << 5
static_assert(PLUGINCAPS_VECTOR == 1u << kVectorCapabilityBit, "the vector capability's ExtensionFlags word");

const VectorEngine* engine_of(const PluginInfo* info, const char* file_name)
{
  for (const auto& e : g_engines)
    if (e->owner == info) return e.get();
  auto e = std::make_unique<VectorEngine>();
  std::snprintf(e->name, sizeof e->name, "%s", file_name);
  for (int i = 0; i < VSLOT_COUNT; i++) e->slots[i] = info->entrypoints[SLOT_GetPathExtents + i];
  e->vector_flags = info->extensionflags[kVectorCapabilityBit];
  e->code_kind = info->codekind;
  e->owner = info;
  g_engines.push_back(std::move(e));
  return g_engines.back().get();
}

const VectorEngine* lookup(const char* file_name)
{
  for (PluginListEntry* p = plugin_list_first(); p; p = p->next)
    if (p->loaded && (p->capabilities & PLUGINCAPS_VECTOR) && text_compare_nocase(p->file_name, file_name) == 0)
      return engine_of(p->loaded->info, p->file_name);
  return nullptr;
}

}  // namespace

void plugin_vector_engines_install() { vec_set_engine_lookup(lookup); }

void plugin_vector_engines_free()
{
  for (const auto& e : g_engines)
    if (vec_current_engine() == e.get()) vec_set_current_engine(nullptr);
  g_engines.clear();
}
