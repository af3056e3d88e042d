// AudioApiTable: the audio adapter's installer. Locking a sample's data
// for plug-ins is not offered yet: its two slots stay empty.
#include "plugins/adapter_installers.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

const AudioApiTable kTable = {
    .api_lock_sample = nullptr,
    .api_unlock_sample = nullptr,
    .set_audio_adapter = api_slot(api_set_audio_adapter),
};

}  // namespace

const AudioApiTable* audio_api_table() { return &kTable; }
