// GraphicsApiTable: pictures of the built-in readers, brushes and bitmaps
// lent to plug-ins, drawing into plug-ins' pixel buffers, pixel conversion,
// display hooks, the application icons and the display adapter's installer.
#include <algorithm>
#include <climits>
#include <vector>

#include "base/mem.h"
#include "display/app_icons.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/records.h"
#include "layers/brush_hardware.h"
#include "layers/brush_store.h"
#include "layers/raster_polygon.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/picture.h"
#include "pixel/formats/image_load.h"
#include "pixel/kernels/pixel_format.h"
#include "plugins/adapter_installers.h"
#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

// Turns the program's image, brush, bitmap and display functions into plain calls that a plug-in
// reaches through one constant table. Options come as tag lists that end at tag 0, and a null list
// means the defaults. Lock calls allocate a loan record that keeps the bitmap locks, and the
// plug-in gives that record back to the matching unlock call. Drawing into a plug-in's own memory
// first goes through raw_target, which checks the format and row length and builds the buffer
// description. Brush creation prepares its bitmaps and picture first and registers them last, so
// one cleanup path serves a failure in between.
int api_image_size(const char* file, int* width, int* height, int* alpha)
{
  int w = 0, h = 0, a = 0;
  int32_t pen = IMAGE_NO_KEY;
  // A nonzero result means failure. No place for an image is passed, so only the size and alpha
  // come back, and the caller's variables stay untouched on failure.
  if (!file || image_load_file(file, nullptr, nullptr, nullptr, -1, IMAGE_TRANSPARENCY_NONE, nullptr, nullptr, &pen,
                               &w, &h, &a, nullptr))
    return 0;
  if (width) *width = w;
  if (height) *height = h;
  if (alpha) *alpha = a != 0;
  return 1;
}

