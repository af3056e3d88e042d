// The AVI reader: the header walk, the idx1 index, the walk through the
// movi list, and the two frame decoders.
#include "media/anim/avi_reader.h"

#include <algorithm>
#include <cstring>

#include "base/mem.h"
#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "media/anim/anim_reader_kinds.h"
#include "media/anim/avi_mjpeg.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/jpeg_codec.h"

namespace {

constexpr uint32_t fourcc(const char (&s)[5])
{
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}
constexpr uint32_t kRiff = fourcc("RIFF"), kAvi = fourcc("AVI "), kList = fourcc("LIST"), kMovi = fourcc("movi"),
                   kAvih = fourcc("avih"), kStrh = fourcc("strh"), kStrf = fourcc("strf"), kIdx1 = fourcc("idx1"),
                   kRec = fourcc("rec "), kAuds = fourcc("auds"), kVids = fourcc("vids");
constexpr uint32_t kHeaderSize = 56;  // avih and strh
constexpr uint32_t kBitmapInfoSize = 40;
// No Motion-JPEG frame of a picture the reader can hold comes near this.
constexpr uint32_t kMaxJpegChunk = 64u << 20;
constexpr size_t kIndexBlock = 1024;  // idx1 entries read at a time

uint32_t lowercase(uint32_t code)
{
  uint32_t out = 0;
  for (int i = 0; i < 32; i += 8) {
    uint32_t c = code >> i & 0xFF;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    out |= c << i;
  }
  return out;
}

bool digit(uint32_t c) { return c >= '0' && c <= '9'; }

// The stream number of a data chunk id "NNdb", "NNdc" or "NNwb", else -1.
int data_chunk_stream(uint32_t id)
{
  const uint32_t d0 = id & 0xFF, d1 = id >> 8 & 0xFF, kind = id >> 16;
  if (!digit(d0) || !digit(d1)) return -1;
  if (kind != ('d' | 'b' << 8) && kind != ('d' | 'c' << 8) && kind != ('w' | 'b' << 8)) return -1;
  return int(d0 - '0') * 10 + int(d1 - '0');
}

bool is_video_chunk(const AviReader* a, uint32_t id)
{
  const uint32_t kind = id >> 16;
  return data_chunk_stream(id) == a->video_stream && kind != ('w' | 'b' << 8);
}

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A buffer of at least need bytes (its contents are not kept).
bool reserve(uint8_t** buffer, size_t* capacity, size_t need)
{
  if (*capacity >= need) return true;
  auto* grown = static_cast<uint8_t*>(mem_alloc(need, 0));
  if (!grown) return false;
  mem_free(*buffer);
  *buffer = grown;
  *capacity = need;
  return true;
}

// Skips a chunk body and the pad byte behind an odd one (absent at the end
// of the file); false when the body runs past the file.
bool skip_chunk(ByteReader& r, uint32_t size)
{
  if (!r.skip(size)) return false;
  if ((size & 1) && r.left()) r.skip(1);
  return true;
}

// The chunk walk up to the movi list: avih, the stream headers and formats.
// True with r behind the movi type and its list size in *movi_size; false
// when a header is malformed or the file ends first.
bool walk_headers(AviReader* a, ByteReader& r, uint32_t* movi_size)
{
  while (r.left()) {
    const uint32_t id = r.u32le(), size = r.u32le();
    if (!r.ok()) return false;
    if (id == kList) {
      const uint32_t type = r.u32le();
      if (!r.ok()) return false;
      if (type == kMovi) {
        *movi_size = size;
        return true;
      }
      continue;  // its chunks follow
    }
    ByteReader c = r.sub(size);
    if (!skip_chunk(r, size)) return false;
    if (id == kAvih) {
      if (size != kHeaderSize) return false;
      c.skip(16);  // microseconds per frame, bytes per second, padding, flags
      const uint32_t frames = c.u32le();
      c.skip(4);  // initial frames
      const uint32_t streams = c.u32le();
      c.skip(4);  // suggested buffer size
      const uint32_t width = c.u32le(), height = c.u32le();
      if (!c.ok() || frames == 0 || frames > INT32_MAX || streams > AVI_MAX_STREAMS || width > INT32_MAX ||
          height > INT32_MAX)
        return false;
      a->frames = int32_t(frames);
      a->streams = int32_t(streams);
      a->width = int32_t(width);
      a->height = int32_t(height);
    } else if (id == kStrh) {
      if (size != kHeaderSize || a->stream_headers == AVI_MAX_STREAMS) return false;
      a->stream_types[a->stream_headers] = c.u32le();
      a->handler_codes[a->stream_headers] = c.u32le();
      a->stream_headers++;
    } else if (id == kStrf) {
      if (!a->stream_headers) return false;
      const int stream = a->stream_headers - 1;
      if (a->stream_types[stream] == kAuds) {
        if (c.u16le() != 1 || !c.ok()) return false;  // PCM only
      } else if (a->stream_types[stream] == kVids) {
        if (size < kBitmapInfoSize) return false;
        c.skip(4);
        const uint32_t width = c.u32le(), height = c.u32le();
        if (width != uint32_t(a->width) || height != uint32_t(a->height)) return false;
        a->planes = c.u16le();
        a->bit_count = c.u16le();
        a->compression = c.u32le();
        a->video_stream = stream;
      }
    }
  }
  return false;
}

// The kind the video stream's handler code names; false for any other.
bool choose_kind(AviReader* a)
{
  const uint32_t handler = lowercase(a->handler_codes[a->video_stream]);
  if (handler == fourcc("dib ") || handler == fourcc("raw ") || (handler & 0xFF) == 0) {
    a->kind = AVI_UNCOMPRESSED;
    return a->bit_count == 24;
  }
  a->kind = AVI_MJPEG;
  return handler == fourcc("mjpg");
}

// The legacy index behind the movi list, when there is one: the video
// stream's entries, at most one per frame. An entry of no known form
// discards it (the walk then finds every frame). False when out of memory.
bool read_index(AviReader* a, uint64_t at)
{
  ByteReader r(a->source, at);
  if (r.u32le() != kIdx1) return true;
  const uint64_t bytes = std::min<uint64_t>(r.u32le(), r.left());
  if (!r.ok()) return true;
  const uint64_t capacity = std::min<uint64_t>(uint64_t(a->frames), bytes / 16);
  if (!capacity) return true;
  a->index = static_cast<AviIndexEntry*>(mem_alloc(capacity * sizeof(AviIndexEntry), 0));
  if (!a->index) return false;
  uint8_t block[kIndexBlock * 16];
  for (uint64_t left = bytes / 16; left;) {
    const size_t n = size_t(std::min<uint64_t>(left, kIndexBlock));
    if (!r.read(block, n * 16)) break;
    left -= n;
    for (size_t i = 0; i < n; i++) {
      const uint8_t* e = block + i * 16;
      const uint32_t id = le32(e);
      if (id == kRec) continue;
      const int stream = data_chunk_stream(id);
      if (stream < 0 || stream >= a->streams) {
        a->index_used = 0;
        return true;
      }
      if (stream == a->video_stream && uint64_t(a->index_used) < capacity)
        a->index[a->index_used++] = AviIndexEntry{le32(e + 8), le32(e + 12)};
    }
  }
  return true;
}

// Before walking to frame n: the index entry of n when there is one (its
// offset absolute when a chunk id stands there, else from the movi type),
// else the start of the movi list.
void seek_frame(AviReader* a, int n)
{
  if (n < a->index_used) {
    const AviIndexEntry& e = a->index[n];
    ByteReader r(a->source, e.offset);
    const uint32_t id = r.u32le();
    a->next_chunk = r.ok() && data_chunk_stream(id) >= 0 ? e.offset : uint64_t(e.offset) + a->movi_start - 4;
    a->position = n;
  } else {
    a->next_chunk = a->movi_start;
    a->position = 0;
  }
}

// Walks the chunks to the video chunk of frame n: its data and size. Lists
// are entered, and so are the further RIFF parts of a large file.
bool find_frame(AviReader* a, int n, uint64_t* data, uint32_t* size)
{
  for (;;) {
    ByteReader r(a->source, a->next_chunk);
    const uint32_t id = r.u32le(), length = r.u32le();
    if (!r.ok()) return false;
    if (id == kList || id == kRiff) {
      r.u32le();
      if (!r.ok()) return false;
      a->next_chunk += 12;
      continue;
    }
    if (is_video_chunk(a, id)) {
      if (a->position == n) {
        *data = a->next_chunk + 8;
        *size = length;
        return true;
      }
      a->position++;
    }
    a->next_chunk += 8 + uint64_t(length) + (length & 1);
  }
}

// Rows bottom-up, pixels as blue, green and red bytes.
uint32_t* decode_uncompressed(AviReader* a, uint64_t data, uint32_t size)
{
  const size_t row = size_t(a->width) * 3, bytes = row * size_t(a->height);
  if (size != bytes) return nullptr;
  ByteReader r(a->source, data);
  if (!r.read(a->frame_buffer, bytes)) return nullptr;
  uint32_t* pixels = image_argb_alloc(a->width, a->height);
  if (!pixels) return nullptr;
  for (int y = 0; y < a->height; y++) {
    const uint8_t* s = a->frame_buffer + size_t(a->height - 1 - y) * row;
    uint32_t* d = pixels + size_t(y) * size_t(a->width);
    for (int x = 0; x < a->width; x++, s += 3) d[x] = uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
  }
  return pixels;
}

uint32_t* decode_mjpeg(AviReader* a, uint64_t data, uint32_t size)
{
  if (size > kMaxJpegChunk || !reserve(&a->chunk, &a->chunk_capacity, size) ||
      !reserve(&a->frame_buffer, &a->frame_buffer_size, size_t(size) + MJPEG_DHT_BYTES))
    return nullptr;
  ByteReader r(a->source, data);
  if (!r.read(a->chunk, size)) return nullptr;
  const size_t length = mjpeg_complete_stream(a->chunk, size, a->frame_buffer);
  if (!length) return nullptr;
  // A frame of another size than the file's is refused before anything of
  // its size is allocated.
  int width = 0, height = 0;
  if (image_read_jpeg(a->frame_buffer, length, 1, &width, &height, nullptr) || width != a->width ||
      height != a->height)
    return nullptr;
  uint32_t* pixels = nullptr;
  if (image_read_jpeg(a->frame_buffer, length, 0, &width, &height, &pixels) || width != a->width ||
      height != a->height) {
    mem_free(pixels);
    return nullptr;
  }
  return pixels;
}

}  // namespace

