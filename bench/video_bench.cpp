// The native video driver's decoding, run by hand (bench/video.sh): a video
// decoded free running into BGRA pictures through the sink, one decoder
// thread, against the ffmpeg program doing the same
// (ffmpeg -v quiet -threads 1 -i F -pix_fmt bgra -f null -). Prints both CPU
// times and the speed ratio, ffmpeg's time over ours.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "bench_files.h"
#include "platform/native_video.h"

namespace {

struct Sink {
  std::vector<uint8_t> buffer;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  long pictures = 0;

  static int lend(void* user, NativeVideoFrame* f)
  {
    auto* s = static_cast<Sink*>(user);
    s->buffer.resize(static_cast<size_t>(f->width) * static_cast<size_t>(f->height) * 4);
    f->pixels = s->buffer.data();
    f->format = 10;  // the heap bitmaps' 0xAARRGGBB
    f->bytes_per_row = f->width * 4;
    return 1;
  }
  static void post(void* user, NativeVideoFrame*) { static_cast<Sink*>(user)->pictures++; }
  static void end(void* user)
  {
    auto* s = static_cast<Sink*>(user);
    std::lock_guard<std::mutex> hold(s->lock);
    s->done = true;
    s->ended.notify_all();
  }
};

int bench_video(const char* file)
{
  rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  FILE* f = std::fopen(file, "rb");
  if (!f) return std::perror(file), 1;
  Sink sink;
  const NativeVideoSource source{bench::file_io(f), nullptr, nullptr, 1};
  const NativeVideoSink table{&sink, Sink::lend, Sink::post, nullptr, nullptr, Sink::end};
  NativeVideo* v = nullptr;
  NativeVideoInfo info{};
  if (native_video_open(file, &source, &table, &v, &info) != ERR_NONE) return std::fprintf(stderr, "%s: cannot open\n", file), 1;
  const NativeVideoClock free_running{nullptr, nullptr};
  native_video_set_clock(v, &free_running);
  if (native_video_start(v, 0, 0, info.width, info.height, 1, 64) != ERR_NONE) return 1;
  {
    std::unique_lock<std::mutex> hold(sink.lock);
    sink.ended.wait(hold, [&] { return sink.done; });
  }
  native_video_free(v);
  std::fclose(f);
  getrusage(RUSAGE_SELF, &after);
  const double ours = bench::cpu_seconds(after) - bench::cpu_seconds(before);

  getrusage(RUSAGE_CHILDREN, &before);
  const std::string command = "ffmpeg -v quiet -threads 1 -i '" + std::string(file) + "' -pix_fmt bgra -f null -";
  if (std::system(command.c_str()) != 0) return std::fprintf(stderr, "ffmpeg failed on %s\n", file), 1;
  getrusage(RUSAGE_CHILDREN, &after);
  const double ref = bench::cpu_seconds(after) - bench::cpu_seconds(before);
  std::printf("video %s (%ld pictures of %dx%d): ours %.3f s CPU, ffmpeg %.3f s CPU, speed ratio %.2f (target >= 0.85)\n",
              file, sink.pictures, info.width, info.height, ours, ref, ref / ours);
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: pmvideobench FILE\n");
    return 2;
  }
  return bench_video(argv[1]);
}
