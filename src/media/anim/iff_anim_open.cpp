// Opening an IFF ANIM: the chunks of the first ILBM FORM and its BODY, the
// first delta FORM, the frame count, and the interlace detection of
// interlaced streams.
#include <cstring>
#include <memory>
#include <new>

#include "core/files/file_byte_source.h"
#include "core/files/file_handle.h"
#include "media/anim/anim_reader.h"
#include "media/anim/iff_anim_reader.h"
#include "pixel/formats/ilbm_codec.h"

namespace {

constexpr uint64_t kFirstChunk = 24;      // behind "FORM", size, "ANIM", "FORM", size, "ILBM"
constexpr uint64_t kFirstFormSize = 16;  // the size of the ILBM FORM
constexpr uint32_t kCamgEhb = 0x80, kCamgHam = 0x800;

struct Closer {
  void operator()(IffAnimReader* r) const { iff_anim_free(r); }
};
using ReaderPtr = std::unique_ptr<IffAnimReader, Closer>;

bool id_is(const char id[4], const char* want) { return std::memcmp(id, want, 4) == 0; }

uint64_t padded(uint32_t size) { return uint64_t{size} + (size & 1); }

// Whether the four bytes at offset read "FORM"; *readable tells a short read.
bool form_at(const IffAnimReader& r, uint64_t offset, bool* readable)
{
  ByteReader in(r.source, offset);
  char id[4];
  *readable = in.read(id, 4);
  return *readable && id_is(id, "FORM");
}

// What the first FORM tells besides the reader's fields.
struct FirstForm {
  bool has_dpan = false;
  uint32_t dpan_frames = 0;
  uint32_t reltime = 0;  // frame 1's delay
  bool ham = false;
  uint64_t body_end = 0;
};

MemBlock<uint8_t> zeroed(size_t n) { return mem_block<uint8_t>(n, true); }

// Extra Half-Brite: entries 32 to 63 are entries 0 to 31 at half the light.
void derive_half_brite(IffAnimReader& r)
{
  if (r.ehb)
    for (int i = 0; i < 32; i++) r.palette[32 + i] = (r.palette[i] >> 1) & 0x7F7F7F;
}

// The first frame from the BODY at offset, with the palette it is shown in.
bool read_body(IffAnimReader& r, uint64_t offset, uint32_t size, const FirstForm& f)
{
  // Sizes of 0 or below would make empty or negative buffers; a frame past
  // the picture ceiling could never become a bitmap.
  if (r.width <= 0 || r.height <= 0 || r.planes < 1 || r.planes > 8 || !image_argb_fits(r.width, r.height))
    return false;
  if (f.ham) {
    r.depth = 24;
    r.ham8 = r.planes > 6;
    r.ham6 = !r.ham8;
  }
  derive_half_brite(r);
  std::memcpy(r.first_palette, r.palette, sizeof r.palette);
  r.row_bytes = ilbm_row_bytes(r.width);
  r.plane_bytes = r.row_bytes * static_cast<size_t>(r.height);
  r.buffer_bytes = r.plane_bytes * static_cast<size_t>(r.planes);
  r.first_frame = zeroed(r.buffer_bytes);
  r.buffers[0] = zeroed(r.buffer_bytes);
  r.buffers[1] = zeroed(r.buffer_bytes);
  r.chunky = zeroed(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  if (!r.first_frame || !r.buffers[0] || !r.buffers[1] || !r.chunky) return false;
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  if (vfs_seek(r.file, static_cast<int64_t>(offset), VFS_SEEK_BEGINNING) < 0) return false;
  auto decode = r.compression ? ilbm_unpack_rows : ilbm_read_body_plain;
  return decode(r.file, r.first_frame.get(), size, r.width, r.height, r.planes, r.masking) != 0;
}

// The chunks of the first FORM, up to and with its BODY.
bool read_first_form(IffAnimReader& r, FirstForm* f)
{
  ByteReader in(r.source, kFirstChunk);
  for (;;) {
    char id[4];
    in.read(id, 4);
    const uint32_t size = in.u32();
    if (!in.ok()) return false;
    const uint64_t data = in.pos();
    ByteReader chunk = in.sub(size);
    if (id_is(id, "BMHD")) {
      r.width = chunk.i16();
      r.height = chunk.i16();
      chunk.skip(4);  // x, y
      r.planes = r.depth = chunk.u8();
      r.masking = chunk.u8();
      r.compression = chunk.u8();
      chunk.skip(1);
      r.transparent_colour = chunk.u16();
      if (!chunk.ok() || r.planes > 8) return false;
    } else if (id_is(id, "ANHD")) {
      IffDeltaHeader h;
      if (!iff_read_anhd(chunk, &h)) return false;
      f->reltime = h.reltime;
    } else if (id_is(id, "CMAP")) {
      iff_anim_read_cmap(r, chunk);
    } else if (id_is(id, "DPAN")) {
      chunk.skip(2);  // version
      f->dpan_frames = chunk.u16();
      if (!chunk.ok()) return false;
      f->has_dpan = true;
    } else if (id_is(id, "CAMG")) {
      const uint32_t mode = chunk.u32();
      if (!chunk.ok()) return false;
      r.ehb = (mode & kCamgEhb) != 0;
      f->ham = (mode & kCamgHam) != 0;
    } else if (id_is(id, "BODY")) {
      f->body_end = data + padded(size);
      return read_body(r, data, size, *f);
    }
    in.seek(data + padded(size));
  }
}

// The first delta FORM: where the ILBM FORM's size says, else right behind
// the BODY.
bool find_first_delta(IffAnimReader& r, const FirstForm& f)
{
  ByteReader head(r.source, kFirstFormSize);
  const uint32_t ilbm_size = head.u32();
  if (!head.ok()) return false;
  const uint64_t expected = kFirstFormSize + 4 + padded(ilbm_size);
  bool readable = false;
  if (r.file_size != UINT64_MAX && r.file_size != expected) {
    if (form_at(r, expected, &readable)) {
      r.first_delta_offset = expected;
      return true;
    }
    if (!readable) return false;
  }
  r.first_delta_offset = f.body_end;
  return form_at(r, f.body_end, &readable);
}

// FORMs from the first delta to the end of the file, the ILBM FORM counted
// too; 0 when something else stands between them.
int64_t count_frames(const IffAnimReader& r)
{
  int64_t count = 1;
  for (uint64_t at = r.first_delta_offset; count < INT32_MAX;) {
    ByteReader in(r.source, at);
    char id[4];
    if (!in.read(id, 4)) break;  // the end of the file
    if (!id_is(id, "FORM")) return 0;
    count++;
    const uint32_t size = in.u32();
    if (!in.ok()) break;
    at += 8 + padded(size);
  }
  // Streams of methods 100 and 101 end in two frames that loop back.
  ByteReader first(r.source, r.first_delta_offset + 4);
  const uint64_t second = r.first_delta_offset + 8 + padded(first.u32());
  ByteReader third(r.source, second);
  char form[4], chunk[4];
  third.read(form, 4);
  third.skip(8);  // size and type
  third.read(chunk, 4);
  third.skip(4);
  const uint8_t operation = third.u8();
  if (first.ok() && third.ok() && id_is(form, "FORM") && id_is(chunk, "ANHD") && (operation == 100 || operation == 101))
    count -= 2;
  return count;
}

// Applies deltas until one changes a row, whose number tells which field
// the stream starts with.
bool detect_interlace(IffAnimReader& r)
{
  iff_anim_rewind(&r);
  r.detecting = true;
  int applied = 0;
  // A stream that changes nothing stays progressive.
  for (int k = 1; k < r.frame_count && !r.interlace_mode; k++, applied++)
    if (!iff_anim_next_delta(&r, -1)) return false;
  r.detecting = false;
  if (!r.interlace_mode) return true;
  r.field_parity = (r.interlace_mode == 1) ^ (applied & 1);
  if (r.deinterlace == DEINTERLACE_DEFAULT) {
    r.previous_field_chunky = zeroed(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
    if (!r.previous_field_chunky) return false;
  }
  return true;
}

bool open_reader(IffAnimReader& r)
{
  FirstForm f;
  if (!read_first_form(r, &f) || !find_first_delta(r, f)) return false;
  const int64_t frames = f.has_dpan ? int64_t{f.dpan_frames} : count_frames(r);
  if (frames < 1) return false;
  r.frame_count = static_cast<int32_t>(frames);
  try {
    r.delays.assign(static_cast<size_t>(frames), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  r.delays[0] = f.reltime;
  IffDeltaForm first;
  if (!iff_anim_scan_form(r, r.first_delta_offset, false, &first)) return false;
  if (first.has_anhd && !first.anhd_known) return false;
  if (first.has_anhd && iff_delta_interlaced(first.anhd) && !detect_interlace(r)) return false;
  iff_anim_rewind(&r);
  r.position = 0;
  return true;
}

}  // namespace

bool iff_read_anhd(ByteReader chunk, IffDeltaHeader* out)
{
  out->operation = chunk.u8();
  chunk.skip(13);  // mask, w, h, x, y, abstime
  out->reltime = chunk.u32();
  out->interleave = chunk.u8();
  chunk.skip(1);
  out->bits = chunk.u32();
  return chunk.ok();
}

void iff_anim_read_cmap(IffAnimReader& r, ByteReader chunk)
{
  const uint64_t colours = chunk.left() / 3;
  for (uint64_t i = 0; i < colours && i < 256; i++) {
    uint8_t rgb[3];
    if (!chunk.read(rgb, 3)) break;
    r.palette[i] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  derive_half_brite(r);
}

IffAnimReader* iff_anim_open(FileHandle* file, int deinterlace, int load_transparency, int* width, int* height,
                             int* frames)
{
  ReaderPtr r(new (std::nothrow) IffAnimReader);
  if (!r) {
    vfs_close(file);
    return nullptr;
  }
  r->file = file;
  r->source = vfs_byte_source(file);
  const int64_t size = vfs_size(file);
  r->file_size = size >= 0 ? static_cast<uint64_t>(size) : UINT64_MAX;
  r->source.size = r->file_size;
  r->deinterlace = deinterlace == DEINTERLACE_DOUBLE ? DEINTERLACE_DOUBLE : DEINTERLACE_DEFAULT;
  r->load_transparency = load_transparency ? 1 : 0;
  if (!open_reader(*r)) return nullptr;
  *width = r->width;
  *height = r->height;
  *frames = r->frame_count;
  return r.release();
}

void iff_anim_free(IffAnimReader* r)
{
  if (!r) return;
  if (r->file) vfs_close(r->file);
  delete r;
}
