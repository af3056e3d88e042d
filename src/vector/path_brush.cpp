/*
 * Turns a script table of paths into a vector brush and composes its pixels again whenever a new
 * matrix is asked for. path_to_brush reads the table into a linked list of PathItem copies,
 * renders it once untransformed for the brush's first bitmap and alpha, and wraps the list in a
 * picture. That picture later calls render_callback, which runs the same path_items_render with
 * the wanted matrix. The list therefore has to outlive the call, and its release goes with the
 * picture through free_image once the picture exists.
 */
#include "vector/path_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/events/draw_attrs.h"
#include "core/vm/vm.h"
#include "layers/brush_record.h"
#include "layers/brush_store.h"
#include "layers/object_effects.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/picture.h"
#include "pixel/formats/image_memory.h"
#include "vector/vector_engine.h"
#include "vector/vector_path.h"
#include "vector/vector_render.h"

namespace {

// The machine brushes are rendered for: a picture's render callback has
// no machine argument, and the player runs one machine.
VmState* g_vm = nullptr;

void free_items(PathItem* item)
{
  while (item) {
    PathItem* next = item->next;
    mem_free(item->data);
    path_item_style_free(item->style);
    bitmap_free(item->bitmap);
    plane_free(item->alpha);
    mem_free(item);
    item = next;
  }
}

void free_image(void* image) { free_items(static_cast<PathItem*>(image)); }

ErrorCode render_callback(void* image, const double matrix[4], double, double, int, int, BitmapHandle** bitmap,
                          BitmapHandle** mask, BitmapHandle** alpha)
{
  // The picture's image is the brush's item list.
  *mask = nullptr;
  int w = 0, h = 0;
  return path_items_render(g_vm, static_cast<PathItem*>(image), matrix, bitmap, alpha, &w, &h);
}

// One element of the items table (on the top): a copy of its path.
ErrorCode read_item(VmState* s, PathItem** out)
{
  if (vm_type(s, -1) != VM_TTABLE) return ERR_TABEXPECTED3;
  ObjectRef ref{};
  int present = 0;
  opt_get_object_ref(s, -2, "id", &ref, &present);
  if (!present) {
    set_error_arg_string("id");
    return ERR_MISSINGFIELD;
  }
  VectorPath* path;
  if (ErrorCode code = vec_path_find(ref, &path)) return code;
  const VectorEngine* engine = vec_current_engine();
  // Fonts in the stream are bound to the engine last noted in font_engine. They are rebound to the
  // current engine before the copy is taken, so the item can later name one engine for both
  // drawing and fonts.
  if (path->buffer) {
    const VectorEngine* from = path->font_engine ? path->font_engine : engine;
    if (ErrorCode code = vec_path_bind_fonts(path->buffer, path->used, from, engine)) return code;
    path->font_engine = engine;
  }
  // The item is handed out as soon as it exists, so on a later failure the caller still gets the
  // half-filled item to free.
  auto* item = static_cast<PathItem*>(mem_alloc(sizeof(PathItem), 1));
  if (!item) return ERR_MEM;
  *out = item;
  int value = 0;
  // Position and colour are optional; a missing field leaves the item's own value as allocated.
  if (opt_get_int(s, -2, "x", &value, nullptr)) item->x = value;
  if (opt_get_int(s, -2, "y", &value, nullptr)) item->y = value;
  uint32_t colour = 0;
  if (opt_get_color(s, -2, "color", &colour, nullptr)) item->colour = colour;
  item->engine = const_cast<VectorEngine*>(engine);
  item->style = vec_style_dup(path->style);
  if (!item->style) return ERR_MEM;
  if (path->buffer) {
    // Four bytes beyond used are copied too, matching the capacity of length + 4 that
    // path_items_render gives the job.
    if (!(item->data = static_cast<uint8_t*>(mem_alloc(size_t(path->used) + 4, 0)))) return ERR_MEM;
    std::memcpy(item->data, path->buffer, size_t(path->used) + 4);
    item->length = path->used;
  }
  return ERR_NONE;
}

// Frees an item's rendered picture on every way out of path_items_render, early error returns
// included.
struct ItemPicture {
  PathPicture pic;
  ~ItemPicture()
  {
    bitmap_free(pic.bitmap);
    plane_free(pic.alpha);
  }
};

}  // namespace

