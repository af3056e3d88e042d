// The sound device: SDL's audio at 48000 Hz, 16-bit stereo, 1024-frame
// chunks, our mixer in its callback. Opened on the main thread; without a
// usable device (or with sound off) SDL's dummy driver plays silently at
// real speed, so sound timing and events still work.
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/audio_mixer.h"
#include "platform/audio_notes.h"
#include "platform/audio_output.h"
#include "platform/gui_request.h"
#include "platform/inbox.h"
#include "platform/loop.h"

namespace {

constexpr int kRate = 48000;
constexpr int kChunkFrames = 1024;

std::mutex g_lock;  // open and close
std::atomic<Mixer*> g_mixer{nullptr};
SDL_AudioDeviceID g_device = 0;
std::string g_driver;
std::atomic<int> g_silent{0};

void SDLCALL mix_callback(void* user, Uint8* stream, int bytes)
{
  mixer_mix(static_cast<Mixer*>(user), reinterpret_cast<int16_t*>(stream), bytes / 4);
}

SDL_AudioDeviceID open_device(Mixer* mixer)
{
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kChunkFrames;
  want.callback = mix_callback;
  want.userdata = mixer;
  SDL_AudioSpec have{};
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// SDL's audio on the dummy driver, whatever the environment names.
bool start_dummy()
{
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return ok;
}

int32_t open_on_main(void* arg)
{
  Mixer* mixer = static_cast<Mixer*>(arg);
  SDL_AudioDeviceID id = 0;
  if (!g_silent.load() && platform_subsystem_start(PLATFORM_AUDIO)) id = open_device(mixer);
  if (!id && start_dummy()) id = open_device(mixer);
  if (!id) return 0;
  g_device = id;
  const char* driver = SDL_GetCurrentAudioDriver();
  g_driver = driver ? driver : "";
  SDL_PauseAudioDevice(id, 0);
  return 1;
}

int32_t close_on_main(void*)
{
  SDL_CloseAudioDevice(g_device);  // waits for a running callback
  g_device = 0;
  return 1;
}

}  // namespace

ErrorCode sound_device_open()
{
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_mixer.load()) return ERR_NONE;
  Mixer* mixer = mixer_create(kRate);
  if (!mixer) return ERR_MEM;
  mixer_set_notify(mixer, audio_mixer_notify, nullptr);
  if (ChannelTable* t = audio_channel_table()) inbox_reserve_channels(t->count);
  inbox_set_channel_handler(channel_event_signalled);
  if (!gui_call(open_on_main, mixer)) {
    mixer_destroy(mixer);
    return ERR_OPENAUDIO;
  }
  g_mixer.store(mixer);
  return ERR_NONE;
}

void sound_device_close()
{
  std::lock_guard<std::mutex> hold(g_lock);
  Mixer* mixer = g_mixer.exchange(nullptr);
  if (!mixer) return;
  gui_call(close_on_main, nullptr);
  g_driver.clear();
  mixer_destroy(mixer);
}

void sound_device_set_silent(int on) { g_silent.store(on); }
Mixer* sound_device_mixer() { return g_mixer.load(); }

const char* sound_device_driver()
{
  std::lock_guard<std::mutex> hold(g_lock);
  static thread_local std::string copy;
  copy = g_driver;
  return copy.c_str();
}
