#include "plugins/adapter_installers.h"

#include <cstring>

#include "core/applet/applet_reader.h"
#include "core/events/timed_callbacks.h"
#include "core/runtime/runtime_tags.h"
#include "display/display_adapter_ops.h"
#include "display/requester_dispatch.h"
#include "media/sound/audio_adapter.h"
#include "plugins/adapter_bridges.h"
#include "plugins/entry_points.h"

namespace {

// Copies count entry points from slot first on into a table of pointers
// laid out in slot order.
template <class Table>
void copy_slots(Table* table, const PluginInfo* info, PluginSlot first)
{
  static_assert(sizeof(Table) % sizeof(void*) == 0, "a table of pointers");
  std::memcpy(static_cast<void*>(table), &info->entrypoints[first], sizeof(Table));
}

static_assert(sizeof(DisplayAdapterOps) / sizeof(void*) == SLOT_GetBitMapAttr - SLOT_HandleEvents + 1,
              "the display adapter's entries mirror slots 59 to 102");
static_assert(sizeof(RequesterAdapterEntries) / sizeof(void*) == SLOT_FreeRequest - SLOT_SystemRequest + 1,
              "the requester adapter's entries mirror their slots");

}  // namespace

ErrorCode api_set_display_adapter(PluginInfo* info, uint32_t flags, const PluginTagItem* tags)
{
  if (!info) return ERR_WRONGUSAGE;
  DisplayAdapterPlugin p{};
  p.capabilities = info->capabilities;
  p.foreign = plugin_is_foreign(info);
  p.name = info->modulename;
  copy_slots(&p.entries, info, SLOT_HandleEvents);
  p.alloc_video_bitmap = adapter_alloc_video_bitmap_bridge;
  p.bitmap_from_pixels = adapter_bitmap_from_pixels_bridge;
  ErrorCode code = set_display_adapter(nullptr, &p, flags, tags);
  if (code) return code;
  info->AdapterFlags = flags;
  info->pixelformat = 10;
  for (const PluginTagItem* t = tags; t && t->tag; t++) {
    if (t->tag == ADAPTER_TAG_PIXEL_FORMAT) info->pixelformat = static_cast<int32_t>(t->value);
    if (t->tag == ADAPTER_TAG_BITMAP_CAPS) info->bitmapcaps = static_cast<uint32_t>(t->value);
  }
  return ERR_NONE;
}

ErrorCode api_set_requester_adapter(PluginInfo* info, uint32_t flags)
{
  if (!info) return ERR_WRONGUSAGE;
  RequesterPlugin p{};
  p.capabilities = info->capabilities;
  p.foreign = plugin_is_foreign(info);
  copy_slots(&p.entries, info, SLOT_SystemRequest);
  ErrorCode code = set_requester_adapter(nullptr, &p, flags);
  if (!code) info->RequesterFlags = flags;
  return code;
}

ErrorCode api_set_audio_adapter(PluginInfo* info, uint32_t flags, const PluginTagItem* tags)
{
  if (!info) return ERR_WRONGUSAGE;
  AudioAdapterEntries e{};
  e.plugin = info;
  e.capabilities = info->capabilities;
  if (!plugin_is_foreign(info)) {
    e.open_audio = plugin_entry<decltype(e.open_audio)>(info, SLOT_OpenAudio);
    e.close_audio = plugin_entry<decltype(e.close_audio)>(info, SLOT_CloseAudio);
    e.alloc_channel = plugin_entry<decltype(e.alloc_channel)>(info, SLOT_AllocAudioChannel);
    e.free_channel = plugin_entry<decltype(e.free_channel)>(info, SLOT_FreeAudioChannel);
    e.set_channel_attributes = plugin_entry<decltype(e.set_channel_attributes)>(info, SLOT_SetChannelAttributes);
  }
  static_assert(sizeof(AudioTag) == sizeof(PluginTagItem), "one tag item layout");
  ErrorCode code = set_audio_adapter(&e, flags, reinterpret_cast<const AudioTag*>(tags));
  if (!code) info->audioflags = flags;
  return code;
}

ErrorCode api_set_timer_adapter(PluginInfo* info, uint32_t flags)
{
  if (!info) return ERR_WRONGUSAGE;
  if (!require_version(6, 0)) return ERR_OLDAPPLET;
  if (!(info->capabilities & PLUGINCAPS_TIMERADAPTER)) return ERR_WRONGUSAGE;
  TimerAdapter adapter{};
  if (!plugin_is_foreign(info)) {
    adapter.register_timer = plugin_entry<decltype(adapter.register_timer)>(info, SLOT_RegisterTimer);
    adapter.free_timer = plugin_entry<decltype(adapter.free_timer)>(info, SLOT_FreeTimer);
  }
  ErrorCode code = set_timer_adapter(&adapter, static_cast<int>(flags), plugin_init_phase());
  if (!code) info->timerflags = flags;
  return code;
}
