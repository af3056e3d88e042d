// Sound benchmarks, run by hand (bench/audio.sh): each prints our figure, the
// reference's, and the ratio.
//   pmaudiobench mix                 32 looping channels at unity pitch:
//                                    our mixer vs SDL_MixAudioFormat per channel
//   pmaudiobench decode FILE...      CPU time of a whole decode vs the ffmpeg
//                                    program's (ffmpeg -v quiet -i F -f null -)
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_files.h"
#include "platform/audio_mixer.h"
#include "platform/native_sound.h"

namespace {

constexpr int kChannels = 32;
constexpr int kChunk = 1024;
constexpr int kChunks = 20000;  // about 7 minutes of sound

double seconds_since(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int bench_mix()
{
  // Every channel its own second of noise, at a volume below full so that
  // both mixers multiply.
  std::vector<std::vector<int16_t>> pcm(kChannels, std::vector<int16_t>(2 * 48000));
  uint32_t x = 1;
  for (auto& ch : pcm)
    for (auto& s : ch) s = static_cast<int16_t>(((x = x * 1664525u + 1013904223u) >> 16) / 40);
  std::vector<int16_t> out(2 * kChunk);

  Mixer* mixer = mixer_create(48000);
  std::vector<SoftBuffer*> buffers;
  for (auto& ch : pcm) {
    SoftBuffer* b = soft_buffer_create(mixer, 16, 2, 48000, static_cast<uint32_t>(ch.size() * 2));
    soft_buffer_write(b, 0, ch.data(), static_cast<uint32_t>(ch.size() * 2));
    soft_buffer_set_volume(b, -600);
    soft_buffer_play(b, 1);
    buffers.push_back(b);
  }
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kChunks; i++) mixer_mix(mixer, out.data(), kChunk);
  double ours = seconds_since(start);
  volatile int16_t keep = out[7];
  (void)keep;
  for (SoftBuffer* b : buffers) soft_buffer_release(b);
  mixer_destroy(mixer);

  // SDL's way: one mix call per channel into the chunk, at the same volume
  // (SDL's scale is 0..128), each source looping over its second.
  const int volume = SDL_MIX_MAXVOLUME / 2;
  std::vector<size_t> cursor(kChannels, 0);
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kChunks; i++) {
    std::memset(out.data(), 0, out.size() * 2);
    for (int c = 0; c < kChannels; c++) {
      size_t frames = pcm[c].size() / 2, done = 0;
      while (done < kChunk) {
        size_t n = std::min<size_t>(kChunk - done, frames - cursor[c]);
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data() + 2 * done),
                           reinterpret_cast<const Uint8*>(pcm[c].data() + 2 * cursor[c]), AUDIO_S16SYS,
                           static_cast<Uint32>(n * 4), volume);
        done += n;
        cursor[c] = (cursor[c] + n) % frames;
      }
    }
  }
  double sdl = seconds_since(start);
  std::printf("mix 32 channels x %d chunks: ours %.3f s, SDL_MixAudioFormat %.3f s, speed-up %.2fx\n", kChunks, ours,
              sdl, sdl / ours);
  return 0;
}

int bench_decode(const char* file)
{
  rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  FILE* f = std::fopen(file, "rb");
  if (!f) return std::perror(file), 1;
  NativeSoundIo io = bench::file_io(f);
  NativeSoundFormat fmt;
  NativeDecoder* d = nullptr;
  if (native_sound_open(file, &io, 0, &fmt, &d) != ERR_NONE) return std::fprintf(stderr, "%s: cannot open\n", file), 1;
  std::vector<uint8_t> pcm(static_cast<size_t>(fmt.total_bytes));
  native_sound_read(d, pcm.data(), fmt.length, nullptr);
  native_sound_close(d);
  std::fclose(f);
  getrusage(RUSAGE_SELF, &after);
  double ours = bench::cpu_seconds(after) - bench::cpu_seconds(before);

  rusage children_before, children_after;
  getrusage(RUSAGE_CHILDREN, &children_before);
  std::string command = "ffmpeg -v quiet -i '" + std::string(file) + "' -f null -";
  if (std::system(command.c_str()) != 0) return std::fprintf(stderr, "ffmpeg failed on %s\n", file), 1;
  getrusage(RUSAGE_CHILDREN, &children_after);
  double ref = bench::cpu_seconds(children_after) - bench::cpu_seconds(children_before);
  std::printf("decode %s (%.1f s of sound): ours %.3f s CPU, ffmpeg %.3f s CPU, ratio %.2f\n", file,
              static_cast<double>(fmt.length) / fmt.frequency, ours, ref, ours / ref);
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc >= 2 && std::strcmp(argv[1], "mix") == 0) return bench_mix();
  if (argc >= 3 && std::strcmp(argv[1], "decode") == 0) {
    int status = 0;
    for (int i = 2; i < argc; i++) status |= bench_decode(argv[i]);
    return status;
  }
  std::fprintf(stderr, "usage: pmaudiobench mix | decode FILE...\n");
  return 2;
}
