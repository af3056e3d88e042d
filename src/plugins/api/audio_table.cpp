// AudioApiTable: a sample's data lent to a plug-in, and the audio adapter's
// installer.
#include <cstring>

#include "base/mem.h"
#include "media/sound/sample_data.h"
#include "media/sound/sound_stream.h"
#include "plugins/adapter_installers.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

struct SampleLoan {
  ObjectRef ref;
  SampleData* data;  // to see at unlock that the sample is still the one lent
  uint8_t* copy;     // NULL: lent in place
  int32_t length;
};

// The data in place or as a copy; none while the sample plays, since the
// mixer reads it then.
void* api_lock_sample(int sample, int in_place, void*, PluginSampleLock* out)
{
  SampleRecord* r = nullptr;
  if (!out || sample_find(ObjectRef{sample, nullptr}, &r) || sample_is_playing(r->data)) return nullptr;
  SampleData* d = r->data;
  auto* loan = static_cast<SampleLoan*>(mem_alloc(sizeof(SampleLoan), 1));
  if (!loan) return nullptr;
  *loan = SampleLoan{r->header.ref, d, nullptr, r->length};
  if (!in_place) {
    loan->copy = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(r->length), 0));
    if (!loan->copy && r->length > 0) {
      mem_free(loan);
      return nullptr;
    }
    if (loan->copy) std::memcpy(loan->copy, d->data, static_cast<size_t>(r->length));
  }
  out->data = reinterpret_cast<char*>(loan->copy ? loan->copy : d->data);
  out->size = static_cast<uint32_t>(r->length);
  out->frames = d->frames;
  out->channels = r->format == SAMPLEFMT_STEREO8U || r->format == SAMPLEFMT_STEREO8S || r->format == SAMPLEFMT_STEREO16
                      ? 2
                      : 1;
  out->bits = r->format == SAMPLEFMT_MONO16 || r->format == SAMPLEFMT_STEREO16 ? 16 : 8;
  out->rate = static_cast<uint32_t>(r->pitch);
  out->flags = (r->format == SAMPLEFMT_MONO8U || r->format == SAMPLEFMT_STEREO8U ? 0u : 2u) |
               (d->flags & STREAMFLAG_BIG_ENDIAN ? 1u : 0u);
  return loan;
}

// The data become the sample's new data: a copy as it stands, data changed
// in place through a fresh copy too, so that the platform's buffer the
// sample plays from is rebuilt from them.
void api_unlock_sample(void* token)
{
  auto* loan = static_cast<SampleLoan*>(token);
  if (!loan) return;
  SampleRecord* r = nullptr;
  uint8_t* data = loan->copy;
  if (!sample_find(loan->ref, &r) && r->data == loan->data && r->length == loan->length) {
    if (!data && loan->length > 0 && (data = static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(loan->length), 0))))
      std::memcpy(data, r->data->data, static_cast<size_t>(loan->length));
    if (data) sample_data_replace(r->data, data, r->data->frames, r->data->frequency);
  } else {
    mem_free(data);
  }
  mem_free(loan);
}

const AudioApiTable kTable = {
    .api_lock_sample = api_lock_sample,
    .api_unlock_sample = api_unlock_sample,
    .set_audio_adapter = api_slot(api_set_audio_adapter),
};

}  // namespace

const AudioApiTable* audio_api_table() { return &kTable; }