void path_item_style_free(void* style) { vec_style_free(static_cast<PathStyle*>(style)); }

// Works in two passes, since the canvas size is known only when all items are rendered: the first
// renders each item and gathers the box, the second blends the pictures in list order, later items
// on top. The output handles stay null on failure.
ErrorCode path_items_render(VmState* vm, PathItem* items, const double matrix[4], BitmapHandle** bitmap,
                            BitmapHandle** alpha, int* width, int* height)
{
  *bitmap = *alpha = nullptr;
  std::vector<ItemPicture> pictures;
  // All entries are made while still empty. Growing the vector copies entries and destroys the old
  // ones, whose destructor would free handles the copies still hold.
  for (const PathItem* i = items; i; i = i->next) pictures.emplace_back();
  TransformRecord t{};
  ObjectAttributes a{};
  copy_default_transform(&t);
  copy_default_attrs(&a);
  std::copy(matrix, matrix + 4, t.matrix);
  const bool identity = matrix[0] == 1 && matrix[1] == 0 && matrix[2] == 0 && matrix[3] == 1;
  // Untransformed, the canvas starts at 0, 0 and reaches the farthest item;
  // transformed, it is the box of the turned items moved to the origin.
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  size_t n = 0;
  for (PathItem* i = items; i; i = i->next, n++) {
    const auto* style = static_cast<const PathStyle*>(i->style);
    PathRenderJob job{};
    job.stream = i->data;
    job.used = i->length;
    job.capacity = i->length + 4;
    job.style = *style;
    job.fill = style->fill;  // the style in force when the path was started
    job.colour = i->colour;
    job.engine = job.font_engine = static_cast<const VectorEngine*>(i->engine);
    PathPicture& p = pictures[n].pic;
    if (ErrorCode code = vec_path_render(vm, &job, 0, 0, &t, &a, VRENDER_PICTURE, &p, 0)) return code;
    // Only the first render that finds no width sets the item's size; later renders at other
    // matrices leave it.
    if (!i->width) i->width = p.width, i->height = p.height;
    // The item's position goes through the matrix as well, then is rounded to the nearest pixel.
    // With {0, 1, -1, 0}, an item at (10, 0) moves to (0, 10).
    const double ix = i->x * matrix[0] + i->y * matrix[2], iy = i->x * matrix[1] + i->y * matrix[3];
    p.x += int32_t(std::floor(ix + 0.5)), p.y += int32_t(std::floor(iy + 0.5));
    if (identity) {
      left = top = 0;
    } else {
      if (n == 0 || p.x < left) left = p.x;
      if (n == 0 || p.y < top) top = p.y;
    }
    // The first item replaces the starting 0, so items lying wholly left of or above the origin
    // give a width or height below 1 and end in ERR_EMPTYPATH.
    right = std::max<int64_t>(n == 0 ? INT64_MIN : right, int64_t{p.x} + p.width);
    bottom = std::max<int64_t>(n == 0 ? INT64_MIN : bottom, int64_t{p.y} + p.height);
  }
  const int64_t w = right - left, h = bottom - top;
  if (n == 0 || w < 1 || h < 1) return ERR_EMPTYPATH;
  // Checked in 64 bits before the sizes are narrowed to int below.
  if (w > INT32_MAX || h > INT32_MAX || !image_argb_fits(w, h)) return ERR_BITMAP;
  OwnedPlanes out;
  BitmapHandle* b = bitmap_new(int(w), int(h), 0, nullptr);
  if (!b) return ERR_BITMAP;
  out.take(b, nullptr, nullptr, int(w), int(h));
  if (!(out.alpha = alpha_plane_new(int(w), int(h), 1, nullptr, 0))) return ERR_ALLOCALPHA;
  for (const ItemPicture& ip : pictures) {
    // Clipped to the canvas.
    const PathPicture& p = ip.pic;
    const int64_t dx = p.x - left, dy = p.y - top;
    // sx and sy skip the part of the picture before the canvas's edge. Untransformed, a lone item
    // at x = -5 and 20 wide gives a canvas 15 wide: dx is -5, sx is 5, and cw is min(20 - 5, 15 -
    // 0) = 15, drawn at tx = 0.
    const int64_t sx = std::max<int64_t>(0, -dx), sy = std::max<int64_t>(0, -dy);
    const int64_t cw = std::min<int64_t>(p.width - sx, w - std::max<int64_t>(dx, 0));
    const int64_t ch = std::min<int64_t>(p.height - sy, h - std::max<int64_t>(dy, 0));
    if (cw <= 0 || ch <= 0) continue;
    const int tx = int(std::max<int64_t>(dx, 0)), ty = int(std::max<int64_t>(dy, 0));
    // The colour blends over what the canvas holds (reading its alpha), then
    // the canvas's alpha takes the item's over it: the colour first.
    bitmap_alpha_blit_sw(p.bitmap, int(sx), int(sy), out.bitmap, tx, ty, int(cw), int(ch), p.alpha, out.alpha, 2);
    alpha_copy_clipped(p.alpha, int(sx), int(sy), out.alpha, tx, ty, int(cw), int(ch), p.width, p.height, int(w),
                       int(h), ALPHA_OVER, 0);
  }
  *bitmap = out.bitmap, *alpha = out.alpha;
  *width = int(w), *height = int(h);
  // The caller owns both handles from here, so out must let go of them.
  out.bitmap = out.alpha = nullptr;
  return ERR_NONE;
}

