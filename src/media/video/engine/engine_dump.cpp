// DumpVideo on the engine: every picture as fast as the decoder gives it,
// shown on the display and, with a base name, saved as pictures with the
// sound in a RIFF WAVE file.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/events/event_dispatcher.h"
#include "core/files/file_handle.h"
#include "display/display_dispatch.h"
#include "display/display_record.h"
#include "media/video/engine/engine_pictures.h"
#include "media/video/engine/engine_record.h"
#include "media/video/engine/video_engine.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/formats/image_save.h"
#include "pixel/geometry/yuv_kernels.h"

namespace {

void put_u32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}
void put_u16(uint8_t* p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// The WAVE file of a dump: every write checked.
class WaveOut {
 public:
  // Closes the file when the dump leaves early; after a finish that got as far as closing, the
  // pointer is null.
  ~WaveOut()
  {
    if (file_) vfs_close(file_);
  }
  ErrorCode open(const std::string& name, int channels, int rate)
  {
    if (!(file_ = vfs_open(name.c_str(), VFS_WRITE, nullptr))) {
      set_error_arg_string(name.c_str());
      return ERR_WRITEFILE;
    }
    const uint32_t frame = channels == 2 ? 4 : 2;
    // The size fields at 4 and 40 stay 0 until finish, as the length of the sound is not known
    // yet.
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);
    put_u16(h + 22, uint32_t(channels));
    put_u32(h + 24, uint32_t(rate));
    // Bytes per second: 44100 frames of 4 bytes, 16-bit stereo, give 176400.
    put_u32(h + 28, uint32_t(rate) * frame);
    put_u16(h + 32, frame);
    put_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    return write(h, sizeof h);
  }
  ErrorCode write(const void* data, size_t bytes)
  {
    if (bytes && vfs_write(file_, data, bytes) != bytes) return ERR_WRITE;
    return ERR_NONE;
  }
  ErrorCode append(const void* data, size_t bytes)
  {
    data_ += bytes;
    return write(data, bytes);
  }
  // Zeros to a multiple of 4, then the two sizes.
  ErrorCode finish()
  {
    const uint8_t zeros[4] = {};
    // 10 bytes of sound need 2 more, 12 need none.
    const size_t pad = (4 - data_ % 4) % 4;
    if (ErrorCode code = write(zeros, pad)) return code;
    uint8_t field[4];
    // The RIFF size leaves out the first 8 bytes of the file: 10 bytes of sound and 2 of padding
    // give 48 in a file of 56. The data size written after it counts the sound without the
    // padding.
    put_u32(field, uint32_t(data_ + pad + 36));
    if (vfs_seek(file_, 4, VFS_SEEK_BEGINNING) < 0 || write(field, 4)) return ERR_WRITE;
    put_u32(field, uint32_t(data_));
    if (vfs_seek(file_, 40, VFS_SEEK_BEGINNING) < 0 || write(field, 4)) return ERR_WRITE;
    // A close that returns 0 counts as a failed write. Clearing the pointer keeps the destructor
    // from closing the file again.
    const int closed = vfs_close(file_);
    file_ = nullptr;
    return closed ? ERR_NONE : ERR_WRITE;
  }

 private:
  FileHandle* file_ = nullptr;
  uint64_t data_ = 0;
};

// The destructor runs at each return of the dump, so the early error returns need no cleanup of
// their own.
struct DumpState {
  BitmapHandle* bitmap = nullptr;
  uint32_t* pixels = nullptr;
  ~DumpState()
  {
    bitmap_free(bitmap);
    mem_free(pixels);
  }
};

}  // namespace