AviReader* avi_reader_open(FileHandle* file, int* width, int* height, int* frames)
{
  auto* a = static_cast<AviReader*>(mem_alloc(sizeof(AviReader), 1));
  if (!a) {
    vfs_close(file);
    return nullptr;
  }
  a->file = file;
  a->source = vfs_byte_source(file);
  a->video_stream = -1;
  ByteReader r(a->source, 0);
  const uint32_t riff = r.u32le();
  r.skip(4);
  const uint32_t type = r.u32le();
  uint32_t movi_size = 0;
  bool ok = r.ok() && riff == kRiff && type == kAvi && walk_headers(a, r, &movi_size) && a->video_stream >= 0 &&
            a->streams && a->frames && a->width && a->height && choose_kind(a) &&
            image_argb_fits(a->width, a->height);
  if (ok) {
    a->movi_start = r.pos();
    a->next_chunk = a->movi_start;
    ok = read_index(a, a->movi_start - 4 + uint64_t(movi_size) + (movi_size & 1));
  }
  if (ok && a->kind == AVI_UNCOMPRESSED) {
    a->frame_buffer_size = size_t(a->width) * size_t(a->height) * 3;
    ok = (a->frame_buffer = static_cast<uint8_t*>(mem_alloc(a->frame_buffer_size, 0))) != nullptr;
  }
  if (!ok) {
    avi_reader_free(a);
    return nullptr;
  }
  *width = a->width;
  *height = a->height;
  *frames = a->frames;
  return a;
}

