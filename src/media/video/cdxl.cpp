/*
 * Reads CDXL files chunk by chunk and turns them into pictures and sound samples. Opening checks
 * the first chunk and the size field of the second, then fixes the picture, sound and chunk sizes
 * for the later calls; a later chunk of another shape ends the reading. Fetching packets moves the
 * read position and the frame number, and a chunk with sound takes two calls, first for the
 * picture, then for the sound. Decoding works from the packet and from fields set at the open, so
 * it does not depend on how far the reading has got.
 */
#include "media/video/cdxl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/mem.h"
#include "core/files/file_handle.h"
#include "pixel/formats/ilbm_codec.h"

namespace {

constexpr int kHeaderBytes = 32;
constexpr int kPaletteEntries = 256;

struct ChunkHeader {
  uint8_t type, info;
  uint32_t size;
  uint16_t width, height;
  uint8_t planes;
  uint16_t palette_bytes, sound_bytes;
};

// The fields are big-endian: size sits at byte 2, width at 14, planes at 19 and the sound length
// at 22. Only 24 of the 32 bytes are consumed, so the reader cannot run short.
ChunkHeader parse_header(const uint8_t* b)
{
  MemorySource m{b, kHeaderBytes};
  ByteReader r(m.source(), 0);
  ChunkHeader h{};
  h.type = r.u8();
  h.info = r.u8();
  h.size = r.u32();
  r.skip(8);  // previous size, frame number
  h.width = r.u16();
  h.height = r.u16();
  r.skip(1);
  h.planes = r.u8();
  h.palette_bytes = r.u16();
  h.sound_bytes = r.u16();
  return h;
}

struct Cdxl {
  CdxlSource source{};
  uint64_t pos = 0;  // where the next read starts
  uint64_t chunk_start = 0;
  int width = 0, height = 0, planes = 0;
  size_t row_bytes = 0, picture_bytes = 0;
  uint32_t chunk_size = 0, sound_bytes = 0;
  int32_t frame_count = 0;
  int32_t frame = 0;  // the next chunk to read
  int ham = 0;
  double fps = 0;
  int sound_pending = 0;
  uint64_t sound_at = 0;
};

// A packet: this head, then the plane data and the chunky picture, or the sound.
struct CdxlPacket {
  uint8_t header[kHeaderBytes];
  uint32_t colours[kPaletteEntries];
  uint8_t* planes;
  uint8_t* chunky;
  int8_t* sound;
  double time;
};

bool read_at(Cdxl* c, void* buffer, size_t bytes)
{
  // All or nothing: a short read fails and leaves pos alone, and zero bytes succeed without asking
  // the source.
  if (bytes && c->source.bytes.read_at(c->source.bytes.ctx, c->pos, buffer, bytes) != bytes) return false;
  c->pos += bytes;
  return true;
}

void cdxl_free(Cdxl* c)
{
  if (c->source.close) c->source.close(c->source.bytes.ctx);
  delete c;
}

// The header of a later chunk must describe a chunk like the first: any
// other would be read into a block sized from the first.
bool same_shape(const Cdxl* c, const ChunkHeader& h)
{
  // The palette length may differ from chunk to chunk; it only has to fit, in a 64-bit sum that
  // cannot wrap.
  return h.size == c->chunk_size && h.width == c->width && h.height == c->height && h.planes == c->planes &&
         h.sound_bytes == c->sound_bytes &&
         uint64_t(kHeaderBytes) + h.palette_bytes + c->picture_bytes + c->sound_bytes <= c->chunk_size;
}

// A fixed number of bytes per second over the chunk size: 30720 bytes give 307200 / 30720 = 10
// pictures a second. The open must have refused a size of 0.
double frames_per_second(uint32_t chunk_size)
{
  if (chunk_size > 40000) return 614400.0 / chunk_size;
  if (chunk_size > 13000) return 307200.0 / chunk_size;
  return 153600.0 / chunk_size;
}

void* cdxl_open(const char* file, VideoFormat* format);

void cdxl_close(void* handle) { cdxl_free(static_cast<Cdxl*>(handle)); }

// Returns 0 with a packet, -1 at the end or on a failed read, -2 without memory. After -2 nothing
// has moved, so the call can be repeated.
int cdxl_next_packet(void* handle, VideoPacket* out)
{
  auto* c = static_cast<Cdxl*>(handle);
  const double time = c->frame / c->fps;
  if (c->sound_pending) {
    auto* p = static_cast<CdxlPacket*>(mem_alloc(sizeof(CdxlPacket) + c->sound_bytes, 0));
    if (!p) return -2;
    p->sound = reinterpret_cast<int8_t*>(p + 1);
    c->pos = c->sound_at;
    if (!read_at(c, p->sound, c->sound_bytes)) {
      mem_free(p);
      return -1;
    }
    c->sound_pending = 0;
    p->time = time;
    c->pos = c->chunk_start + c->chunk_size;
    // The frame number goes up only after the chunk's last packet, so picture and sound carry the
    // same time and the last chunk's sound still comes out.
    c->frame++;
    *out = VideoPacket{p, 1, int32_t(sizeof(CdxlPacket) + c->sound_bytes), {}, time};
    return 0;
  }
  if (c->frame >= c->frame_count) return -1;
  const size_t pixels = size_t(c->width) * size_t(c->height);
  const size_t block = sizeof(CdxlPacket) + c->picture_bytes + pixels;
  auto* p = static_cast<CdxlPacket*>(mem_alloc(block, 0));
  if (!p) return -2;
  p->planes = reinterpret_cast<uint8_t*>(p + 1);
  p->chunky = p->planes + c->picture_bytes;
  p->sound = nullptr;
  c->chunk_start = c->pos;
  uint8_t palette[512];
  ChunkHeader h{};
  bool ok = read_at(c, p->header, kHeaderBytes);
  if (ok) {
    h = parse_header(p->header);
    ok = same_shape(c, h);
  }
  if (ok) {
    // The table holds 256 colours: palette bytes past them are skipped and
    // entries past the palette stay black.
    const size_t kept = std::min<size_t>(h.palette_bytes & ~1u, sizeof palette);
    ok = read_at(c, palette, kept);
    // The position follows the length in the header, not the bytes kept: of 600 palette bytes 512
    // are read, and the planes start at byte 632 of the chunk.
    c->pos = c->chunk_start + kHeaderBytes + h.palette_bytes;
    for (size_t i = 0; i < kPaletteEntries; i++) {
      const uint32_t w = 2 * i < kept ? uint32_t(palette[2 * i]) << 8 | palette[2 * i + 1] : 0;
      // Each 4-bit part times 17 fills 8 bits, 15 becoming 255: 0x0F80 gives 0xFF8800.
      p->colours[i] = ((w >> 8) & 15) * 17 << 16 | ((w >> 4) & 15) * 17 << 8 | (w & 15) * 17;
    }
  }
  if (ok) ok = read_at(c, p->planes, c->picture_bytes);
  if (!ok) {
    mem_free(p);
    return -1;
  }
  std::memset(p->chunky, 0, pixels);
  p->time = time;
  if (h.sound_bytes) {
    c->sound_pending = 1;
    // The sound lies right behind the planes. The next call reads it, unless a seek comes first
    // and drops it.
    c->sound_at = c->pos;
  } else {
    c->pos = c->chunk_start + c->chunk_size;
    c->frame++;
  }
  *out = VideoPacket{p, 0, int32_t(std::min<size_t>(block, INT32_MAX)), {}, time};
  return 0;
}

void cdxl_free_packet(void* packet) { mem_free(packet); }

int cdxl_decode_video(void* handle, void* packet, VideoFrameInfo* info)
{
  auto* c = static_cast<Cdxl*>(handle);
  auto* p = static_cast<CdxlPacket*>(packet);
  auto* out = reinterpret_cast<uint32_t*>(info->planes[0]);
  info->strides[0] = c->width * 4;
  ilbm_planar_to_chunky(p->planes, c->width, c->height, c->planes, c->row_bytes, p->chunky, size_t(c->width));
  if (c->ham && c->planes >= 7)
    ilbm_decode_ham8(p->chunky, out, p->colours, c->width, c->height);
  else if (c->ham)
    ilbm_decode_ham6(p->chunky, out, p->colours, c->width, c->height);
  else
    ilbm_map_indices(p->chunky, out, p->colours, c->width, c->height);
  const size_t n = size_t(c->width) * size_t(c->height);
  // On a little-endian machine the swap makes 0x00FF8800 lie in memory as 00 FF 88 00, the A, R,
  // G, B order the engine wants.
  for (size_t i = 0; i < n; i++) out[i] = __builtin_bswap32(out[i]);
  info->repeat = 0;
  info->byte_position = 0;
  info->dts = p->time;
  info->pts = -1;
  return 0;
}

void cdxl_decode_audio(void* handle, void* packet, AudioFrameInfo* info)
{
  auto* c = static_cast<Cdxl*>(handle);
  auto* p = static_cast<CdxlPacket*>(packet);
  // Each input byte becomes two, so half the capacity limits the samples. The 16-bit length field
  // allows at most 131070 bytes of output, less than ENGINE_AUDIO_BYTES, so one call uses up the
  // packet.
  const size_t n = std::min<size_t>(c->sound_bytes, size_t(std::max(info->capacity, 0)) / 2);
  // The signed byte becomes the high byte of the sample: -64 (0xC0) gives 0xC000, which is -16384.
  for (size_t i = 0; i < n; i++) info->buffer[i] = static_cast<int16_t>(uint16_t(uint8_t(p->sound[i])) << 8);
  info->written = int32_t(2 * n);
  info->consumed = 1;
}

int cdxl_seek(void* handle, uint32_t ms, int)
{
  auto* c = static_cast<Cdxl*>(handle);
  // Rounds down to a whole frame: 2550 ms at 10 pictures a second is frame 25, which starts 25
  // chunk sizes into the file. Times past the end land on the last frame.
  int64_t frame = static_cast<int64_t>(ms / 1000.0 * c->fps);
  if (frame >= c->frame_count) frame = c->frame_count - 1;
  if (frame < 0) frame = 0;
  c->frame = int32_t(frame);
  c->pos = uint64_t(frame) * c->chunk_size;
  c->sound_pending = 0;
  return 0;
}

void cdxl_flush(void*) {}
int32_t cdxl_frame_count(void* handle) { return static_cast<Cdxl*>(handle)->frame_count; }
const char* cdxl_format_name(void*) { return "CDXL"; }

const VideoDecoderOps kCdxlOps = {cdxl_open,         cdxl_close, cdxl_next_packet, cdxl_free_packet,
                                  cdxl_decode_video, cdxl_decode_audio, cdxl_seek, cdxl_flush,
                                  cdxl_flush,        cdxl_frame_count, cdxl_format_name};

// ---- The file layer as a source ----------------------------------------------------------

struct FileSource {
  FileHandle* file;
  int64_t at;  // the file's position, -1 unknown
};

size_t file_read_at(void* ctx, uint64_t pos, void* buffer, size_t bytes)
{
  auto* f = static_cast<FileSource*>(ctx);
  // Reads in sequence need no seek. After a failed seek the position is unknown, and -1 forces a
  // new one next time.
  if (f->at != int64_t(pos)) {
    if (vfs_seek(f->file, int64_t(pos), VFS_SEEK_BEGINNING) < 0) {
      f->at = -1;
      return 0;
    }
    f->at = int64_t(pos);
  }
  const size_t n = vfs_read(f->file, buffer, bytes);
  f->at += int64_t(n);
  return n;
}

void file_close(void* ctx)
{
  auto* f = static_cast<FileSource*>(ctx);
  vfs_close(f->file);
  delete f;
}

void* cdxl_open(const char* file, VideoFormat* format)
{
  FileHandle* h = vfs_open(file, VFS_READ, nullptr);
  if (!h) return nullptr;
  auto* f = new (std::nothrow) FileSource{h, 0};
  if (!f) {
    vfs_close(h);
    return nullptr;
  }
  // A size that cannot be told becomes UINT64_MAX, which cdxl_open_source refuses, as the frame
  // count is worked out from the size.
  const int64_t size = vfs_size(h);
  const CdxlSource source{{f, file_read_at, size < 0 ? UINT64_MAX : uint64_t(size)}, !vfs_is_noseek(h), file_close};
  return cdxl_open_source(source, format);
}

}  // namespace

