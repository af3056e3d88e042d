// The reference of bench/sound.sh: 32 looping samples at 8 pitches resampled
// by SDL_AudioStream and mixed by SDL_MixAudioFormat into the device SDL's
// environment names, until 60 s of output were mixed.
//   pmsoundref SAMPLE.wav
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// Voice i takes pitch i % 8, so four voices share each rate. SDL's audio thread fills the streams
// and mixes in mix(), while main sets up, polls g_mixed and tears down.
constexpr int kVoices = 32;
constexpr int kRate = 48000;
constexpr int kPitches[8] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
constexpr int64_t kFrames = int64_t{kRate} * 60;

struct Voice {
  SDL_AudioStream* stream = nullptr;
  size_t position = 0;  // bytes into the sample
};

Uint8* g_pcm = nullptr;
Uint32 g_bytes = 0;
Voice g_voices[kVoices];
std::vector<Uint8> g_scratch;
std::atomic<int64_t> g_mixed{0};

void SDLCALL mix(void*, Uint8* out, int bytes)
{
  SDL_memset(out, 0, static_cast<size_t>(bytes));
  g_scratch.resize(static_cast<size_t>(bytes));
  for (Voice& v : g_voices) {
    // Availability counts converted bytes: at 8000 Hz, one mono input byte becomes about 12 output
    // bytes (six times the rate, two channels).
    while (SDL_AudioStreamAvailable(v.stream) < bytes) {
      // A chunk stops at the sample's end and the modulo then wraps to 0: 10,000 bytes go in as
      // 4096, 4096 and 1808.
      const Uint32 n = std::min<Uint32>(4096, g_bytes - static_cast<Uint32>(v.position));
      SDL_AudioStreamPut(v.stream, g_pcm + v.position, static_cast<int>(n));
      v.position = (v.position + n) % g_bytes;
    }
    SDL_AudioStreamGet(v.stream, g_scratch.data(), bytes);
    SDL_MixAudioFormat(out, g_scratch.data(), AUDIO_S16SYS, static_cast<Uint32>(bytes), SDL_MIX_MAXVOLUME / 4);
  }
  // One stereo 16-bit frame is 4 bytes, so a 4096-byte request counts 1024 frames.
  g_mixed += bytes / 4;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2 || SDL_Init(SDL_INIT_AUDIO) != 0) return 2;
  SDL_AudioSpec spec{};
  if (!SDL_LoadWAV(argv[1], &spec, &g_pcm, &g_bytes) || spec.format != AUDIO_S16SYS || spec.channels != 1) return 2;
  for (int i = 0; i < kVoices; i++)
    g_voices[i].stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, kPitches[i % 8], AUDIO_S16SYS, 2, kRate);
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = mix;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!device) return 2;
  SDL_PauseAudioDevice(device, 0);
  while (g_mixed.load() < kFrames) SDL_Delay(5);
  // Closing the device ends the callbacks, which still use the streams and g_pcm, so it precedes
  // the frees.
  SDL_CloseAudioDevice(device);
  for (Voice& v : g_voices) SDL_FreeAudioStream(v.stream);
  SDL_FreeWAV(g_pcm);
  SDL_Quit();
  return 0;
}
