// Single pixels and regions of a brush: reading and writing one pixel,
// flood fill, colour replacement, and the brush as a table of ARGB numbers.
#include <vector>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/coordinates.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/kernels/pixel_flood_fill.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/kernels/pixel_format_kernels.h"
#include "pixel/kernels/pixel_rows.h"

namespace {

// The colour bits a 32-bit format compares: its three colour bytes.
uint32_t colour_compare_mask(int format)
{
  // ARGB and ABGR hold the non-colour byte at the top, the other 32-bit formats at the bottom.
  // Masking it out makes 0xFF102030 and 0x00102030 count as the same colour in ARGB.
  return format == PIXFMT_ARGB32 || format == PIXFMT_ABGR32 ? 0x00FFFFFFu : 0xFFFFFF00u;
}

// The transparency byte of pixel (x, y) as BrushToRGBArray gives it: 255
// opaque, 0 invisible (inverted with invert).
struct PlaneReader {
  // The mask is asked first, then alpha. With neither set each pixel counts as opaque, so at gives
  // 255, or 0 when inverted.
  const BitmapLock* mask = nullptr;
  const BitmapLock* alpha = nullptr;
  uint32_t at(int x, int y, bool invert) const
  {
    uint32_t a = 255;
    if (mask)
      a = mask_bit(row_at(static_cast<const uint8_t*>(mask->pixels), mask->modulo, y), x) ? 255 : 0;
    else if (alpha)
      a = *pixel_at(static_cast<const uint8_t*>(alpha->pixels), alpha->modulo, x, y);
    return invert ? 255 - a : a;
  }
};

// A pixel value already in the lock's format, in 2, 3 (high byte first) or 4 bytes.
void store_pixel(const BitmapLock& l, int x, int y, uint32_t value)
{
  // The modulo counts pixels, not bytes, so x is added before multiplying by the pixel size. With
  // modulo 100, pixel (5, 2) at 3 bytes lies at offset 205 * 3 = 615.
  uint8_t* p = static_cast<uint8_t*>(l.pixels) + (static_cast<ptrdiff_t>(l.modulo) * y + x) * l.bytes_per_pixel;
  switch (l.bytes_per_pixel) {
    case 2: *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(value); break;
    case 3:
      p[0] = static_cast<uint8_t>(value >> 16);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value);
      break;
    case 4: *reinterpret_cast<uint32_t*>(p) = value; break;
    default: break;
  }
}

// The pixel arguments at index and index + 1: special positions resolved
// against the brush's size for a single pixel.
void arg_pixel(VmState* s, int index, const BrushRecord* b, int* x, int* y)
{
  *x = resolve_x_coordinate(arg_check_int(s, index), 1, b->width, 0);
  *y = resolve_y_coordinate(arg_check_int(s, index + 1), 1, b->height, 0);
}

}  // namespace

int cmd_read_brush_pixel(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, arg_ref(s, 1), &b, 0);
  if (code) return code;
  int x = 0, y = 0;
  arg_pixel(s, 2, b, &x, &y);
  // A position outside the brush is not an error: the script gets -1 for both results.
  if (x < 0 || y < 0 || x >= b->width || y >= b->height) {
    vm_push_number(s, -1);
    vm_push_number(s, -1);
    return 2;
  }
  vm_push_number(s, bitmap_read_pixel(b->bitmap, x, y, 0));
  // The second result depends on the brush: the mask bit's state, else the alpha value, else -1
  // for a brush without transparency planes.
  if (b->mask)
    vm_push_number(s, bitmap_read_pixel(b->mask, x, y, 1));
  else if (b->alpha)
    vm_push_number(s, alpha_read_pixel(b->alpha, x, y));
  else
    vm_push_number(s, -1);
  return 2;
}