// Pixels leave as 0xAABBGGRR unless tag 1 asks for them as read; a picture
// without alpha is opaque.
void* api_load_image(const char* file, const PluginTagItem* tags, int* width, int* height, int* alpha)
{
  int as_read = 0;
  // The last tag 1 in the list decides here, whereas tag_value stops at the first match.
  for (const PluginTagItem* t = tags; t && t->tag; t++)
    if (t->tag == 1) as_read = t->value != 0;
  DecodedImage* image = nullptr;
  int w = 0, h = 0, a = 0;
  int32_t pen = IMAGE_NO_KEY;
  if (!file || image_load_file(file, nullptr, nullptr, nullptr, -1, IMAGE_TRANSPARENCY_NONE, &image, nullptr, &pen,
                               &w, &h, &a, nullptr))
    return nullptr;
  if (!as_read) {
    uint32_t* p = image_pixels(image);
    // The product is taken in 64 bits, since width times height can exceed an int. The rows are
    // walked as one run without gaps.
    for (int64_t i = 0, n = int64_t{w} * h; i < n; i++) {
      const uint32_t v = p[i];
      // Red and blue change places while green stays. With alpha, 0x80112233 becomes 0x80332211;
      // without it the top byte is forced and the result is 0xFF332211.
      p[i] = (a ? v & 0xFF000000u : 0xFF000000u) | (v & 0x00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
  }
  if (width) *width = w;
  if (height) *height = h;
  if (alpha) *alpha = a != 0;
  // The picture now belongs to the caller: api_image_pixels gives access to it and api_free_image
  // ends its life.
  return image;
}

// The handle must come from api_load_image, because the cast cannot check it. Null gives null.
uint32_t* api_image_pixels(void* image) { return image ? image_pixels(static_cast<DecodedImage*>(image)) : nullptr; }
void api_free_image(void* image) { image_free(static_cast<DecodedImage*>(image)); }
uint32_t api_argb_to_pixel(uint32_t argb, int format) { return argb_to_pixel(argb, format, 1); }
uint32_t api_pixel_to_argb(uint32_t pixel, int format) { return pixel_to_argb(pixel, format, 1); }

// A change to either struct that moves the flags or alters the size stops the build here, before
// plug-ins could read the list with a wrong layout.
static_assert(sizeof(PluginAppIcon) == sizeof(AppIcon) && offsetof(PluginAppIcon, flags) == offsetof(AppIcon, flags),
              "the icon list is handed out as it is kept");

// The first matching tag wins. A tag that is present with value 0 returns 0, not the fallback.
intptr_t tag_value(const PluginTagItem* tags, uint32_t tag, intptr_t fallback)
{
  for (const PluginTagItem* t = tags; t && t->tag; t++)
    if (t->tag == tag) return static_cast<intptr_t>(t->value);
  return fallback;
}

// Reads the entry's pointer member instead of its value. A missing tag and a tag holding null look
// the same to the caller.
void* tag_pointer(const PluginTagItem* tags, uint32_t tag)
{
  for (const PluginTagItem* t = tags; t && t->tag; t++)
    if (t->tag == tag) return t->pointer;
  return nullptr;
}

// Both lock calls share this rule: tag 1 with a nonzero value asks for read-only access, and
// without it no flag is set.
int lock_flags(const PluginTagItem* tags) { return tag_value(tags, 1, 0) ? BMLOCK_READ_ONLY : 0; }

// A brush lent to a plug-in: its colour bitmap and planes, each locked.
// A brush lent to a plug-in is locked: the script can neither free nor
// change it while the plug-in holds its pixels.
struct BrushLoan {
  // All three are passed to bitmap_unlock when the loan ends, even if the brush has no mask or
  // alpha. An untouched lock must therefore stay in a state that bitmap_unlock accepts.
  BitmapLock colour, mask, alpha;
  // May outlive the record it points to, so it is looked up with brush_listed before it is
  // followed.
  BrushRecord* brush;
};

// A plug-in may give a brush back only after shutdown freed every brush
// (in its _FreeLibrary): the record is then no longer listed.
bool brush_listed(const BrushRecord* record)
{
  // Only addresses are compared, so the record passed in is never read and may already be freed.
  for (const BrushRecord* b = brush_first(); b; b = brush_next(b))
    if (b == record) return true;
  return false;
}

// Ends a loan, whole or half made. The lock count is lowered only on a record still listed, but
// the bitmaps are unlocked and the loan freed in either case.
void unlock_brush_loan(BrushLoan* loan)
{
  if (loan->brush && brush_listed(loan->brush)) loan->brush->locked--;
  bitmap_unlock(&loan->colour);
  bitmap_unlock(&loan->mask);
  bitmap_unlock(&loan->alpha);
  mem_free(loan);
}

void* api_lock_brush(ObjectRef brush, const PluginTagItem* tags, PluginBrushLock* out)
{
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  int width = 0, height = 0;
  BrushRecord* record = nullptr;
  // The two lookups report differently: brush_get_bitmaps returns zero on failure, brush_find
  // returns nonzero.
  if (!out || !brush_get_bitmaps(brush, &bitmap, &mask, &alpha, &width, &height) ||
      brush_find(nullptr, brush, &record, 0))
    return nullptr;
  auto* loan = static_cast<BrushLoan*>(mem_alloc(sizeof(BrushLoan), 1));
  if (!loan) return nullptr;
  loan->brush = record;
  // Counted before the bitmaps are locked, because unlock_brush_loan lowers the count on the
  // failure path as well. A count of 0 goes to 1 and back to 0.
  record->locked++;
  const int flags = lock_flags(tags);
  // The mask and alpha are optional and are locked only if the brush has them. A failure of any
  // one gives up the whole loan.
  if (!bitmap_lock(bitmap, flags, &loan->colour) || (mask && !bitmap_lock(mask, flags, &loan->mask)) ||
      (alpha && !bitmap_lock(alpha, flags, &loan->alpha))) {
    unlock_brush_loan(loan);
    return nullptr;
  }
  *out = PluginBrushLock{};
  out->pixels = loan->colour.pixels;
  // The colour row length counts pixels, while the alpha and mask row lengths below count bytes.
  out->row_pixels = static_cast<uint32_t>(loan->colour.modulo);
  out->alpha = static_cast<uint8_t*>(loan->alpha.pixels);
  // A row length of 0 tells the plug-in that the brush has no such plane; the mask follows the
  // same rule.
  out->alpha_row_bytes = alpha ? static_cast<uint32_t>(loan->alpha.modulo) : 0;
  out->mask = static_cast<uint8_t*>(loan->mask.pixels);
  out->mask_row_bytes = mask ? static_cast<uint32_t>(loan->mask.modulo) : 0;
  out->format = static_cast<uint32_t>(loan->colour.format);
  out->bytes_per_pixel = static_cast<uint32_t>(loan->colour.bytes_per_pixel);
  out->width = static_cast<uint32_t>(width);
  out->height = static_cast<uint32_t>(height);
  return loan;
}

void api_unlock_brush(void* lock)
{
  if (lock) unlock_brush_loan(static_cast<BrushLoan*>(lock));
}

// The tag's pointer is where the result goes, and it must have room for 32 bits. Without the tag
// or with a null pointer nothing is written.
void put_int(const PluginTagItem* tags, uint32_t tag, int32_t value)
{
  if (auto* p = static_cast<int32_t*>(tag_pointer(tags, tag))) *p = value;
}

// Alpha from the mask or the alpha plane; opaque without either.
uint32_t* api_brush_argb(ObjectRef brush, const PluginTagItem* tags)
{
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  int width = 0, height = 0;
  if (!brush_get_bitmaps(brush, &bitmap, &mask, &alpha, &width, &height)) return nullptr;
  // The whole brush is read from its top left corner, and the result is ARGB whatever format the
  // bitmap has.
  uint32_t* pixels = bitmap_read_argb_masked(bitmap, 0, 0, width, height, mask, alpha, -1, 1, BMLOCK_READ_ONLY);
  if (!pixels) return nullptr;
  // Results are stored only after the read succeeded, so a null return leaves the plug-in's
  // variables as they were.
  put_int(tags, 1, width);
  put_int(tags, 2, height);
  put_int(tags, 3, mask || alpha ? 1 : 0);
  return pixels;
}

// One bitmap's lock in memory that lasts from api_lock_bitmap to api_unlock_bitmap.
struct BitmapLoan {
  BitmapLock lock;
};

// The unnamed second parameter is ignored. On success the returned record must go back to
// api_unlock_bitmap; on failure the output is not written.
void* api_lock_bitmap(void* bitmap, void*, PluginBitmapLock* out, const PluginTagItem* tags)
{
  if (!bitmap || !out) return nullptr;
  auto* loan = static_cast<BitmapLoan*>(mem_alloc(sizeof(BitmapLoan), 1));
  if (!loan) return nullptr;
  if (!bitmap_lock(bitmap, lock_flags(tags), &loan->lock)) {
    // Nothing was locked, so only the record itself has to go.
    mem_free(loan);
    return nullptr;
  }
  *out = PluginBitmapLock{loan->lock.pixels,
                          static_cast<uint32_t>(loan->lock.modulo),
                          static_cast<uint32_t>(loan->lock.format),
                          static_cast<uint32_t>(loan->lock.bytes_per_pixel),
                          static_cast<uint32_t>(loan->lock.width),
                          static_cast<uint32_t>(loan->lock.height),
                          0};
  return loan;
}

void api_unlock_bitmap(void* lock)
{
  if (!lock) return;
  auto* loan = static_cast<BitmapLoan*>(lock);
  // The lock lives inside the loan, so it has to be released before that memory is freed.
  bitmap_unlock(&loan->lock);
  mem_free(loan);
}

// Tags 1 to 4 give x, y, width and height. The defaults are the corner and the bitmap's full size,
// and they don't depend on each other: x 10 without tag 3 on a bitmap 100 wide still asks for 100
// columns.
uint32_t* api_read_argb(void* bitmap, void* mask, void* alpha, const PluginTagItem* tags)
{
  auto* b = static_cast<BitmapHandle*>(bitmap);
  if (!b) return nullptr;
  const auto x = static_cast<int>(tag_value(tags, 1, 0)), y = static_cast<int>(tag_value(tags, 2, 0));
  const auto w = static_cast<int>(tag_value(tags, 3, b->width)), h = static_cast<int>(tag_value(tags, 4, b->height));
  return bitmap_read_argb_masked(b, x, y, w, h, static_cast<BitmapHandle*>(mask), static_cast<BitmapHandle*>(alpha),
                                 -1, 1, BMLOCK_READ_ONLY);
}

// Attribute 0 is the width and 1 the height. Any other number, like a null bitmap, gives 0.
int api_bitmap_attr(void* bitmap, int attribute)
{
  if (!bitmap || (attribute != 0 && attribute != 1)) return 0;
  return static_cast<int>(bitmap_query(bitmap, attribute == 0 ? BMATTR_WIDTH : BMATTR_HEIGHT));
}

// A hook without a callback is refused with null before the display is looked at.
DisplayHook* api_display_hook_add(VmState* vm, ObjectRef display, DisplayHookCallback callback, void* user,
                                  const PluginTagItem* tags)
{
  return callback ? display_hook_add(vm, display, callback, user, tags, 0) : nullptr;
}

// A plug-in's pixel buffer: tag 2 its pixels per row (nothing is drawn
// without it), tag 1 its format (ARGB32 by default). The buffer's height is
// not known: drawing reaches as far down as the coordinates ask.
struct RawTarget {
  PixelBuffer buffer{};
  // Opacity from 0 to 255; 255 draws the colour at full strength.
  int level = 255;
};

// The caller passes how many rows its drawing reaches down. That number becomes the buffer's
// height, and zero or less means the drawing lies wholly above the buffer, which returns false.
bool raw_target(uint32_t* pixels, uint32_t colour, uint32_t flags, const PluginTagItem* tags, int64_t rows,
                RawTarget* out)
{
  const intptr_t modulo = tag_value(tags, 2, 0);
  const intptr_t format = tag_value(tags, 1, PIXFMT_ARGB32);
  // Formats 0 to 7 take two bytes per pixel and 10 to 13 take four. The rest get 0 and are refused
  // below.
  const int bytes = format >= 0 && format <= 7 ? 2 : format >= 10 && format <= 13 ? 4 : 0;
  if (!pixels || modulo <= 0 || modulo > INT_MAX || !bytes || rows <= 0) return false;
  // The row length serves as the width too, since no other width is given. Clipping against it
  // keeps drawing from running into the next row.
  out->buffer = PixelBuffer{pixels, static_cast<int>(modulo), static_cast<int>(modulo),
                            static_cast<int>(std::min<int64_t>(rows, INT_MAX)), bytes,
                            static_cast<int>(format)};
  // With flag 1 the colour's top byte is the opacity, so 0x80FF0000 draws at level 128. Without it
  // that byte is ignored.
  out->level = flags & 1 ? static_cast<int>(colour >> 24) : 255;
  return true;
}

int api_fill_rect(uint32_t* pixels, int x, int y, int width, int height, uint32_t colour, uint32_t flags,
                  const PluginTagItem* tags)
{
  RawTarget t;
  // The sum is made in 64 bits so that it cannot overflow. Y 10 with height 5 needs 15 rows; y -5
  // with height 3 gives -2 and the call returns 0.
  if (!raw_target(pixels, colour, flags, tags, int64_t{y} + height, &t)) return 0;
  // A rectangle with nothing left after clipping counts as done, so the plug-in sees 1 and not an
  // error.
  if (!clip_one(x, y, t.buffer.width, t.buffer.height, width, height)) return 1;
  // Opacity travels only in the level, so the colour's own alpha byte is set to full.
  pix_fill_rect(pixels, x, y, t.buffer.modulo, width, height, colour | 0xFF000000u, t.level, t.buffer.format,
                t.buffer.bytes_per_pixel);
  return 1;
}

// A rectangle of one pixel, with the same clipping and results. At y -1 the row count is 0, so the
// call returns 0.
int api_write_pixel(uint32_t* pixels, int x, int y, uint32_t colour, uint32_t flags, const PluginTagItem* tags)
{
  return api_fill_rect(pixels, x, y, 1, 1, colour, flags, tags);
}

int api_draw_line(uint32_t* pixels, int x1, int y1, int x2, int y2, uint32_t colour, uint32_t flags,
                  const PluginTagItem* tags)
{
  RawTarget t;
  // The lower end decides the height: from y 3 to y 8 the buffer has 9 rows.
  if (!raw_target(pixels, colour, flags, tags, int64_t{std::max(y1, y2)} + 1, &t)) return 0;
  pix_draw_line(t.buffer, x1, y1, x2, y2, colour & 0xFFFFFFu, t.level);
  return 1;
}

// The points move so that their smallest x and y are 0; the fill covers
// their bounding box from the buffer's corner.
int api_fill_polygon(uint32_t* pixels, const int32_t* points, int count, uint32_t colour, uint32_t flags,
                     const PluginTagItem* tags)
{
  // Fewer than three points enclose no area. The points are x and y pairs, so the array must hold
  // twice the count.
  if (!points || count < 3) return 0;
  std::vector<PixelPoint> moved(static_cast<size_t>(count));
  int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
  for (int i = 0; i < count; i++) {
    min_x = std::min(min_x, points[2 * i]), max_x = std::max(max_x, points[2 * i]);
    min_y = std::min(min_y, points[2 * i + 1]), max_y = std::max(max_y, points[2 * i + 1]);
  }
  // Both edges belong to the box, hence the 1: x from 5 to 9 is 5 wide. Points far apart would
  // overflow an int, so the size is worked out in 64 bits and checked before use.
  const int64_t width = int64_t{max_x} - min_x + 1, height = int64_t{max_y} - min_y + 1;
  RawTarget t;
  if (width > INT_MAX || height > INT_MAX || !raw_target(pixels, colour, flags, tags, height, &t))
    return 0;
  // Subtracting in int is possible only now, after the check that the box fits in an int.
  for (int i = 0; i < count; i++) moved[static_cast<size_t>(i)] = {points[2 * i] - min_x, points[2 * i + 1] - min_y};
  RasterRawTargets raw{t.buffer, nullptr, 0, nullptr, 0};
  RasterPolygon job;
  // A box wider than a row is cut to the row length; the points themselves keep their places.
  job.width = static_cast<int32_t>(std::min<int64_t>(width, t.buffer.width));
  job.height = static_cast<int32_t>(height);
  job.points = moved.data();
  job.count = count;
  job.colour = colour & 0xFFFFFFu;
  // The polygon job counts the other way round: level 255 becomes transparency 0, and level 128
  // becomes 127.
  job.transparency = 255 - t.level;
  job.filled = 1;
  job.raw = &raw;
  return raster_polygon(job) == ERR_NONE;
}

// A plug-in's own picture behind a scalable brush: the handle's callbacks
// reach the plug-in's through this record, which goes with the picture.
struct PluginPicture {
  void* image;
  PluginPicturePixelsFunc pixels;
  // May be null, in which case the plug-in's image is left alone when the picture goes.
  void (*free_image)(void* image);
  int (*transform)(void* image, const PluginImageTransform* transform, int width, int height);
};

uint32_t* plugin_picture_pixels(void* p, int* width, int* height, int* modulo, int* has_alpha)
{
  auto* picture = static_cast<PluginPicture*>(p);
  return picture->pixels(picture->image, width, height, modulo, has_alpha);
}

// Packs the six numbers into the plug-in's struct in their given order. The struct is local, so
// the plug-in must not keep its address after the call.
int plugin_picture_transform(void* p, const double t[6], int width, int height)
{
  auto* picture = static_cast<PluginPicture*>(p);
  const PluginImageTransform transform{t[0], t[1], t[2], t[3], t[4], t[5]};
  return picture->transform(picture->image, &transform, width, height);
}

// The plug-in's image goes first, because the record holds the only pointers used to reach it.
void plugin_picture_free(void* p)
{
  auto* picture = static_cast<PluginPicture*>(p);
  if (picture->free_image) picture->free_image(picture->image);
  mem_free(picture);
}

// The handle of flag 4's picture at the brush's size; NULL without memory.
// The plug-in's image is the handle's only once the brush holds it.
PictureHandle* plugin_picture_new(const PluginBrushPixels* from, int width, int height)
{
  auto* own = static_cast<PluginPicture*>(mem_alloc(sizeof(PluginPicture), 1));
  if (!own) return nullptr;
  *own = PluginPicture{from->image, from->pixels_of, from->free_image, from->transform};
  PictureHandle* picture = picture_new_from_callbacks(own, plugin_picture_pixels, plugin_picture_free,
                                                      plugin_picture_transform, nullptr, 0);
  if (!picture) {
    // Frees the record directly instead of through plugin_picture_free, which would also free an
    // image that still belongs to the plug-in.
    mem_free(own);
    return nullptr;
  }
  picture_set_size(picture, width, height);
  return picture;
}

// Drops a picture the brush never took, leaving the image to the plug-in.
void plugin_picture_abandon(PictureHandle* picture)
{
  if (!picture) return;
  // Has to happen before the reference is dropped, since plugin_picture_free calls this pointer
  // when it is set.
  static_cast<PluginPicture*>(picture->image)->free_image = nullptr;
  picture_unref(picture);
}

// Flag 4's first look: the pixels given, else the picture's own at exactly
// the brush's size.
const uint32_t* first_look(const PluginBrushPixels* from, int width, int height, int* row_pixels, int* has_alpha)
{
  *row_pixels = from->row_pixels;
  *has_alpha = (from->flags & 1) != 0;
  // Given pixels win, with the row length and alpha flag from the request. Otherwise the callback
  // may replace both values.
  if (from->pixels) return from->pixels;
  int w = 0, h = 0;
  const uint32_t* pixels = from->pixels_of(from->image, &w, &h, row_pixels, has_alpha);
  // A picture of another size, or rows shorter than the brush, counts as no picture, and
  // api_create_brush then answers ERR_WRONGUSAGE.
  return pixels && w == width && h == height && *row_pixels >= width ? pixels : nullptr;
}

// Builds a blank brush, one from pixels, or with flag 4 a scalable one that keeps the plug-in's
// picture. The plug-in's image passes to the brush only on success.
int api_create_brush(VmState* s, ObjectRef* ref, int width, int height, const PluginBrushPixels* from)
{
  if (!ref) return ERR_WRONGUSAGE;
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  const bool scalable = from && (from->flags & 4);
  // The two callbacks and the image are needed for later redraws, even if pixels for the first
  // look are given. Only free_image is optional.
  if (scalable && (!from->image || !from->pixels_of || !from->transform)) return ERR_WRONGUSAGE;
  if (from && from->pixels && from->row_pixels < width) return ERR_WRONGUSAGE;
  // A brush asked for by a fixed number replaces the one there. The checks above come first
  // because the old brush is gone from here on, even if a later step fails.
  if (!is_automatic_request(*ref))
    if (ErrorCode code = brush_free(s, *ref, 0)) return code;
  if (!from || (!from->pixels && !scalable)) return brush_create(s, ref, width, height, BrushCreateOptions{});
  int row_pixels = from->row_pixels, with_alpha = (from->flags & 1) != 0;
  const uint32_t* pixels = scalable ? first_look(from, width, height, &row_pixels, &with_alpha) : from->pixels;
  if (!pixels) return ERR_WRONGUSAGE;
  // Flag 2 makes one colour transparent. Only 24 bits are kept, so 0xFF112233 becomes 0x112233 and
  // no colour can equal the -1 that means none.
  const int key = from->flags & 2 ? static_cast<int>(from->value & 0xFFFFFFu) : -1;
  BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
  if (ErrorCode code = bitmap_from_pixels(pixels, key, width, height, row_pixels, 0, 1, nullptr, &bitmap,
                                          key != -1 ? &mask : nullptr, nullptr))
    return code;
  PictureHandle* picture = nullptr;
  ErrorCode code = ERR_NONE;
  // From here failures are stored in the code rather than returned, so that the block at the end
  // can release what was already made.
  if (with_alpha && !(alpha = alpha_from_argb(pixels, width, height, row_pixels)))
    code = ERR_ALLOCALPHA;
  else if (scalable && !(picture = plugin_picture_new(from, width, height)))
    code = ERR_MEM;
  // Comes last, because success hands the bitmap, planes and picture to the brush record, and
  // nothing may be freed here after that.
  if (!code)
    code = brush_add_record(ref, scalable ? IMAGETYPE_VECTOR : IMAGETYPE_RASTER, width, height, width, 0, picture,
                            bitmap, key, mask, alpha, nullptr, nullptr);
  if (code) {
    // The picture is abandoned, not just released, so the plug-in still owns its image after an
    // error.
    plugin_picture_abandon(picture);
    bitmap_free(bitmap);
    plane_free(mask);
    plane_free(alpha);
  }
  return code;
}

int api_free_brush(VmState* s, ObjectRef ref) { return brush_free(s, ref, 1); }

// Works in both directions: a window that is set is turned into its display, and a null window is
// filled from the display given.
int api_display_window_of(ObjectRef* display, void** window)
{
  if (!display || !window) return 0;
  if (*window) {
    DisplayRecord* d = display_from_handle(*window);
    // An unknown window leaves the display variable unchanged and returns 0.
    if (d) *display = d->header.ref;
    return d != nullptr;
  }
  DisplayRecord* d = nullptr;
  // A display that exists but has no window handle fails as well.
  if (display_find(*display, &d) || !d->ev.handle) return 0;
  *window = d->ev.handle;
  return 1;
}

int api_blit_pixels(void* destination, const void* source, const PluginPixelBlit* b)
{
  // A missing description gives 0 bytes, so the check below refuses it before any of its fields
  // are read.
  const int bytes = b ? pixel_format_bytes(b->format) : 0;
  if (!destination || !source || (bytes != 2 && bytes != 4) || b->width < 1 || b->height < 1) return 0;
  // If both planes are given, alpha wins and the mask is not looked at.
  if (b->alpha) {
    // The alpha plane is read at the same sx and sy as the source, so it must line up with the
    // whole source and not with the copied part.
    AlphaBlit blit{source, b->source_row_pixels, b->sx, b->sy, destination, b->destination_row_pixels, b->dx, b->dy,
                   b->alpha, b->alpha_row_bytes, b->sx, b->sy, nullptr, 0, 0, 0, b->width, b->height, b->format};
    pix_blit_alpha(blit, ALPHABLIT_BLEND, bytes);
  } else if (b->mask) {
    pix_copy_rect_masked(source, b->sx, b->sy, b->source_row_pixels, destination, b->dx, b->dy,
                         b->destination_row_pixels, b->width, b->height, b->mask, b->mask_row_bytes, bytes);
  } else {
    pix_copy_rect(source, b->sx, b->sy, b->source_row_pixels, destination, b->dx, b->dy, b->destination_row_pixels,
                  b->width, b->height, bytes);
  }
  return 1;
}

// Member names are what plug-ins see and can differ from the function behind them:
// api_find_hardware_brush holds brush_video_bitmap_lookup.
const GraphicsApiTable kTable = {
    .api_image_size = api_image_size,
    .api_load_image = api_load_image,
    .api_image_pixels = api_image_pixels,
    .api_free_image = api_free_image,
    .api_lock_brush = api_lock_brush,
    .api_unlock_brush = api_unlock_brush,
    .api_brush_argb = api_brush_argb,
    .mem_free = mem_free,
    .api_display_hook_add = api_slot(api_display_hook_add),
    .display_hook_remove = api_slot(display_hook_remove),
    .display_hook_refresh = api_slot(display_hook_refresh),
    .display_hook_resize = api_slot(display_hook_resize),
    .api_create_brush = api_create_brush,
    .set_display_adapter = api_slot(api_set_display_adapter),
    .app_icons_get = api_slot(app_icons_get),
    .icon_list_free = api_slot(icon_list_free),
    .api_lock_bitmap = api_lock_bitmap,
    .api_unlock_bitmap = api_unlock_bitmap,
    .display_query_by_handle = api_slot(display_query_by_handle),
    .display_refresh_by_handle = api_slot(display_refresh_by_handle),
    .api_display_window_of = api_display_window_of,
    .api_blit_pixels = api_blit_pixels,
    .api_fill_rect = api_fill_rect,
    .api_write_pixel = api_write_pixel,
    .api_draw_line = api_draw_line,
    .api_read_argb = api_read_argb,
    .api_bitmap_attr = api_bitmap_attr,
    .api_argb_to_pixel = api_argb_to_pixel,
    .api_pixel_to_argb = api_pixel_to_argb,
    .api_free_brush = api_free_brush,
    .api_find_hardware_brush = api_slot(brush_video_bitmap_lookup),
    .api_fill_polygon = api_fill_polygon,
};

}  // namespace

// Points to static constant data that the caller only reads and never frees.
const GraphicsApiTable* graphics_api_table() { return &kTable; }
