#include "pixel/geometry/scale_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/mem.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// ---- Nearest ---------------------------------------------------------------------

// The 16.16 column step: the ratio is taken in single precision.
int64_t nearest_step(int src, int dst) {
  const float ratio = static_cast<float>(src) / static_cast<float>(dst);
  return static_cast<int64_t>(65536.0f * ratio);
}

// Source rows of the destination rows: the integer part of a float
// accumulator. Its rounding error grows with the row count, so the row is
// held to the last one; in range the result is the plain integer part.
class RowWalker {
 public:
  RowWalker(int src, int dst) : step_(static_cast<float>(src) / static_cast<float>(dst)), last_(src - 1) {}
  int next() {
    const int y = static_cast<double>(acc_) >= last_ ? last_ : static_cast<int>(acc_);
    acc_ += step_;
    return y;
  }

 private:
  float acc_ = 0;
  float step_;
  int last_;
};

// One walk of the 16.16 columns serves pixels, bytes and bits. A float ratio
// rounded up can push the last column past the source for targets above 2^24
// pixels; only then is every column held to the last.
struct ColumnWalk {
  int64_t step;
  int last;
  bool clamp;
  ColumnWalk(int src, int dst) : step(nearest_step(src, dst)), last(src - 1) {
    clamp = ((static_cast<int64_t>(dst) - 1) * step >> 16) > last;
  }
};

template <typename T>
void nearest_rows(const T* src, int src_modulo, T* dst, int dst_modulo, int sw, int sh, int dw, int dh) {
  const ColumnWalk cols(sw, dw);
  RowWalker rows(sh, dh);
  int previous = -1;
  for (int i = 0; i < dh; i++) {
    const int y = rows.next();
    T* d = row_at(dst, dst_modulo, i);
    if (y == previous) {  // the same source row: the row just made
      std::memcpy(d, row_at(dst, dst_modulo, i - 1), static_cast<size_t>(dw) * sizeof(T));
      continue;
    }
    previous = y;
    const T* s = row_at(src, src_modulo, y);
    int64_t p = 0;
    if (!cols.clamp) {
      for (int j = 0; j < dw; j++, p += cols.step) d[j] = s[p >> 16];
    } else {
      for (int j = 0; j < dw; j++, p += cols.step) d[j] = s[std::min<int64_t>(p >> 16, cols.last)];
    }
  }
}

inline int bit_at(const uint8_t* row, int64_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Writes the width bits of a destination row from bit 7 of its first byte;
// the padding bits after them keep their values.
template <typename BitOf>
void put_mask_row(uint8_t* d, int width, BitOf bit_of) {
  int j = 0;
  for (; j + 8 <= width; j += 8) {
    unsigned byte = 0;
    for (int k = 0; k < 8; k++) byte = byte << 1 | static_cast<unsigned>(bit_of(j + k));
    d[j >> 3] = static_cast<uint8_t>(byte);
  }
  if (j < width) {
    const int n = width - j;
    unsigned byte = 0;
    for (int k = 0; k < n; k++) byte = byte << 1 | static_cast<unsigned>(bit_of(j + k));
    const unsigned keep = 0xFFu >> n;
    d[j >> 3] = static_cast<uint8_t>((d[j >> 3] & keep) | (byte << (8 - n)));
  }
}

bool sizes_ok(const ScaleJob& j) { return j.src_w > 0 && j.src_h > 0 && j.dst_w > 0 && j.dst_h > 0; }

// ---- Bilinear --------------------------------------------------------------------

struct Rgb {
  int r, g, b;
};

// Reading and writing one pixel as 8-bit channels, as pixel_read_rgb and
// pixel_write_rgb do, with the native formats unconverted.
struct Io32Native {
  static Rgb read(uint32_t w) { return {int(w >> 16 & 255), int(w >> 8 & 255), int(w & 255)}; }
  static uint32_t write(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
  int format;
};
struct Io32 {
  Rgb read(uint32_t w) const { return Io32Native::read(pixel32_to_native(format, w)); }
  uint32_t write(int r, int g, int b) const { return pixel32_from_native(format, Io32Native::write(r, g, b)); }
  int format;
};
struct Io16Native {
  static Rgb read(uint16_t w) { return {int(rgb565_red8(w)), int(rgb565_green8(w)), int(rgb565_blue8(w))}; }
  static uint16_t write(int r, int g, int b) { return rgb565_pack(uint32_t(r), uint32_t(g), uint32_t(b)); }
  int format;
};
struct Io16 {
  Rgb read(uint16_t w) const { return Io16Native::read(pixel16_to_native(format, w)); }
  uint16_t write(int r, int g, int b) const { return pixel16_from_native(format, Io16Native::write(r, g, b)); }
  int format;
};

// a + ((f (b - a)) >> 16), the shift arithmetic.
inline int lerp16(int a, int b, int f) { return a + ((f * (b - a)) >> 16); }
inline int mix4(int tl, int tr, int bl, int br, int fx, int fy) {
  return lerp16(lerp16(tl, tr, fx), lerp16(bl, br, fx), fy);
}

// Positions n * trunc((src - 1) * 65536 / dst) for n = 0..dst.
void fill_positions(int32_t* index, int32_t* frac, int src, int dst) {
  const auto step = static_cast<int64_t>((static_cast<double>(src) * 65536 - 65536) / dst);
  for (int n = 0; n <= dst; n++) {
    const int64_t pos = n * step;
    index[n] = static_cast<int32_t>(pos >> 16);
    frac[n] = static_cast<int32_t>(pos & 0xFFFF);
  }
}

// One destination row of colour from source rows r0 and r1 (y and y + 1).
template <typename T, typename Io>
void bilinear_row(const ScaleJob& j, Io io, const T* r0, const T* r1, int fy, T* d) {
  const ScaleTables& t = *j.tables;
  for (int c = 0; c < j.dst_w; c++) {
    const int x = t.col_index[c], fx = t.col_frac[c];
    const int x1 = std::min(x + 1, j.src_w - 1);
    const Rgb tl = io.read(r0[x]), tr = io.read(r0[x1]), bl = io.read(r1[x]), br = io.read(r1[x1]);
    d[c] = io.write(mix4(tl.r, tr.r, bl.r, br.r, fx, fy), mix4(tl.g, tr.g, bl.g, br.g, fx, fy),
                    mix4(tl.b, tr.b, bl.b, br.b, fx, fy));
  }
}

#if defined(__SSE2__)
// The same sums on the four bytes of 32-bit pixels at once, two pixels per
// step in 16-bit lanes. Every 32-bit format keeps one colour channel per
// byte, so mixing bytes in place is mixing channels; the alpha byte is then
// cleared as the converters do. (f (b - a)) >> 16 with f up to 65535 is the
// signed high product of f - 65536, plus b - a where f >= 32768.
inline __m128i high_product(__m128i f, __m128i d) {
  return _mm_add_epi16(_mm_mulhi_epi16(f, d), _mm_and_si128(_mm_srai_epi16(f, 15), d));
}

inline __m128i widen2(uint32_t a, uint32_t b) {
  return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(uint64_t(b) << 32 | a)), _mm_setzero_si128());
}