int cmd_write_brush_pixel(VmState* s)
{
  arg_check_count(s, 4, 5, 0, 0);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find_modify(s, arg_ref(s, 1), &b);
  if (code) return code;
  int x = 0, y = 0;
  arg_pixel(s, 2, b, &x, &y);
  const uint32_t colour = number_to_u32(arg_check_number(s, 4));
  const int alpha = arg_opt_int(s, 5, -1);
  // All arguments have been read by now, so a wrong type is reported even for a position outside.
  // The write itself is then silently left out.
  if (x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
  bitmap_write_pixel(b->bitmap, x, y, colour & 0xFFFFFF, 0);
  if (alpha == -1) return 0;
  // In a mask 0 means invisible and any other value visible, so 128 sets the bit. An alpha plane
  // stores the low byte of the value.
  if (b->mask)
    bitmap_write_pixel(b->mask, x, y, alpha == 0 ? MASKINVISIBLE : MASKVISIBLE, 1);
  else if (b->alpha)
    alpha_fill_rect(b->alpha, x, y, 1, 1, static_cast<uint8_t>(alpha));
  return 0;
}

int cmd_flood_fill(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find_modify(s, arg_ref(s, 1), &b);
  if (code) return code;
  int x = 0, y = 0;
  arg_pixel(s, 2, b, &x, &y);
  const uint32_t border = number_to_u32(arg_opt_number(s, 4, 0));
  const uint32_t fill = number_to_u32(arg_opt_number(s, 5, 0));
  // Unlike reading and writing a pixel, filling must start inside the brush, and a start outside
  // is an error.
  if (x < 0 || y < 0) return ERR_NEGCOORDS;
  if (x >= b->width || y >= b->height) return ERR_COORDSRANGE;
  ScopedLock lock(b->bitmap, 0);
  if (!lock) return ERR_LOCKBMAP;
  const int format = lock->format;
  // The fill compares and stores raw pixels, so both colours are first converted to the format of
  // the locked bitmap.
  FloodFill f{lock->pixels, 0, 0, b->width, b->height, lock->modulo, argb_to_pixel(border, format, 0),
              argb_to_pixel(fill, format, 0)};
  if (lock->bytes_per_pixel == 2) return pix_flood_fill16(f, x, y);
  // Pixels of 4 bytes carry a byte that is not colour, which the mask leaves out of the
  // comparison. Pixels of 2 bytes are handled without a mask, and other sizes are refused.
  if (lock->bytes_per_pixel == 4) return pix_flood_fill32(f, x, y, colour_compare_mask(format));
  return ERR_PIXELFORMAT;
}

// Reads a table of old and new colours in turn, starting at index 0, and replaces them in one
// pass. The whole table is checked before the brush is looked up, so a bad list changes no pixel.
int cmd_replace_colors(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  if (brush_is_drawing_target(ref)) return ERR_MODIFYABR;
  arg_check_table(s, 2);
  std::vector<uint32_t> pairs;
  for (int i = 0;; i++) {
    vm_raw_get_index(s, 2, i);
    const bool end = vm_type(s, -1) == VM_TNIL;
    // The value 0xFFFFFFFF ends the list just as nil does. It cannot be used as a colour because
    // the same word terminates the list given to the pixel routines.
    const uint32_t colour = end ? 0xFFFFFFFFu : number_to_u32(arg_check_number(s, vm_get_top(s)));
    vm_set_top(s, -2);
    if (end || colour == 0xFFFFFFFFu) {
      // Three entries, for example, would leave the third colour without a replacement.
      if (pairs.size() % 2) return ERR_WRONGUSAGE;  // an old colour without its new one
      break;
    }
    pairs.push_back(colour);
  }
  if (pairs.empty()) return 0;
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find_modify(s, ref, &b);
  if (code) return code;
  ScopedLock lock(b->bitmap, 0);
  if (!lock) return ERR_LOCKBMAP;
  // The format is known once the bitmap is locked, so the conversion waits until here. The end
  // marker is added afterwards, since converting it could change its value.
  for (uint32_t& c : pairs) c = argb_to_pixel(c, lock->format, 0);
  pairs.push_back(0xFFFFFFFFu);
  if (lock->bytes_per_pixel == 2)
    pix_replace_colors16(b->width, b->height, pairs.data(), lock.pixels<uint16_t>(), lock->modulo);
  else if (lock->bytes_per_pixel == 4)
    pix_replace_colors32(b->width, b->height, pairs.data(), lock.pixels<uint32_t>(), lock->modulo,
                         colour_compare_mask(lock->format));
  else
    return ERR_PIXELFORMAT;
  return 0;
}

// Returns a table that starts at index 0 and runs row by row, so pixel (x, y) is at y * width + x.
// RGBArrayToBrush reads the same order.
int cmd_brush_to_rgb_array(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  BrushRecord* b = nullptr;
  ErrorCode code = brush_find(s, arg_ref(s, 1), &b, 0);
  if (code) return code;
  const bool invert = arg_opt_int(s, 2, 0) != 0;
  ScopedLock colour(b->bitmap, BMLOCK_READ_ONLY);
  if (!colour) return ERR_LOCKBMAP;
  ScopedLock mask(b->mask, BMLOCK_READ_ONLY), alpha(b->alpha, BMLOCK_READ_ONLY);
  // A plane the brush does not have needs no lock, so a lock counts as failed just where the plane
  // exists.
  if ((b->mask && !mask) || (b->alpha && !alpha)) return ERR_LOCKBMAP;
  PlaneReader planes;
  if (b->mask) planes.mask = &*mask;
  else if (b->alpha) planes.alpha = &*alpha;
  vm_create_table(s, 0, 0);
  int64_t index = 0;
  for (int y = 0; y < b->height; y++) {
    for (int x = 0; x < b->width; x++) {
      // The transparency goes into the top byte: an opaque pixel of colour 0x102030 gives
      // 0xFF102030, and 0x00102030 with invert.
      const uint32_t argb = planes.at(x, y, invert) << 24 | pixel_fetch_rgb(&*colour, x, y);
      vm_push_number(s, argb);
      vm_raw_set_index(s, -2, static_cast<int>(index++));
    }
  }
  return 1;
}

// Makes a brush from a table of ARGB numbers. The brush is created first and filled in place, so
// an entry that is missing or no number leads to the cleanup at the end, which removes the
// half-filled brush.
int cmd_rgb_array_to_brush(VmState* s)
{
  arg_check_count(s, 4, 6, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  arg_check_table(s, 2);
  const int width = arg_check_int(s, 3), height = arg_check_int(s, 4);
  const int transparency = arg_opt_int(s, 5, -1);
  const bool invert = arg_opt_int(s, 6, 0) != 0;
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  ErrorCode code = free_for_reuse(s, ref);
  if (code) return code;
  BrushCreateOptions o;
  // The plane is chosen by an object type. Any other value, the default -1 included, makes a brush
  // without planes, and the top byte of the numbers is then ignored.
  o.mask = transparency == OBJ_MASK;
  o.alpha = transparency == OBJ_ALPHACHANNEL;
  o.clear = 1;
  o.no_fill = 1;
  const ObjectRef requested = ref;
  BrushRecord* b = nullptr;
  if ((code = brush_create(s, &ref, width, height, o, &b)) != ERR_NONE) return code;
  {
    // The inner block releases the locks before the code below may free the record they belong to.
    ScopedLock colour(b->bitmap, 0), mask(b->mask, 0), alpha(b->alpha, 0);
    if (!colour || (b->mask && !mask) || (b->alpha && !alpha)) code = ERR_LOCKBMAP;
    // Counted in 64 bits: width x height may pass an int before the
    // bitmap's size is refused.
    const int64_t count = int64_t{width} * height;
    for (int64_t i = 0; !code && i < count; i++) {
      vm_raw_get_index(s, 2, static_cast<int>(i));
      // Too few entries are an error, while entries past width * height are not looked at.
      if (vm_type(s, -1) == VM_TNIL) {
        code = ERR_NOTENOUGHPIXELS;
      } else {
        int failed = 0;
        // A bad entry comes back through failed and does not leave the function, so the locks and
        // the new brush can still be released.
        const uint32_t argb = number_to_u32(arg_number_or_code(s, vm_get_top(s), &failed));
        if (failed) {
          code = static_cast<ErrorCode>(failed);
        } else {
          // The index runs along the rows: with width 100, entry 205 is x 5, y 2.
          const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
          // invert turns the byte around before it is stored. A mask then takes any non-zero value
          // as visible, and an alpha plane stores it whole.
          const uint32_t a = invert ? 255 - (argb >> 24) : argb >> 24;
          store_pixel(*colour, x, y, argb_to_pixel(argb, colour->format, 0));
          if (b->mask)
            mask_bit_put(row_at(mask.pixels<uint8_t>(), mask->modulo, y), x, a != 0);
          else if (b->alpha)
            *pixel_at(alpha.pixels<uint8_t>(), alpha->modulo, x, y) = static_cast<uint8_t>(a);
        }
      }
      vm_set_top(s, -2);
    }
  }
  if (code) {
    brush_free_record(s, b);
    return code;
  }
  return created(s, requested, ref);
}
