// The AVI writer's flow: the file begun, each frame appended with its audio
// chunk and index entries, the parts and index groups closed in place, and
// the file finished.
#include "media/anim/avi_writer.h"

#include <cstring>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/files/file_handle.h"
#include "media/anim/avi_layout.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/formats/image_memory.h"
#include "pixel/formats/jpeg_codec.h"
#include "pixel/kernels/pixel_format.h"
#include "platform/temp.h"

namespace {

constexpr int64_t kFirstPartLimit = 1000000000, kLaterPartLimit = 2000000000;
constexpr int kHighestRate = 44100;
constexpr size_t kCopyBlock = 16384;
constexpr uint32_t kKeyFrame = 0x10;

// Every write and seek is checked; the first failure is kept, and the
// writes after it are still tried so that a finish does what it can.
void fail(AviWriter* w)
{
  if (!w->error) w->error = ERR_WRITE;
}

void put(AviWriter* w, const void* data, size_t n)
{
  if (vfs_write(w->file, data, n) != n) fail(w);
  w->end += n;
}

void put_bytes(AviWriter* w, const std::vector<uint8_t>& bytes) { put(w, bytes.data(), bytes.size()); }

void put_chunk_header(AviWriter* w, const char* id, uint32_t size)
{
  std::vector<uint8_t> header;
  LeBytes b(&header);
  b.tag(id);
  b.u32(size);
  put_bytes(w, header);
}

// Rewrites bytes in place and goes back to the end of the file.
void put_at(AviWriter* w, uint64_t offset, const void* data, size_t n)
{
  if (vfs_seek(w->file, int64_t(offset), VFS_SEEK_BEGINNING) < 0 || vfs_write(w->file, data, n) != n) fail(w);
  if (vfs_seek(w->file, int64_t(w->end), VFS_SEEK_BEGINNING) < 0) fail(w);
}

void put_u32_at(AviWriter* w, uint64_t offset, uint32_t value)
{
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  put_at(w, offset, b, 4);
}

void put_index_file(AviWriter* w, const void* data, size_t n)
{
  if (vfs_write(w->index_file, data, n) != n) fail(w);
}

// The legacy index goes behind the first part's movi list: its size is
// written into the temporary file, which is then copied block by block.
void append_legacy_index(AviWriter* w)
{
  const uint64_t bytes = uint64_t(w->frames) * 32;
  const uint8_t size[4] = {uint8_t(bytes), uint8_t(bytes >> 8), uint8_t(bytes >> 16), uint8_t(bytes >> 24)};
  if (vfs_seek(w->index_file, 4, VFS_SEEK_BEGINNING) < 0) fail(w);
  put_index_file(w, size, 4);
  if (vfs_seek(w->index_file, 0, VFS_SEEK_BEGINNING) < 0) fail(w);
  std::vector<uint8_t> block(kCopyBlock);
  for (uint64_t left = 8 + bytes; left;) {
    const size_t n = left < kCopyBlock ? size_t(left) : kCopyBlock;
    if (vfs_read(w->index_file, block.data(), n) != n) {
      fail(w);
      break;
    }
    put(w, block.data(), n);
    left -= n;
  }
  w->legacy_index = 0;
}

// The group's standard index chunks rewritten with their entries, and the
// super-index durations fixed to what the group covers.
void close_index_group(AviWriter* w)
{
  std::vector<uint8_t> chunk;
  for (int s = 0; s < 2; s++) {
    AviSuperIndexEntry& e = w->super_indexes[s][w->super_index_count - 1];
    chunk.clear();
    avi_standard_index(w, s, &chunk);
    put_at(w, e.offset, chunk.data(), chunk.size());
    const uint32_t covered = uint32_t(w->frames) - e.duration;
    e.duration = s == 0 ? covered * uint32_t(w->samples_per_frame) : covered;
  }
}

// An index group reserves one standard index chunk per stream in place.
void begin_index_group(AviWriter* w)
{
  if (w->super_index_count) close_index_group(w);
  w->entries_used = 0;
  w->group_base = w->part_start;
  std::vector<uint8_t> chunk;
  for (int s = 0; s < 2; s++) {
    w->super_indexes[s][w->super_index_count] =
        AviSuperIndexEntry{w->end, uint32_t(AVI_INDEX_CHUNK_BYTES), uint32_t(w->frames)};
    chunk.clear();
    avi_standard_index(w, s, &chunk);
    put_bytes(w, chunk);
  }
  w->super_index_count++;
  w->part_index_pairs++;
}

void begin_part(AviWriter* w)
{
  w->part_start = w->end;
  put_chunk_header(w, "RIFF", 0);
  put(w, "AVIX", 4);
  w->movi_start = w->end;
  put_chunk_header(w, "LIST", 0);
  put(w, "movi", 4);
  w->part_limit = w->later_part_limit;
}

// The frame as JPEG data in w->jpeg, its APP0 marked as a Motion-JPEG frame.
ErrorCode encode_frame(AviWriter* w, const BitmapHandle* bitmap, int width, int height)
{
  OwnedTriple scaled;
  if (width != w->width || height != w->height) {
    ErrorCode code = bitmap_resize(bitmap, nullptr, nullptr, 0, 0, nullptr, width, height, w->width, w->height,
                                   w->smooth, 0, &scaled.bitmap, &scaled.mask, &scaled.alpha);
    if (code) return code;
    if (!scaled.bitmap) return ERR_BITMAP;
    bitmap = scaled.bitmap;
  }
  image_encoded_free(w->jpeg);
  w->jpeg = nullptr;
  JpegEncodeJob job{};
  job.width = w->width;
  job.height = w->height;
  job.quality = w->quality;
  {
    ScopedLock lock(bitmap, BMLOCK_READ_ONLY);
    if (!lock) return ERR_LOCKBMAP;
    if (lock->format == PIXFMT_ARGB32 || lock->format == PIXFMT_BGRA32) {
      job.pixels = lock->pixels;
      job.bytes_per_row = lock->modulo * 4;
      job.byte_order = lock->format == PIXFMT_BGRA32;
      image_encode_jpeg(&job);
    }
  }
  if (!job.pixels) {
    MemBlock<uint32_t> argb(bitmap_read_argb(bitmap, 0, 0, w->width, w->height, BMLOCK_READ_ONLY));
    if (!argb) return ERR_MEM;
    job.pixels = argb.get();
    job.bytes_per_row = w->width * 4;
    image_encode_jpeg(&job);
  }
  if (job.error) return ErrorCode(job.error);
  w->jpeg = job.result;
  if (job.size >= 10) std::memcpy(job.buffer + 6, "AVI1", 4);
  w->jpeg_data = job.buffer;
  w->jpeg_size = job.size;
  return ERR_NONE;
}

void free_writer(AviWriter* w)
{
  image_encoded_free(w->jpeg);
  mem_free(w->audio_buffer);
  mem_free(w);
}

// Closes both files and removes the temporary one: false when the AVI file
// did not close cleanly.
bool close_files(AviWriter* w)
{
  bool closed = true;
  if (w->file) closed = vfs_close(w->file) != 0;
  if (w->index_file) vfs_close(w->index_file);
  if (w->index_name[0]) temp_path_remove(w->index_name);
  w->file = w->index_file = nullptr;
  return closed;
}

ErrorCode fail_create(AviWriter* w, ErrorCode code, const char* name)
{
  close_files(w);
  free_writer(w);
  if (name) set_error_arg_string(name);
  return code;
}

}  // namespace

