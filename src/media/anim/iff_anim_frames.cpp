// Frames of an IFF ANIM: the deltas applied in turn to two planar buffers
// (or one), replays from frame 1 for an earlier frame, deinterlacing, and
// the planes turned into pixels; the reader's line in the kinds' table.
#include <cmath>
#include <cstring>

#include "media/anim/anim_reader.h"
#include "media/anim/anim_reader_kinds.h"
#include "media/anim/iff_anim_reader.h"
#include "pixel/formats/ilbm_codec.h"

namespace {

// A DLTA larger than this is no frame of a picture of at most 8 planes.
constexpr uint32_t kMaxDeltaBytes = 64u << 20;

bool id_is(const char id[4], const char* want) { return std::memcmp(id, want, 4) == 0; }

// The DLTA bytes of form into the reader's delta buffer.
bool read_delta_bytes(IffAnimReader& r, const IffDeltaForm& form)
{
  ByteReader in(r.source, form.dlta_at);
  // A size past the file (or of gigabytes) is a damaged chunk, not an
  // allocation to try.
  if (form.dlta_size > kMaxDeltaBytes || form.dlta_size > in.left()) return false;
  if (form.dlta_size > r.delta_capacity) {
    r.delta = mem_block<uint8_t>(form.dlta_size);
    r.delta_capacity = r.delta ? form.dlta_size : 0;
    if (!r.delta) return false;
  }
  return in.read(r.delta.get(), form.dlta_size);
}

// While the open looks for the field an interlaced stream starts with: the
// first row any plane of the delta changed.
void detect_first_row(IffAnimReader& r, const uint8_t* target)
{
  const uint8_t* before = r.previous_field.get();
  for (int y = 0; y < r.height; y++)
    for (int p = 0; p < r.planes; p++) {
      const size_t at = static_cast<size_t>(p) * r.plane_bytes + static_cast<size_t>(y) * r.row_bytes;
      if (std::memcmp(target + at, before + at, r.row_bytes) != 0) {
        r.interlace_mode = y & 1 ? 1 : 2;
        return;
      }
    }
}

// Interlaced frames carry fresh rows of one field only: the rows of the
// other are taken from the neighbouring rows (DEINTERLACE_DOUBLE) or from
// the frame before (DEINTERLACE_DEFAULT).
void deinterlace(IffAnimReader& r, int frame)
{
  const size_t w = static_cast<size_t>(r.width);
  const int h = r.height;
  uint8_t* chunky = r.chunky.get();
  const uint8_t* before = nullptr;
  if (r.deinterlace == DEINTERLACE_DEFAULT) {
    if (!r.previous_field || !r.previous_field_chunky) return;
    std::memset(r.previous_field_chunky.get(), 0, w * static_cast<size_t>(h));
    ilbm_planar_to_chunky(r.previous_field.get(), r.width, h, r.planes, r.row_bytes, r.previous_field_chunky.get(), w);
    before = r.previous_field_chunky.get();
  }
  const bool odd = ((r.field_parity ? frame : ~frame) & 1) != 0;
  for (int y = odd ? 1 : 0; y < h; y += 2) {
    uint8_t* row = chunky + static_cast<size_t>(y) * w;
    if (before) {
      std::memcpy(row, before + static_cast<size_t>(y) * w, w);
    } else {
      const int from = odd ? y - 1 : y + 1;
      if (from < h) std::memcpy(row, chunky + static_cast<size_t>(from) * w, w);
    }
  }
}

// The planar frame as pixels through the palette, or HAM.
uint32_t* to_pixels(IffAnimReader& r, const uint8_t* planar, int frame, int* transparency)
{
  const size_t n = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
  uint8_t* chunky = r.chunky.get();
  std::memset(chunky, 0, n);
  ilbm_planar_to_chunky(planar, r.width, r.height, r.planes, r.row_bytes, chunky, static_cast<size_t>(r.width));
  if (r.interlace_mode) deinterlace(r, frame);
  uint32_t* out = image_argb_alloc(r.width, r.height);
  if (!out) return nullptr;
  if (r.ham6)
    ilbm_decode_ham6(chunky, out, r.palette, r.width, r.height);
  else if (r.ham8)
    ilbm_decode_ham8(chunky, out, r.palette, r.width, r.height);
  else
    ilbm_map_indices(chunky, out, r.palette, r.width, r.height);
  // The transparent pen is a code as the planes hold it, HAM codes too.
  const bool keyed = r.load_transparency && r.masking == 2;
  const uint8_t pen = static_cast<uint8_t>(r.transparent_colour & 0xFF);
  for (size_t i = 0; i < n; i++) out[i] = (out[i] & 0xFFFFFF) | (keyed && chunky[i] == pen ? 0 : 0xFF000000u);
  if (keyed) *transparency = 1;
  return out;
}

// The kind's operations for the front end.
void* open_kind(FileHandle* file, int deinterlace, int load_transparency, int* width, int* height, int* frames)
{
  return iff_anim_open(file, deinterlace, load_transparency, width, height, frames);
}

uint32_t* frame_kind(void* state, int index, int, int* transparency)
{
  return iff_anim_load_frame(static_cast<IffAnimReader*>(state), index, transparency);
}

int32_t delay_kind(void* state, int index) { return iff_anim_frame_delay(static_cast<IffAnimReader*>(state), index); }

void close_kind(void* state) { iff_anim_free(static_cast<IffAnimReader*>(state)); }

}  // namespace