// A source row mixed across: top = tl + ((fx (tr - tl)) >> 16) for every
// destination column, four channels of 16 bits per pixel.
void mix_across32(const ScaleJob& j, const uint32_t* r, int16_t* out) {
  const ScaleTables& t = *j.tables;
  const int last = j.src_w - 1;
  int c = 0;
  for (; c + 2 <= j.dst_w; c += 2) {
    const int xa = t.col_index[c], xb = t.col_index[c + 1];
    const __m128i l = widen2(r[xa], r[xb]), rr = widen2(r[std::min(xa + 1, last)], r[std::min(xb + 1, last)]);
    const int16_t fa = static_cast<int16_t>(t.col_frac[c]), fb = static_cast<int16_t>(t.col_frac[c + 1]);
    const __m128i fx = _mm_set_epi16(fb, fb, fb, fb, fa, fa, fa, fa);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c), _mm_add_epi16(l, high_product(fx, _mm_sub_epi16(rr, l))));
  }
  if (c < j.dst_w) {
    const int x = t.col_index[c];
    const __m128i l = widen2(r[x], 0), rr = widen2(r[std::min(x + 1, last)], 0);
    const __m128i v = _mm_add_epi16(l, high_product(_mm_set1_epi16(static_cast<int16_t>(t.col_frac[c])), _mm_sub_epi16(rr, l)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * c), v);
  }
}

// The rows mixed across, kept while consecutive destination rows read the
// same source rows (an enlargement reads each one several times).
class MixedRows {
 public:
  explicit MixedRows(const ScaleJob& j) : j_(j) {}
  const int16_t* row(const uint32_t* src, int y) {
    for (int k = 0; k < 2; k++)
      if (held_[k] == y) return j_.tables->mixed[k];
    const int k = held_[0] == keep_ ? 1 : 0;  // never evict the row in use
    mix_across32(j_, row_at(src, j_.src_modulo, y), j_.tables->mixed[k]);
    held_[k] = y;
    return j_.tables->mixed[k];
  }
  void keep(int y) { keep_ = y; }

 private:
  const ScaleJob& j_;
  int held_[2] = {-1, -1};
  int keep_ = -1;
};