ErrorCode avi_create(const char* file, int fps, int width, int height, int quality, int smooth, const char* name,
                     AviWriter** out)
{
  *out = nullptr;
  if (fps <= 0 || fps > 1000000 || width < 1 || height < 1) return ERR_WRONGUSAGE;
  // The audio runs at the highest rate up to 44100 Hz that gives every
  // frame a whole number of samples.
  const int microseconds = 1000000 / fps;
  const int frame_rate = 1000000 / microseconds;
  if (frame_rate > kHighestRate) return ERR_WRONGUSAGE;
  int rate = kHighestRate;
  while (rate % frame_rate) rate--;
  auto* w = static_cast<AviWriter*>(mem_alloc(sizeof(AviWriter), 1));
  if (!w) return ERR_MEM;
  w->width = width;
  w->height = height;
  w->quality = quality;
  w->fps = fps;
  w->smooth = smooth;
  w->microseconds_per_frame = uint32_t(microseconds);
  w->channels = 2;
  w->bits = 16;
  w->block_align = 4;
  w->sample_rate = rate;
  w->samples_per_frame = rate / frame_rate;
  if (!(w->audio_buffer = static_cast<uint8_t*>(mem_alloc(size_t(w->samples_per_frame) * 4, 1))))
    return fail_create(w, ERR_MEM, nullptr);
  const size_t length = text_cut_length(name, std::strlen(name), AVI_NAME_MAX);
  std::memcpy(w->name, name, length);
  w->name[length] = '\0';
  w->part_limit = kFirstPartLimit;
  w->later_part_limit = kLaterPartLimit;
  w->legacy_index = 1;
  if (!temp_file_make(w->index_name, sizeof w->index_name, nullptr)) {
    w->index_name[0] = '\0';
    char folder[1024];
    if (!temp_folder_get(folder, sizeof folder)) folder[0] = '\0';
    return fail_create(w, ERR_WRITEFILE, folder);
  }
  if (!(w->file = vfs_open(file, VFS_WRITE | VFS_ADAPTERS, nullptr))) return fail_create(w, ERR_WRITEFILE, file);
  if (!(w->index_file = vfs_open(w->index_name, VFS_READWRITE, nullptr)))
    return fail_create(w, ERR_WRITEFILE, w->index_name);
  put_chunk_header(w, "RIFF", 0);
  put(w, "AVI ", 4);
  std::vector<uint8_t> header;
  avi_header_list(w, &header);
  put_bytes(w, header);
  w->movi_start = w->end;
  put_chunk_header(w, "LIST", 0);
  put(w, "movi", 4);
  const uint8_t idx1[8] = {'i', 'd', 'x', '1', 0, 0, 0, 0};
  put_index_file(w, idx1, sizeof idx1);
  if (w->error) return fail_create(w, w->error, nullptr);
  *out = w;
  return ERR_NONE;
}

