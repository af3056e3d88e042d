// The IFF ANIM reader, kind 1 of the anim readers: a FORM ANIM holding an
// ILBM FORM with the whole first frame and one FORM per further frame whose
// DLTA changes an earlier frame. The file stays open; frames are decoded on
// request (an earlier frame replays the deltas from frame 1), with palette
// frames of 1 to 8 planes, Extra Half-Brite, HAM6, HAM8, the transparent
// pen, and two ways of deinterlacing interlaced streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/applet/byte_reader.h"
#include "media/anim/iff_anim_delta.h"
#include "pixel/formats/image_memory.h"

struct FileHandle;

struct IffAnimReader {
  FileHandle* file = nullptr;  // owned
  ByteSource source{};         // the file, of size UINT64_MAX when unknown
  uint64_t file_size = UINT64_MAX;
  MemBlock<uint8_t> first_frame;            // planar, as the BODY holds it
  MemBlock<uint8_t> buffers[2];             // the frames the deltas change
  MemBlock<uint8_t> previous_field;         // interlaced streams: the frame before the delta
  MemBlock<uint8_t> previous_field_chunky;  // its indices (DEINTERLACE_DEFAULT)
  MemBlock<uint8_t> chunky;                 // width x height pixel indices
  MemBlock<uint8_t> delta;                  // the last DLTA's bytes
  size_t delta_capacity = 0;
  uint32_t palette[256] = {};  // 0x00RRGGBB; CMAPs of deltas change it
  uint32_t first_palette[256] = {};
  int32_t frame_count = 0;
  int32_t position = 0;  // the frame (from 0) the next request continues with
  int32_t width = 0, height = 0;
  int32_t depth = 0;   // planes; 24 for HAM
  int32_t planes = 0;  // of every buffer
  uint8_t compression = 0, masking = 0;
  uint16_t transparent_colour = 0;
  bool ehb = false, ham6 = false, ham8 = false;
  uint64_t first_delta_offset = 0;
  uint64_t next_form = 0;  // the FORM the next delta reads
  size_t row_bytes = 0, plane_bytes = 0, buffer_bytes = 0;
  int current = 0;  // the buffer the next delta changes
  std::vector<uint32_t> delays;  // ANHD relative times in jiffies, one per frame
  int interlace_mode = 0;        // 0 unknown or progressive; 1 odd rows first, 2 even rows first
  int field_parity = 0;
  int deinterlace = 0;  // DEINTERLACE_DEFAULT or DEINTERLACE_DOUBLE
  int load_transparency = 0;
  bool detecting = false;  // the open is looking for the first changed row
};

// The chunks of one delta FORM up to its DLTA.
struct IffDeltaForm {
  uint64_t end = 0;  // where the next FORM starts
  bool has_anhd = false, anhd_known = true, has_dlta = false;
  IffDeltaHeader anhd{};
  uint64_t dlta_at = 0;
  uint32_t dlta_size = 0;
};

// Opens the reader over file, which it takes over (closed on failure):
// NULL for a file it cannot show.
IffAnimReader* iff_anim_open(FileHandle* file, int deinterlace, int load_transparency, int* width, int* height,
                             int* frames);
// Frame index (from 0, inside the count) as new mem_alloc pixels
// 0xAARRGGBB, or NULL; *transparency becomes 1 when the transparent pen is
// alpha 0.
uint32_t* iff_anim_load_frame(IffAnimReader* r, int index, int* transparency);
// Milliseconds; 0 for a frame not decoded yet.
int32_t iff_anim_frame_delay(const IffAnimReader* r, int index);
// Frees everything and closes the file; NULL allowed.
void iff_anim_free(IffAnimReader* r);

// Inside the reader: both delta buffers back to frame 1, the first
// palette back, the file at the first delta FORM.
void iff_anim_rewind(IffAnimReader* r);
// Applies the next delta FORM; the buffer that now holds the frame, or NULL.
// Its relative time becomes the delay of frame (none when out of range).
const uint8_t* iff_anim_next_delta(IffAnimReader* r, int frame);
// Reads the chunks of the FORM at offset up to its DLTA, taking its CMAPs
// into the palette when apply_cmaps is set. false when its header cannot be
// read.
bool iff_anim_scan_form(IffAnimReader& r, uint64_t offset, bool apply_cmaps, IffDeltaForm* out);
// ANHD fields; false when the chunk is short.
bool iff_read_anhd(ByteReader chunk, IffDeltaHeader* out);
// A CMAP into the palette (and the half-bright half again with EHB).
void iff_anim_read_cmap(IffAnimReader& r, ByteReader chunk);