// value = top + (((bottom - top) fy) >> 16), packed to bytes, the alpha byte cleared.
void mix_down32(const ScaleJob& j, const int16_t* top, const int16_t* bottom, int fy, uint32_t* d) {
  const uint32_t keep = (j.format == PIXFMT_BGRA32 || j.format == PIXFMT_RGBA32) ? 0xFFFFFF00u : 0x00FFFFFFu;
  const __m128i fyv = _mm_set1_epi16(static_cast<int16_t>(fy)), keepv = _mm_set1_epi32(static_cast<int>(keep));
  int c = 0;
  for (; c + 4 <= j.dst_w; c += 4) {
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * c));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * c + 8));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * c));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * c + 8));
    const __m128i v0 = _mm_add_epi16(t0, high_product(fyv, _mm_sub_epi16(b0, t0)));
    const __m128i v1 = _mm_add_epi16(t1, high_product(fyv, _mm_sub_epi16(b1, t1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), _mm_and_si128(_mm_packus_epi16(v0, v1), keepv));
  }
  for (; c < j.dst_w; c++) {
    const __m128i t0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + 4 * c));
    const __m128i b0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + 4 * c));
    const __m128i v = _mm_add_epi16(t0, high_product(fyv, _mm_sub_epi16(b0, t0)));
    d[c] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))) & keep;
  }
}
#endif

// Mask bits and alpha bytes of one destination row: the mask at the whole
// position; the alpha there too when there is a mask, else mixed.
void bilinear_planes(const ScaleJob& j, int i, int y, int y1, int fy) {
  const ScaleTables& t = *j.tables;
  if (j.src_mask && j.dst_mask) {
    const uint8_t* m = row_at(j.src_mask, j.src_mask_modulo, y);
    put_mask_row(row_at(j.dst_mask, j.dst_mask_modulo, i), j.dst_w,
                 [&](int c) { return bit_at(m, int64_t{j.mask_start_bit} + t.col_index[c]); });
  }
  if (j.src_alpha && j.dst_alpha) {
    const uint8_t* a0 = row_at(j.src_alpha, j.src_alpha_modulo, y);
    const uint8_t* a1 = row_at(j.src_alpha, j.src_alpha_modulo, y1);
    uint8_t* da = row_at(j.dst_alpha, j.dst_alpha_modulo, i);
    for (int c = 0; c < j.dst_w; c++) {
      const int x = t.col_index[c];
      if (j.src_mask) {  // taken as the mask is, so both planes agree
        da[c] = a0[x];
        continue;
      }
      const int x1 = std::min(x + 1, j.src_w - 1);
      da[c] = static_cast<uint8_t>(mix4(a0[x], a0[x1], a1[x], a1[x1], t.col_frac[c], fy));
    }
  }
}

void fill_tables(const ScaleJob& j) {
  const ScaleTables& t = *j.tables;
  fill_positions(t.col_index, t.col_frac, j.src_w, j.dst_w);
  fill_positions(t.row_index, t.row_frac, j.src_h, j.dst_h);
}

template <typename T, typename Row>
void bilinear(const ScaleJob& j, Row row) {
  const ScaleTables& t = *j.tables;
  fill_tables(j);
  const auto* src = static_cast<const T*>(j.src);
  for (int i = 0; i < j.dst_h; i++) {
    const int y = t.row_index[i], fy = t.row_frac[i];
    const int y1 = std::min(y + 1, j.src_h - 1);
    row(row_at(src, j.src_modulo, y), row_at(src, j.src_modulo, y1), fy, row_at(static_cast<T*>(j.dst), j.dst_modulo, i));
    bilinear_planes(j, i, y, y1, fy);
  }
}

#if defined(__SSE2__)
void bilinear32(const ScaleJob& j) {
  const ScaleTables& t = *j.tables;
  fill_tables(j);
  const auto* src = static_cast<const uint32_t*>(j.src);
  MixedRows mixed(j);
  for (int i = 0; i < j.dst_h; i++) {
    const int y = t.row_index[i], fy = t.row_frac[i];
    const int y1 = std::min(y + 1, j.src_h - 1);
    mixed.keep(-1);
    const int16_t* top = mixed.row(src, y);
    mixed.keep(y);
    const int16_t* bottom = mixed.row(src, y1);
    mix_down32(j, top, bottom, fy, row_at(static_cast<uint32_t*>(j.dst), j.dst_modulo, i));
    bilinear_planes(j, i, y, y1, fy);
  }
}
#endif

bool tables_fit(const ScaleJob& j) {
  return j.tables && j.tables->width_capacity >= j.dst_w && j.tables->height_capacity >= j.dst_h;
}

}  // namespace

