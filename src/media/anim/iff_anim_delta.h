// The delta methods of IFF ANIM frames: each turns the DLTA bytes of one
// frame into changes of the planar buffer that holds the frame two back (or
// the frame before). Every op is checked before it runs: one that would
// leave the plane or read past the DLTA bytes ends that plane's delta, the
// ops before it stay and the other planes go on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/applet/byte_reader.h"

// The ANHD fields a delta is decoded by.
struct IffDeltaHeader {
  uint8_t operation;   // 5, 7, 8, 100 or 101
  uint8_t interleave;  // 0: deltas change the frame two back
  uint32_t bits;       // 0x1: 4-byte units (7, 8); 0x40: interlaced (100, 101)
  uint32_t reltime;    // jiffies, 1/60 s
};

constexpr uint32_t IFF_ANHD_LONG = 0x1, IFF_ANHD_INTERLACED = 0x40;

bool iff_delta_method_known(uint8_t operation);
// Methods 100 and 101 with the interlace bit write every other row.
bool iff_delta_interlaced(const IffDeltaHeader& h);

// One plane of a planar buffer: row_bytes x height bytes.
struct IffPlane {
  uint8_t* bytes;
  size_t row_bytes;
  uint32_t height;
  uint32_t row_step;  // rows between two values down a column: 1, or 2 when interlaced
};

// The one way a delta writes into a plane: down one column of unit bytes,
// row by row. Each call checks the whole run first and refuses it (false,
// nothing written) when it would pass the last row.
class IffColumn {
public:
  explicit IffColumn(const IffPlane& plane) : plane_(plane) {}
  // The column at byte offset column from row: false when unit bytes there
  // leave the row or the row is not in the plane.
  bool start(uint64_t column, uint32_t unit, uint64_t row);
  // Moves count rows down; false past the end of the plane.
  bool skip(uint64_t count);
  // count values of unit bytes, one per row; with combine they are XORed in.
  bool put(const uint8_t* values, uint64_t count, bool combine);
  // One value count times down.
  bool fill(const uint8_t* value, uint64_t count, bool combine);

private:
  bool fits(uint64_t count) const;
  uint8_t* at() const { return plane_.bytes + row_ * plane_.row_bytes + column_; }
  IffPlane plane_;
  uint64_t column_ = 0, row_ = 0;
  uint32_t unit_ = 1;
};

// The DLTA bytes of one frame and bounded cursors over them; runs of values
// are taken in place once the cursor has passed them.
struct IffDeltaData {
  const uint8_t* bytes;
  size_t size;
  MemorySource memory;
  ByteSource source;  // over memory: the cursors point into this record
  IffDeltaData(const uint8_t* b, size_t n) : bytes(b), size(n), memory{b, n}, source(memory.source()) {}
  IffDeltaData(const IffDeltaData&) = delete;
  IffDeltaData& operator=(const IffDeltaData&) = delete;
  ByteReader cursor(uint64_t offset) const { return ByteReader(source, offset); }
  // n bytes at the cursor, which moves past them; NULL (and the cursor
  // failed) when they pass the end.
  const uint8_t* take(ByteReader& in, uint64_t n) const;
};

// The routines of the methods, each on one plane from its cursors. false
// when the plane's delta ended at a bad op.
bool iff_delta5(const IffDeltaData& d, ByteReader ops, const IffPlane& plane);
bool iff_delta5_xor(const IffDeltaData& d, ByteReader ops, const IffPlane& plane);
bool iff_delta7(const IffDeltaData& d, ByteReader ops, ByteReader data, const IffPlane& plane, uint32_t unit,
                uint64_t columns);
bool iff_delta8_word(const IffDeltaData& d, ByteReader in, const IffPlane& plane, int width);
bool iff_delta8_long(const IffDeltaData& d, ByteReader in, const IffPlane& plane, int width);
bool iff_delta100(const IffDeltaData& d, ByteReader in, const IffPlane& plane);
bool iff_delta101(const IffDeltaData& d, ByteReader in, const IffPlane& plane);

// Applies the DLTA bytes to every plane of buffer (planes x row_bytes x
// height bytes, plane after plane) by the header's method. A plane whose
// offset is 0, unreadable or past the bytes stays as it is.
void iff_apply_delta(const IffDeltaHeader& h, const uint8_t* dlta, size_t size, uint8_t* buffer, int planes,
                     int width, int height);