// Returns an error code on failure, else the number of values pushed: 1 for an automatic id, 0 for
// a given one. A missing or nil brush argument asks for an automatic id.
int path_to_brush(VmState* s, int brush_index, int items_index)
{
  ObjectRef ref = automatic_ref();
  const bool automatic = vm_get_top(s) < brush_index || vm_type(s, brush_index) == VM_TNIL;
  if (!automatic) ref = ObjectRef{arg_check_int(s, brush_index), nullptr};
  arg_check_table(s, items_index);
  PathItem* items = nullptr;
  PathItem** tail = &items;
  ErrorCode code = ERR_NONE;
  // Items are read from index 0 up to the first nil, so entries after a gap are not seen.
  for (int i = 0;; i++) {
    vm_raw_get_index(s, items_index, i);
    if (vm_type(s, -1) == VM_TNIL) {
      vm_set_top(s, -2);
      break;
    }
    PathItem* item = nullptr;
    code = read_item(s, &item);
    vm_set_top(s, -2);
    // Linked before the code is looked at, so that free_items below also reaches an item whose
    // reading failed halfway.
    if (item) *tail = item, tail = &item->next;
    if (code) break;
  }
  if (!code && !items) code = ERR_EMPTYTABLE;
  static const double identity[4] = {1, 0, 0, 1};
  BitmapHandle *bitmap = nullptr, *alpha = nullptr;
  int w = 0, h = 0;
  if (!code) code = path_items_render(s, items, identity, &bitmap, &alpha, &w, &h);
  PictureHandle* picture = nullptr;
  // Until this succeeds the list belongs to this function and is freed with free_items; afterwards
  // it goes with the picture and must not be freed separately.
  if (!code && !(picture = picture_new_from_callbacks(items, nullptr, free_image, nullptr, render_callback, 0)))
    code = ERR_MEM;
  if (code) {
    bitmap_free(bitmap);
    plane_free(alpha);
    free_items(items);
    return code;
  }
  picture_set_size(picture, w, h);
  // An existing brush of this id is dropped only now, so a bad table or a failed render leaves it
  // in place.
  if (!automatic) brush_free(s, ref, 0);
  BrushRecord* b = nullptr;
  if ((code = brush_add_record(&ref, IMAGETYPE_VECTOR, w, h, w, 0, picture, bitmap, -1, nullptr, alpha, nullptr,
                               &b))) {
    picture_unref(picture);  // and the items with it
    bitmap_free(bitmap);
    plane_free(alpha);
    return code;
  }
  g_vm = s;
  // The record points at the same list the picture holds, not at a copy.
  b->path_items = items;
  if (!automatic) return 0;
  vm_push_light_userdata(s, ref.handle);
  return 1;
}