ErrorCode video_engine_dump(VideoEngine* e, VmState* s, DisplayRecord* display, int32_t x, int32_t y,
                            const char* base_name, int format, const char* extension)
{
  // The part of a source-size frame at (x, y) that lies on the display.
  int sx = 0, sy = 0, w = e->width, h = e->height;
  // At x = -20 a video 320 wide is drawn from its column 20, 300 wide, at display column 0. A
  // frame wholly outside ends with w or h at 0 or below, and the blit is left out.
  if (x < 0) {
    sx = -x;
    w += x;
  }
  if (y < 0) {
    sy = -y;
    h += y;
  }
  const int dx = std::max(x, 0), dy = std::max(y, 0);
  if (display) {
    w = std::min(w, display->ev.width - dx);
    h = std::min(h, display->ev.height - dy);
  }
  DumpState state;
  if (!(state.bitmap = bitmap_new(e->width, e->height, 0, nullptr))) return ERR_BITMAP;
  if (e->argb_output &&
      !(state.pixels = static_cast<uint32_t*>(mem_alloc((size_t(e->width) + 64) * size_t(e->height) * 4, 1))))
    return ERR_MEM;
  WaveOut wave;
  if (base_name)
    if (ErrorCode code = wave.open(std::string(base_name) + ".wav", e->channels, e->sample_rate)) return code;
  const VideoDecoder* dec = &e->decoder;
  ImageSaveOptions options;
  options.quality = 90;
  options.colours = 256;
  int counter = 0;
  ErrorCode failure = ERR_NONE;
  for (;;) {
    VideoPacket p{};
    // -1 is the end. Any other failure brings no packet to free, and the next one is asked for.
    const int r = vdec_next_packet(dec, &p);
    if (r == -1) break;
    if (r != 0) continue;
    if (!p.audio) {
      VideoFrameInfo info{};
      // An ARGB decoder writes into this buffer. For the others the pointer is null, and the
      // planes converted below are those the decoder put there.
      e->planes[0] = reinterpret_cast<uint8_t*>(state.pixels);
      e->planes[1] = e->planes[2] = nullptr;
      info.planes = e->planes;
      info.strides = e->strides;
      if (vdec_decode_video(dec, p.packet, &info) == 0) {
        BitmapLock view{};
        if (bitmap_lock(state.bitmap, 0, &view)) {
          if (e->argb_output)
            engine_pixels_convert(state.pixels, view.pixels, e->width, e->height, std::max(e->strides[0] / 4, 1),
                                  view.modulo, view.format);
          else
            pix_yuv420_to_rgb(YuvFrame{e->planes[0], e->planes[1], e->planes[2], e->strides[0], e->strides[1],
                                       e->strides[2]},
                              view.pixels, e->width, e->height, view.modulo, view.format, view.bytes_per_pixel);
          bitmap_unlock(&view);
        }
        if (w > 0 && h > 0 && display) display_blit(state.bitmap, sx, sy, display, dx, dy, w, h, 0, 0, 0, nullptr, nullptr);
        if (base_name) {
          const std::string name = std::string(base_name) + std::to_string(counter) + "." + extension;
          // A failure is only noted here, so that the packet is freed before the return. The
          // counter numbers the pictures: base name "out" and extension "png" give out0.png, then
          // out1.png.
          failure = bitmap_save_image(format, state.bitmap, e->width, e->height, name.c_str(), nullptr, -1, nullptr,
                                      options, 0);
          counter++;
        }
      }
    } else if (base_name && !e->no_audio) {
      AudioFrameInfo info{reinterpret_cast<int16_t*>(e->audio_buffer), ENGINE_AUDIO_BYTES, 0, 0};
      for (;;) {
        info.written = 0;
        vdec_decode_audio(dec, p.packet, &info);
        const int32_t written = std::clamp(info.written, 0, int32_t(ENGINE_AUDIO_BYTES));
        if (written) failure = wave.append(e->audio_buffer, size_t(written));
        // A call that writes nothing and keeps its packet would never end.
        if (info.consumed || !written || failure) break;
      }
    }
    vdec_free_packet(dec, p.packet);
    if (failure) return failure;
    ErrorCode stop = ERR_NONE;
    if (s && poll_system_events(s, 0, &stop)) {
      // An error ends the dump at once; a plain stop leaves the loop, so the WAVE file still gets
      // its sizes.
      if (stop) return stop;
      break;
    }
  }
  if (base_name)
    if (ErrorCode code = wave.finish()) return code;
  // The loop has used up the decoder's packets, so the next start has to rewind first.
  e->rewind_before_start = 1;
  return ERR_NONE;
}