ErrorCode avi_write_frame(AviWriter* w, const BitmapHandle* bitmap, int width, int height)
{
  if (w->error) return w->error;
  // A part holds at least one frame, however low its limit.
  const bool new_part = w->part_frames && int64_t(w->end - w->part_start) > w->part_limit;
  const bool new_group = new_part || w->part_frames == 0 || w->entries_used == AVI_STANDARD_INDEX_ENTRIES;
  // The super indexes have room for so many groups; the file stays whole.
  if (new_group && w->super_index_count == AVI_SUPER_INDEX_ENTRIES) return ERR_SAVEANIM;
  // Encoded first, so that a frame that cannot be made leaves the file as it was.
  if (ErrorCode code = encode_frame(w, bitmap, width, height)) return code;
  if (new_part) {
    if (w->legacy_index) append_legacy_index(w);
    avi_part_close(w);
    begin_part(w);
  }
  if (new_group) begin_index_group(w);

  const uint32_t audio_size = uint32_t(w->samples_per_frame) * uint32_t(w->block_align);
  const uint64_t audio_at = w->end;
  put_chunk_header(w, "00wb", audio_size);
  put(w, w->audio_buffer, audio_size);
  const uint32_t video_size = uint32_t(w->jpeg_size), padded = video_size + (video_size & 1);
  const uint64_t video_at = w->end;
  put_chunk_header(w, "01dc", video_size);
  put(w, w->jpeg_data, video_size);
  if (video_size & 1) put(w, "", 1);

  w->standard_indexes[0][w->entries_used] = AviStandardIndexEntry{uint32_t(audio_at + 8 - w->part_start), audio_size};
  w->standard_indexes[1][w->entries_used] = AviStandardIndexEntry{uint32_t(video_at + 8 - w->part_start), video_size};
  w->entries_used++;
  if (video_size > w->largest_chunk) w->largest_chunk = video_size;
  if (w->legacy_index) {
    std::vector<uint8_t> entries;
    LeBytes b(&entries);
    b.tag("00wb");
    b.u32(kKeyFrame);
    b.u32(uint32_t(audio_at));
    b.u32(audio_size);
    b.tag("01dc");
    b.u32(kKeyFrame);
    b.u32(uint32_t(video_at));
    b.u32(video_size);
    put_index_file(w, entries.data(), entries.size());
  }
  w->frames++;
  w->part_frames++;
  w->total_video_bytes += padded;
  w->part_video_bytes += padded;
  w->total_samples += uint32_t(w->samples_per_frame);
  w->part_samples += uint32_t(w->samples_per_frame);
  return w->error;
}

void avi_part_close(AviWriter* w)
{
  put_u32_at(w, w->part_start + 4, uint32_t(w->end - w->part_start - 8));
  const uint64_t movi = w->part_video_bytes + uint64_t(w->part_index_pairs) * 2 * AVI_INDEX_CHUNK_BYTES +
                        uint64_t(w->part_frames) * 16 + w->part_samples * uint64_t(w->block_align) + 4;
  put_u32_at(w, w->movi_start + 4, uint32_t(movi));
  w->part_frames = 0;
  w->part_video_bytes = 0;
  w->part_samples = 0;
  w->part_index_pairs = 0;
}

ErrorCode avi_finish(AviWriter* w)
{
  if (w->super_index_count) close_index_group(w);
  if (w->legacy_index) append_legacy_index(w);
  avi_part_close(w);
  std::vector<uint8_t> header;
  avi_header_list(w, &header);
  put_at(w, 12, header.data(), header.size());
  if (!close_files(w)) fail(w);
  const ErrorCode code = w->error;
  free_writer(w);
  return code;
}
