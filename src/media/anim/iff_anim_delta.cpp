// The IFF ANIM delta methods 5 (and its XOR form), 7, 8 (word and long
// units), 100 and 101, over bounded cursors and the checked column writer.
#include "media/anim/iff_anim_delta.h"

#include <cstring>

#include "pixel/formats/ilbm_codec.h"

namespace {

// Stores or XORs one value of unit bytes.
inline void put_unit(uint8_t* dst, const uint8_t* value, uint32_t unit, bool combine)
{
  if (!combine) {
    switch (unit) {
      case 1: *dst = *value; return;
      case 2: std::memcpy(dst, value, 2); return;
      default: std::memcpy(dst, value, 4); return;
    }
  }
  for (uint32_t i = 0; i < unit; i++) dst[i] ^= value[i];
}

// A count or op of one unit, big-endian.
inline uint32_t read_unit(ByteReader& in, uint32_t unit) { return unit == 2 ? in.u16() : in.u32(); }

// Columns of byte ops (methods 5 and 7): the op count, then per op 0x80 + n
// literal values, a skip of n rows (1-127), or a count and one value
// repeated (0). The values, of unit bytes, come from values: for method 5
// that is the op cursor itself.
bool byte_op_columns(const IffDeltaData& d, ByteReader& ops, ByteReader& values, const IffPlane& plane,
                     uint32_t unit, uint64_t columns, bool combine)
{
  IffColumn column(plane);
  for (uint64_t c = 0; c < columns; c++) {
    const uint32_t count = ops.u8();
    if (!ops.ok() || !column.start(c * unit, unit, 0)) return false;
    for (uint32_t i = 0; i < count; i++) {
      const uint32_t op = ops.u8();
      if (!ops.ok()) return false;
      bool done;
      if (op & 0x80) {
        const uint32_t n = op & 0x7F;
        const uint8_t* run = d.take(values, uint64_t{n} * unit);
        done = run && column.put(run, n, combine);
      } else if (op) {
        done = column.skip(op);
      } else {
        const uint32_t n = ops.u8();
        const uint8_t* value = ops.ok() ? d.take(values, unit) : nullptr;
        done = value && column.fill(value, n, combine);
      }
      if (!done) return false;
    }
  }
  return true;
}

// One column of method 8: ops and values in the same stream, all of unit bytes.
bool delta8_column(const IffDeltaData& d, ByteReader& in, IffColumn& column, uint64_t offset, uint32_t unit)
{
  const uint32_t count = read_unit(in, unit);
  if (!in.ok() || !column.start(offset, unit, 0)) return false;
  const uint32_t literal = unit == 2 ? 0x8000u : 0x80000000u;
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t op = read_unit(in, unit);
    if (!in.ok()) return false;
    bool done;
    if (op & literal) {
      const uint64_t n = op & ~literal;
      const uint8_t* values = d.take(in, n * unit);
      done = values && column.put(values, n, false);
    } else if (op) {
      done = column.skip(op);
    } else {
      const uint32_t n = read_unit(in, unit);
      const uint8_t* value = d.take(in, unit);
      done = value && column.fill(value, n, false);
    }
    if (!done) return false;
  }
  return true;
}

bool delta8(const IffDeltaData& d, ByteReader& in, const IffPlane& plane, uint32_t unit, uint64_t columns,
            bool word_tail)
{
  IffColumn column(plane);
  for (uint64_t c = 0; c < columns; c++)
    if (!delta8_column(d, in, column, c * unit, unit)) return false;
  // Long units leave the part of a row past the last whole 32 pixels to one
  // 16-bit column.
  return !word_tail || delta8_column(d, in, column, columns * unit, 2);
}

// Entries of a value count and a byte offset into the plane (its low 24
// bits): a negative count is that many literal values down, any other one
// value repeated. The numbers are of unit bytes (4 for 100, 2 for 101).
bool delta_offsets(const IffDeltaData& d, ByteReader& in, const IffPlane& plane, uint32_t unit)
{
  IffColumn column(plane);
  const uint32_t entries = read_unit(in, unit);
  for (uint32_t e = 0; in.ok() && e < entries; e++) {
    const uint32_t raw = read_unit(in, unit);
    const int64_t count = unit == 2 ? int64_t(int16_t(raw)) : int64_t(int32_t(raw));
    const uint32_t offset = in.u32() & 0xFFFFFF;
    if (!in.ok() || !column.start(offset % plane.row_bytes, unit, offset / plane.row_bytes)) return false;
    bool done;
    if (count < 0) {
      const uint64_t n = static_cast<uint64_t>(-count);
      const uint8_t* values = d.take(in, n * unit);
      done = values && column.put(values, n, false);
    } else {
      const uint8_t* value = d.take(in, unit);
      done = value && column.fill(value, static_cast<uint64_t>(count), false);
    }
    if (!done) return false;
  }
  return in.ok();
}

}  // namespace

bool iff_delta_method_known(uint8_t operation)
{
  return operation == 5 || operation == 7 || operation == 8 || operation == 100 || operation == 101;
}

