// Opens arbitrary bytes as a video through memory callbacks, plays them free
// running into a small picture, seeks while playing, grabs a picture by time
// and by number, and frees everything.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "fuzz_memory_io.h"
#include "platform/native_video.h"

namespace {

struct Run {
  fuzz::MemoryFile first, second;
  std::vector<uint8_t> buffer;
  std::mutex lock;
  std::condition_variable changed;
  int posted = 0, ended = 0;
};

ErrorCode open_second(void* user, NativeSoundIo* io)
{
  auto* r = static_cast<Run*>(user);
  r->second.position = 0;
  *io = r->second.io();
  return ERR_NONE;
}
int lend(void* user, NativeVideoFrame* f)
{
  auto* r = static_cast<Run*>(user);
  r->buffer.assign(static_cast<size_t>(f->width) * static_cast<size_t>(f->height) * 2, 0);
  f->pixels = r->buffer.data();
  f->format = 4;  // 16-bit, to go through another converter than the tests
  f->bytes_per_row = f->width * 2;
  return 1;
}
void post(void* user, NativeVideoFrame*)
{
  auto* r = static_cast<Run*>(user);
  std::lock_guard<std::mutex> hold(r->lock);
  r->posted++;
  r->changed.notify_all();
}
void end(void* user)
{
  auto* r = static_cast<Run*>(user);
  std::lock_guard<std::mutex> hold(r->lock);
  r->ended++;
  r->changed.notify_all();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Run r;
  r.first = r.second = fuzz::MemoryFile{data, static_cast<int64_t>(size), 0};
  const NativeVideoSource source{r.first.io(), &r, open_second, 1};
  const NativeVideoSink sink{&r, lend, post, nullptr, nullptr, end};
  NativeVideo* v = nullptr;
  NativeVideoInfo info{};
  if (native_video_open("fuzz", &source, &sink, &v, &info) != ERR_NONE) return 0;
  const NativeVideoClock free_running{nullptr, nullptr};
  native_video_set_clock(v, &free_running);
  if (native_video_start(v, 0, 0, 33, 17, 1, 64) == ERR_NONE) {
    {
      // About a second of pictures, or the end.
      std::unique_lock<std::mutex> hold(r.lock);
      r.changed.wait(hold, [&] { return r.ended || r.posted >= 25; });
    }
    native_video_seek(v, info.duration_ms / 2);
    native_video_stop(v);
  }
  const uint32_t* pixels = nullptr;
  int32_t w = 0, h = 0, modulo = 0;
  native_video_grab_frame(v, 1000, 1, &pixels, &w, &h, &modulo);
  native_video_grab_frame(v, 3, 0, &pixels, &w, &h, &modulo);
  native_video_free(v);
  return 0;
}