const AnimReaderOps kIffAnimReader = {open_kind, frame_kind, delay_kind, close_kind};

bool iff_anim_scan_form(IffAnimReader& r, uint64_t offset, bool apply_cmaps, IffDeltaForm* out)
{
  *out = IffDeltaForm{};
  ByteReader in(r.source, offset);
  char id[4];
  in.read(id, 4);
  const uint32_t size = in.u32();
  in.skip(4);  // the FORM's type
  if (!in.ok()) return false;
  out->end = offset + 8 + size + (size & 1);
  while (in.read(id, 4)) {
    if (id_is(id, "FORM")) {
      in.skip(8);  // a nested FORM's size and type: its chunks follow
      continue;
    }
    const uint32_t n = in.u32();
    if (!in.ok()) break;
    const uint64_t data = in.pos();
    if (id_is(id, "DLTA")) {
      out->has_dlta = true;
      out->dlta_at = data;
      out->dlta_size = n;
      break;
    }
    if (id_is(id, "ANHD")) {
      if (!iff_read_anhd(in.sub(n), &out->anhd)) break;
      out->has_anhd = true;
      out->anhd_known = out->anhd_known && iff_delta_method_known(out->anhd.operation);
    } else if (id_is(id, "CMAP") && apply_cmaps) {
      iff_anim_read_cmap(r, in.sub(n));
    }
    in.seek(data + n + (n & 1));
  }
  return true;
}

void iff_anim_rewind(IffAnimReader* r)
{
  std::memcpy(r->buffers[0].get(), r->first_frame.get(), r->buffer_bytes);
  std::memcpy(r->buffers[1].get(), r->first_frame.get(), r->buffer_bytes);
  if (r->previous_field) std::memcpy(r->previous_field.get(), r->first_frame.get(), r->buffer_bytes);
  // Frames replayed after a CMAP of a later delta are shown in the colours
  // they had.
  std::memcpy(r->palette, r->first_palette, sizeof r->palette);
  r->next_form = r->first_delta_offset;
}

const uint8_t* iff_anim_next_delta(IffAnimReader* r, int frame)
{
  IffDeltaForm form;
  if (!iff_anim_scan_form(*r, r->next_form, true, &form)) return nullptr;
  r->next_form = form.end;
  if (!form.has_anhd || !form.anhd_known || !form.has_dlta) return nullptr;
  if (frame >= 0 && frame < r->frame_count) r->delays[static_cast<size_t>(frame)] = form.anhd.reltime;
  if (!read_delta_bytes(*r, form)) return nullptr;
  uint8_t* target = r->buffers[r->current].get();
  // Interleave 0: the deltas change the two buffers in turn, each the frame
  // two back.
  if (form.anhd.interleave == 0) r->current ^= 1;
  const bool interlaced = iff_delta_interlaced(form.anhd);
  if (interlaced && r->detecting) {
    // The detection compares the target with itself before the delta.
    if (!r->previous_field) r->previous_field = mem_block<uint8_t>(r->buffer_bytes);
    if (!r->previous_field) return nullptr;
    std::memcpy(r->previous_field.get(), target, r->buffer_bytes);
  } else if (interlaced && r->interlace_mode && r->deinterlace == DEINTERLACE_DEFAULT && r->previous_field) {
    // The frame before this one: the other buffer (the same one with a
    // single buffer).
    std::memcpy(r->previous_field.get(), r->buffers[r->current].get(), r->buffer_bytes);
  }
  iff_apply_delta(form.anhd, r->delta.get(), form.dlta_size, target, r->planes, r->width, r->height);
  if (interlaced && r->detecting) detect_first_row(*r, target);
  return target;
}

uint32_t* iff_anim_load_frame(IffAnimReader* r, int index, int* transparency)
{
  if (!r || index < 0 || index >= r->frame_count) return nullptr;
  if (index != r->position) {
    if (index < r->position) {
      iff_anim_rewind(r);
      r->position = 0;
    }
    // Frame 0 is the first frame itself; the frames up to index are replayed unseen.
    for (; r->position < index; r->position++)
      if (r->position > 0) iff_anim_next_delta(r, r->position);
  }
  r->position++;
  const uint8_t* planar = r->first_frame.get();
  if (index > 0)
    planar = iff_anim_next_delta(r, index);
  else
    std::memcpy(r->palette, r->first_palette, sizeof r->palette);
  uint32_t* pixels = planar ? to_pixels(*r, planar, index, transparency) : nullptr;
  // Looping back to frame 1 costs nothing.
  if (r->position == r->frame_count) {
    iff_anim_rewind(r);
    r->position = 0;
  }
  return pixels;
}

int32_t iff_anim_frame_delay(const IffAnimReader* r, int index)
{
  if (!r || index < 0 || index >= r->frame_count) return 0;
  // Jiffies of 1/60 s; 2^32 - 1 of them do not fit in milliseconds.
  const double ms = std::trunc(r->delays[static_cast<size_t>(index)] * 1000.0 / 60.0);
  return ms >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(ms);
}
