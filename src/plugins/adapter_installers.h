// The adapter slots of the plug-in interface: a plug-in installs itself as
// display, requester, audio or timer adapter by its PluginInfo; the host
// builds the record each installer reads from the plug-in's entry points
// and keeps what it was told in the PluginInfo.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "pantomime/plugin.h"

ErrorCode api_set_display_adapter(PluginInfo* info, uint32_t flags, const PluginTagItem* tags);
ErrorCode api_set_requester_adapter(PluginInfo* info, uint32_t flags);
ErrorCode api_set_audio_adapter(PluginInfo* info, uint32_t flags, const PluginTagItem* tags);
ErrorCode api_set_timer_adapter(PluginInfo* info, uint32_t flags);
