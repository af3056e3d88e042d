// IFF ANIM decoding benchmark (run by hand, never in CI): every frame of a
// 320 x 256, 8-plane, 500-frame method-5 anim in order through the anim
// reader front end, against `ffmpeg -v quiet -threads 1 -i F -f null -` on
// the same file. Both run as programs (this one with --decode), alternately,
// so that process start and file reading count alike; the medians and the
// ratio ours / ffmpeg are printed. Then, in this process: frame 1 asked
// after frame 500 (the reader rewound at once: no replay) against frame 250
// asked after frame 1 (a replay of 249 deltas).
//
//   build-bench/bench/anim_bench FILE [RUNS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_clock.h"
#include "media/anim/anim_reader.h"

namespace {

std::string quote(const std::string& s)
{
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

AnimReader* open_or_die(const char* file, AnimReaderInfo* info)
{
  AnimReader* r = nullptr;
  if (anim_reader_open(file, "inbuilt", nullptr, DEINTERLACE_DEFAULT, 0, &r, info) != ERR_NONE) {
    std::fprintf(stderr, "%s does not open as an anim\n", file);
    std::exit(1);
  }
  return r;
}

void frame_or_die(AnimReader* r, int n)
{
  uint32_t* p = anim_reader_load_frame(r, n, 0, nullptr);
  if (!p) {
    std::fprintf(stderr, "frame %d failed\n", n + 1);
    std::exit(1);
  }
  anim_reader_free_frame(r, p);
}

int decode_all(const char* file)
{
  AnimReaderInfo info{};
  AnimReader* r = open_or_die(file, &info);
  for (int n = 0; n < info.frame_count; n++) frame_or_die(r, n);
  anim_reader_close(r);
  return 0;
}

void run_or_die(const std::string& command)
{
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && std::strcmp(argv[1], "--decode") == 0) return decode_all(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: anim_bench FILE [RUNS]\n");
    return 2;
  }
  const std::string file = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string ours = quote(argv[0]) + " --decode " + quote(file);
  const std::string ffmpeg = "ffmpeg -v quiet -threads 1 -i " + quote(file) + " -f null -";
  const bench::Medians m =
      bench::run_alternately(runs, [&] { run_or_die(ours); }, [&] { run_or_die(ffmpeg); });

  AnimReaderInfo info{};
  AnimReader* r = open_or_die(file.c_str(), &info);
  for (int n = 0; n < info.frame_count; n++) frame_or_die(r, n);
  const double first_after_last = bench::time_ms([&] { frame_or_die(r, 0); });
  const double replayed = bench::time_ms([&] { frame_or_die(r, info.frame_count / 2 - 1); });
  anim_reader_close(r);

  std::printf("%d x %d, %d frames, %d runs: ours %.1f ms, ffmpeg %.1f ms, ratio (ours / ffmpeg) %.2f\n", info.width,
              info.height, info.frame_count, runs, m.ours, m.reference, m.ours / m.reference);
  std::printf("frame 1 after frame %d: %.3f ms; frame %d right after frame 1 (its deltas on the way): %.3f ms\n",
              info.frame_count, first_after_last, info.frame_count / 2, replayed);
  return 0;
}