const VideoDecoderOps* cdxl_decoder_ops() { return &kCdxlOps; }

void* cdxl_open_source(const CdxlSource& source, VideoFormat* format)
{
  auto* c = new (std::nothrow) Cdxl;
  if (!c) {
    if (source.close) source.close(source.bytes.ctx);
    return nullptr;
  }
  c->source = source;
  const uint64_t file_size = source.bytes.size;
  uint8_t raw[kHeaderBytes];
  uint8_t second[4];
  bool ok = read_at(c, raw, kHeaderBytes);
  const ChunkHeader h = ok ? parse_header(raw) : ChunkHeader{};
  c->width = h.width;
  c->height = h.height;
  c->planes = h.planes;
  c->row_bytes = ilbm_row_bytes(h.width);
  c->picture_bytes = size_t(h.planes) * h.height * c->row_bytes;
  c->sound_bytes = h.sound_bytes;
  c->chunk_size = h.size;
  // Sides of 0, planes outside 1-8 and a chunk too small for its own parts
  // are refused: a chunk size of 0 would be divided by.
  ok = ok && h.type == 1 && file_size != UINT64_MAX && h.size < file_size && h.width && h.height && h.planes >= 1 &&
       h.planes <= 8 && uint64_t(kHeaderBytes) + h.palette_bytes + c->picture_bytes + h.sound_bytes <= h.size;
  if (ok) {
    // The size field sits 2 bytes into a chunk. With chunks of 6000 bytes the second one's is read
    // at 6002 and must say 6000 again, so a file of a single chunk is refused.
    c->pos = uint64_t(h.size) + 2;
    ok = read_at(c, second, 4) &&
         (uint32_t(second[0]) << 24 | uint32_t(second[1]) << 16 | uint32_t(second[2]) << 8 | second[3]) == h.size;
  }
  if (!ok) {
    cdxl_free(c);
    return nullptr;
  }
  c->pos = 0;
  c->ham = (h.info & 15) == 1;
  // Only whole chunks count: 100500 bytes in chunks of 10000 are 10 frames.
  const uint64_t count = file_size / h.size;
  c->frame_count = int32_t(std::min<uint64_t>(count, INT32_MAX));
  c->fps = frames_per_second(h.size);
  format->width = h.width;
  format->height = h.height;
  format->duration_ms = int32_t(c->frame_count / c->fps * 1000.0);
  // One sound byte is one mono sample, so 1100 bytes a chunk at 10 chunks a second give a rate of
  // 11000.
  format->sample_rate = int32_t(h.sound_bytes * c->fps);
  format->channels = h.sound_bytes ? 1 : 0;
  format->seek_by_bytes = 0;
  format->byte_rate = 0;
  format->argb_output = 1;
  format->flags = source.seekable ? VIDEOFORMAT_SEEKABLE : 0;
  format->frame_duration = 0;
  return c;
}