uint32_t* avi_reader_load_frame(AviReader* a, int n)
{
  if (!a || n < 0 || n >= a->frames) return nullptr;
  if (n != a->position) seek_frame(a, n);
  uint64_t data = 0;
  uint32_t size = 0;
  if (!find_frame(a, n, &data, &size)) {
    seek_frame(a, 0);
    return nullptr;
  }
  // The walk goes on behind this chunk whatever its pixels turn out to be,
  // and starts again after the last frame.
  a->next_chunk = data + size + (size & 1);
  a->position = n + 1;
  if (a->position == a->frames) seek_frame(a, 0);
  return a->kind == AVI_MJPEG ? decode_mjpeg(a, data, size) : decode_uncompressed(a, data, size);
}

void avi_reader_free(AviReader* a)
{
  if (!a) return;
  mem_free(a->index);
  mem_free(a->chunk);
  mem_free(a->frame_buffer);
  vfs_close(a->file);
  mem_free(a);
}

namespace {

void* avi_open(FileHandle* file, int, int, int* width, int* height, int* frames)
{
  return avi_reader_open(file, width, height, frames);
}
uint32_t* avi_frame(void* state, int index, int, int*)
{
  return avi_reader_load_frame(static_cast<AviReader*>(state), index);
}
int32_t avi_delay(void*, int) { return 0; }
void avi_close(void* state) { avi_reader_free(static_cast<AviReader*>(state)); }

}  // namespace

const AnimReaderOps kAviAnimReader = {avi_open, avi_frame, avi_delay, avi_close};