ErrorCode grow_scale_tables(ScaleTables* t, int width, int height) {
  struct Axis {
    int32_t** index;
    int32_t** frac;
    int32_t* capacity;
    int wanted;
  } axes[] = {{&t->col_index, &t->col_frac, &t->width_capacity, width},
              {&t->row_index, &t->row_frac, &t->height_capacity, height}};
  for (Axis& a : axes) {
    if (a.wanted <= *a.capacity) continue;
    const size_t entries = static_cast<size_t>(a.wanted) + 1;
    const bool columns = a.capacity == &t->width_capacity;
    void* fresh[4] = {mem_alloc(entries * sizeof(int32_t), 0), mem_alloc(entries * sizeof(int32_t), 0),
                      columns ? mem_alloc(entries * 4 * sizeof(int16_t), 0) : nullptr,
                      columns ? mem_alloc(entries * 4 * sizeof(int16_t), 0) : nullptr};
    if (!fresh[0] || !fresh[1] || (columns && (!fresh[2] || !fresh[3]))) {
      for (void* p : fresh) mem_free(p);
      return ERR_MEM;
    }
    mem_free(*a.index);
    mem_free(*a.frac);
    *a.index = static_cast<int32_t*>(fresh[0]);
    *a.frac = static_cast<int32_t*>(fresh[1]);
    if (columns) {
      for (int k = 0; k < 2; k++) {
        mem_free(t->mixed[k]);
        t->mixed[k] = static_cast<int16_t*>(fresh[2 + k]);
      }
    }
    *a.capacity = a.wanted;
  }
  return ERR_NONE;
}

void scale_tables_free(ScaleTables* t) {
  mem_free(t->col_index);
  mem_free(t->col_frac);
  mem_free(t->row_index);
  mem_free(t->row_frac);
  mem_free(t->mixed[0]);
  mem_free(t->mixed[1]);
  *t = ScaleTables{};
}

void pix_scale_mask(const ScaleJob& j) {
  if (!j.src_mask || !j.dst_mask || !sizes_ok(j)) return;
  const ColumnWalk cols(j.src_w, j.dst_w);
  RowWalker rows(j.src_h, j.dst_h);
  for (int i = 0; i < j.dst_h; i++) {
    const uint8_t* s = row_at(j.src_mask, j.src_mask_modulo, rows.next());
    put_mask_row(row_at(j.dst_mask, j.dst_mask_modulo, i), j.dst_w, [&](int c) {
      const int64_t x = std::min<int64_t>(c * cols.step >> 16, cols.last);
      return bit_at(s, j.mask_start_bit + x);
    });
  }
}

void pix_scale_plane(const ScaleJob& j) {
  if (!j.src_alpha || !j.dst_alpha || !sizes_ok(j)) return;
  nearest_rows(j.src_alpha, j.src_alpha_modulo, j.dst_alpha, j.dst_alpha_modulo, j.src_w, j.src_h, j.dst_w, j.dst_h);
}

void pix_scale_nearest32(const ScaleJob& j) {
  pix_scale_mask(j);
  pix_scale_plane(j);
  if (!j.src || !j.dst || !sizes_ok(j)) return;
  nearest_rows(static_cast<const uint32_t*>(j.src), j.src_modulo, static_cast<uint32_t*>(j.dst), j.dst_modulo,
               j.src_w, j.src_h, j.dst_w, j.dst_h);
}

void pix_scale_nearest16(const ScaleJob& j) {
  pix_scale_mask(j);
  pix_scale_plane(j);
  if (!j.src || !j.dst || !sizes_ok(j)) return;
  nearest_rows(static_cast<const uint16_t*>(j.src), j.src_modulo, static_cast<uint16_t*>(j.dst), j.dst_modulo,
               j.src_w, j.src_h, j.dst_w, j.dst_h);
}

void pix_scale(const ScaleJob& j) {
  if (!sizes_ok(j)) return;
  const bool pixels = j.src && j.dst && (j.bytes_per_pixel == 2 || j.bytes_per_pixel == 4);
  if (!pixels) {
    pix_scale_mask(j);
    pix_scale_plane(j);
    return;
  }
  if (!j.smooth || !tables_fit(j)) {
    if (j.bytes_per_pixel == 4)
      pix_scale_nearest32(j);
    else
      pix_scale_nearest16(j);
    return;
  }
  using P16 = const uint16_t*;
  if (j.bytes_per_pixel == 4) {
#if defined(__SSE2__)
    bilinear32(j);
#else
    using P32 = const uint32_t*;
    bilinear<uint32_t>(j, [&](P32 r0, P32 r1, int fy, uint32_t* d) { bilinear_row(j, Io32{j.format}, r0, r1, fy, d); });
#endif
  } else if (j.format == PIXFMT_RGB565) {
    bilinear<uint16_t>(j, [&](P16 r0, P16 r1, int fy, uint16_t* d) { bilinear_row(j, Io16Native{j.format}, r0, r1, fy, d); });
  } else {
    bilinear<uint16_t>(j, [&](P16 r0, P16 r1, int fy, uint16_t* d) { bilinear_row(j, Io16{j.format}, r0, r1, fy, d); });
  }
}