bool iff_delta_interlaced(const IffDeltaHeader& h)
{
  return (h.operation == 100 || h.operation == 101) && (h.bits & IFF_ANHD_INTERLACED);
}

bool IffColumn::start(uint64_t column, uint32_t unit, uint64_t row)
{
  if (row >= plane_.height || column > plane_.row_bytes || unit > plane_.row_bytes - column) return false;
  column_ = column;
  unit_ = unit;
  row_ = row;
  return true;
}

bool IffColumn::skip(uint64_t count)
{
  // Landing just below the last row writes nothing; only further is refused.
  const uint64_t rows = count * plane_.row_step;
  if (row_ > plane_.height || rows > plane_.height - row_) return false;
  row_ += rows;
  return true;
}

bool IffColumn::fits(uint64_t count) const
{
  // The last of count values lands (count - 1) steps down.
  return count == 0 || (row_ < plane_.height && (count - 1) <= (plane_.height - 1 - row_) / plane_.row_step);
}

bool IffColumn::put(const uint8_t* values, uint64_t count, bool combine)
{
  if (!fits(count)) return false;
  for (uint64_t i = 0; i < count; i++, row_ += plane_.row_step) put_unit(at(), values + i * unit_, unit_, combine);
  return true;
}

bool IffColumn::fill(const uint8_t* value, uint64_t count, bool combine)
{
  if (!fits(count)) return false;
  for (uint64_t i = 0; i < count; i++, row_ += plane_.row_step) put_unit(at(), value, unit_, combine);
  return true;
}

const uint8_t* IffDeltaData::take(ByteReader& in, uint64_t n) const
{
  const uint64_t at = in.pos();
  return in.skip(n) ? bytes + at : nullptr;
}

bool iff_delta5(const IffDeltaData& d, ByteReader ops, const IffPlane& plane)
{
  return byte_op_columns(d, ops, ops, plane, 1, plane.row_bytes, false);
}

bool iff_delta5_xor(const IffDeltaData& d, ByteReader ops, const IffPlane& plane)
{
  return byte_op_columns(d, ops, ops, plane, 1, plane.row_bytes, true);
}

bool iff_delta7(const IffDeltaData& d, ByteReader ops, ByteReader data, const IffPlane& plane, uint32_t unit,
                uint64_t columns)
{
  return byte_op_columns(d, ops, data, plane, unit, columns, false);
}

bool iff_delta8_word(const IffDeltaData& d, ByteReader in, const IffPlane& plane, int width)
{
  return delta8(d, in, plane, 2, static_cast<uint64_t>(width) / 16, false);
}

bool iff_delta8_long(const IffDeltaData& d, ByteReader in, const IffPlane& plane, int width)
{
  return delta8(d, in, plane, 4, static_cast<uint64_t>(width) / 32, width % 32 != 0);
}

bool iff_delta100(const IffDeltaData& d, ByteReader in, const IffPlane& plane)
{
  return delta_offsets(d, in, plane, 4);
}

bool iff_delta101(const IffDeltaData& d, ByteReader in, const IffPlane& plane)
{
  return delta_offsets(d, in, plane, 2);
}

void iff_apply_delta(const IffDeltaHeader& h, const uint8_t* dlta, size_t size, uint8_t* buffer, int planes,
                     int width, int height)
{
  const IffDeltaData d(dlta, size);
  const size_t row_bytes = ilbm_row_bytes(width);
  const size_t plane_bytes = row_bytes * static_cast<size_t>(height);
  const uint32_t unit = h.bits & IFF_ANHD_LONG ? 4 : 2;
  // An offset of 0 leaves the plane; one the bytes do not hold leaves it too.
  auto list = [&](size_t slot, ByteReader* out) {
    ByteReader table = d.cursor(4 * slot);
    const uint32_t offset = table.u32();
    if (!table.ok() || offset == 0 || offset > size) return false;
    *out = d.cursor(offset);
    return true;
  };
  for (int p = 0; p < planes; p++) {
    const IffPlane plane{buffer + static_cast<size_t>(p) * plane_bytes, row_bytes, static_cast<uint32_t>(height),
                         iff_delta_interlaced(h) ? 2u : 1u};
    ByteReader in = d.cursor(0), data = d.cursor(0);
    if (!list(static_cast<size_t>(p), &in)) continue;
    switch (h.operation) {
      case 5:
        if (h.interleave == 1)
          iff_delta5_xor(d, in, plane);
        else
          iff_delta5(d, in, plane);
        break;
      case 7:
        if (list(8 + static_cast<size_t>(p), &data))
          iff_delta7(d, in, data, plane, unit, static_cast<uint64_t>(width) / (8 * unit));
        break;
      case 8:
        if (unit == 4)
          iff_delta8_long(d, in, plane, width);
        else
          iff_delta8_word(d, in, plane, width);
        break;
      case 100: iff_delta100(d, in, plane); break;
      case 101: iff_delta101(d, in, plane); break;
      default: break;
    }
  }
}
