// create_anim: the frames of every kind of source, then the anim or sprite
// record that takes them.
#include "media/anim/anim_create.h"

#include <cstring>
#include <vector>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/runtime/runtime_tags.h"
#include "layers/brush_store.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_objects.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/picture.h"

namespace {

// Text must not be NULL. The copy includes the terminator and is freed with mem_free; NULL means
// that memory ran out.
char* text_copy(const char* text)
{
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(mem_alloc(n + 1, 0));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// The frames to make: their size and number, and for a grid how many lie in
// a row from the first one at (x, y).
struct Layout {
  int width = 0, height = 0, count = 0;
  int per_row = 1, x = 0, y = 0;
};

// The frame grid of a picture or brush of src_w x src_h, checked to lie
// inside it (in 64 bits: a grid wider than the int range must not wrap
// into one that seems to fit).
ErrorCode picture_layout(const AnimCreateRequest& r, int src_w, int src_h, Layout* l)
{
  // Below this mode the script gave no grid, so the whole source becomes a single frame.
  if (r.arg_mode < ANIM_WHOLE_SOURCE_LIMIT) {
    *l = Layout{src_w, src_h, 1, 1, 0, 0};
    return ERR_NONE;
  }
  if (r.frame_count < 1) return ERR_WRONGUSAGE;
  // Without a row length all frames lie in one row.
  const int per_row = r.frames_per_row > 0 ? r.frames_per_row : r.frame_count;
  if (r.arg_mode < ANIM_GRID || r.frame_width < 1 || r.frame_height < 1) return ERR_WRONGUSAGE;
  // Rounded up so that a partly filled last row counts: 10 frames, 4 in a row, give 13 / 4 = 3
  // rows.
  const int64_t rows = (int64_t{r.frame_count} + per_row - 1) / per_row;
  if (r.x < 0 || r.y < 0) return ERR_NEGCOORDS;
  // Full rows have to fit, even if there are fewer frames than columns. Four frames of width 32
  // from x = 8 need a source at least 136 wide.
  if (int64_t{src_w} < int64_t{r.x} + int64_t{r.frame_width} * per_row ||
      int64_t{src_h} < int64_t{r.y} + int64_t{r.frame_height} * rows)
    return ERR_BRUSHSIZE;
  *l = Layout{r.frame_width, r.frame_height, r.frame_count, per_row, r.x, r.y};
  return ERR_NONE;
}

// Frame 5 of a grid with 4 in a row is in column 1 and row 1, so with 32 x 32 frames from (0, 0)
// it starts at (32, 32). picture_layout has checked that these positions lie inside the source.
int frame_x(const Layout& l, int i) { return l.x + (i % l.per_row) * l.width; }
int frame_y(const Layout& l, int i) { return l.y + (i / l.per_row) * l.height; }

// The source planes of a BRUSH source.
struct PictureSource {
  // Either pixels or bitmap is set, and create_anim chooses the cutting function by it. All
  // pointers are borrowed from the request or the brush.
  const uint32_t* pixels = nullptr;  // a loaded picture
  // Counted in pixels, not bytes, since it is added to a uint32_t pointer.
  int stride = 0;
  const BitmapHandle* bitmap = nullptr;  // a brush
  const BitmapHandle* mask = nullptr;
  const BitmapHandle* alpha = nullptr;
  int width = 0, height = 0;
};

// Picture pixels become raw frames (rows of the picture a stride apart),
// each with its part of the picture's alpha plane; a whole picture's plane
// is taken as it is.
ErrorCode cut_pixels(const PictureSource& p, const Layout& l, AnimCreateRequest* r, AnimFrameArrays* f)
{
  const size_t w = static_cast<size_t>(l.width), h = static_cast<size_t>(l.height);
  for (int i = 0; i < l.count; i++) {
    const int fx = frame_x(l, i), fy = frame_y(l, i);
    auto* raw = static_cast<uint32_t*>(mem_alloc(w * h * 4, 0));
    if (!raw) return ERR_MEM;
    // Stored at once, so that create_anim can free it if a later step fails.
    f->raw_frames[i] = raw;
    // Source rows are a stride apart while the raw frame is packed, w pixels to a row, so the copy
    // goes row by row.
    for (size_t row = 0; row < h; row++)
      std::memcpy(raw + row * w, p.pixels + (size_t(fy) + row) * size_t(p.stride) + size_t(fx), w * 4);
    if (!p.alpha) continue;
    // Only a single frame covering the whole picture may take the plane over. Clearing r->alpha
    // keeps the frees below and in create_anim from freeing what the frame now owns.
    if (l.count == 1 && fx == 0 && fy == 0 && l.width == p.width && l.height == p.height) {
      f->alphas[i] = r->alpha;
      r->alpha = nullptr;
      continue;
    }
    if (!(f->alphas[i] = alpha_plane_new(l.width, l.height, 0, nullptr, 0))) return ERR_ALLOCALPHA;
    alpha_copy(p.alpha, fx, fy, f->alphas[i], 0, 0, l.width, l.height, ALPHA_COPY, 0);
  }
  // Cut into frames, the picture's plane is used up.
  plane_free(r->alpha);
  // Cleared so that create_anim does not free the plane again. The error returns above do not get
  // here, so after them the plane still belongs to the request.
  r->alpha = nullptr;
  return ERR_NONE;
}

ErrorCode cut_bitmaps(const PictureSource& p, const Layout& l, AnimFrameArrays* f)
{
  for (int i = 0; i < l.count; i++) {
    // Each frame gets planes of its own, so the brush may change or go afterwards. When one fails,
    // those already made stay in f for create_anim to free.
    ErrorCode code = bitmap_copy_convert(p.bitmap, p.mask, p.alpha, frame_x(l, i), frame_y(l, i), l.width, l.height, 0,
                                         nullptr, nullptr, &f->bitmaps[i], &f->masks[i], &f->alphas[i]);
    if (code) return code;
  }
  return ERR_NONE;
}

// Raw frames become bitmaps now unless the displays they wait for do not
// exist yet.
ErrorCode realize_raw(const Layout& l, uint32_t colour, AnimReader* reader, AnimFrameArrays* f)
{
  if (!f->raw_frames) return ERR_NONE;  // a disk anim, or a sprite of sprites
  for (int i = 0; i < l.count; i++) {
    // Frames copied from a brush, an anim or an object have their bitmap already and leave this
    // entry empty.
    if (!f->raw_frames[i]) continue;
    ErrorCode code = anim_frame_from_pixels(f->raw_frames[i], l.width, l.height, colour, &f->bitmaps[i], &f->masks[i]);
    if (code) return code;
    // Freed after the conversion has read the pixels. The entry is then cleared, or the clean-up
    // after a later failure would free them twice. Reader is NULL for pixels that cut_pixels
    // allocated.
    anim_reader_free_frame(reader, f->raw_frames[i]);
    f->raw_frames[i] = nullptr;
  }
  return ERR_NONE;
}

ErrorCode frames_from_reader(const AnimCreateRequest& r, const Layout& l, bool keep_raw, AnimFrameArrays* f)
{
  for (int i = 0; i < l.count; i++) {
    DecodedFrame d;
    // With keep_raw the pixels stay undecided until displays exist; create_anim sets it while
    // preloading.
    ErrorCode code = anim_decode_frame(r.reader, i, l.width, l.height, r.load_alpha, r.load_transparency,
                                       r.transparent_color, r.file, keep_raw, &d);
    if (code) return code;
    f->bitmaps[i] = d.bitmap;
    f->masks[i] = d.mask;
    f->alphas[i] = d.alpha;
    f->raw_frames[i] = d.raw;
  }
  return ERR_NONE;
}

ErrorCode frames_from_anim(AnimRecord* source, AnimFrameArrays* f)
{
  for (int i = 0; i < source->frame_count; i++) {
    // An anim played from disk has no frame arrays, so frames are asked for one by one and not
    // read from source->bitmaps.
    ErrorCode code = get_anim_frame(source, i, 1, 0, &f->bitmaps[i], &f->masks[i], &f->alphas[i]);
    if (code) return code;
  }
  return ERR_NONE;
}

ErrorCode frames_from_source(const AnimFrameSource& o, AnimFrameArrays* f)
{
  for (int i = 0; i < o.frame_count; i++) {
    // A source may come without mask or alpha arrays at all, so the arrays are tested before they
    // are indexed.
    ErrorCode code = bitmap_copy_convert(o.bitmaps[i], o.masks ? o.masks[i] : nullptr, o.alphas ? o.alphas[i] : nullptr,
                                         0, 0, o.width, o.height, 0, nullptr, nullptr, &f->bitmaps[i], &f->masks[i],
                                         &f->alphas[i]);
    if (code) return code;
  }
  return ERR_NONE;
}

// A sprite composed of the sprites named by the script arguments from 3 on:
// they must be plain sprites of one frame size, and their frames together
// are the new sprite's.
ErrorCode composed_layout(VmState* s, const AnimCreateRequest& r, std::vector<ObjectRef>* sources, Layout* l)
{
  const AnimObjectSeam& seam = anim_object_seam();
  if (!seam.sprite_frames) return ERR_UNIMPLCMD;
  // For this source kind arg_mode is the number of script arguments, the first two not being
  // sources: 5 arguments give 3 sources, at places 3, 4 and 5.
  const int n = r.arg_mode - 2;
  if (n < 1) return ERR_WRONGUSAGE;
  // Summed in 64 bits, so that many long sources cannot wrap before the limit is tested below.
  int64_t count = 0;
  for (int i = 0; i < n; i++) {
    ObjectRef ref;
    arg_check_object_ref(&ref, s, 3 + i);
    AnimFrameSource o;
    if (ErrorCode code = seam.sprite_frames(s, ref, &o)) return code;
    // A link cannot be a source: freeing, locking and finding sources all look just one level
    // deep.
    if (o.composed) return ERR_SPRITELINK;
    // The first source sets the frame size, and each further one has to match it.
    if (i > 0 && (o.width != l->width || o.height != l->height)) return ERR_WRONGSPRITESIZE;
    l->width = o.width;
    l->height = o.height;
    count += o.frame_count;
    sources->push_back(ref);
  }
  if (count > INT32_MAX) return ERR_WRONGUSAGE;
  l->count = static_cast<int>(count);
  return ERR_NONE;
}

ErrorCode add_anim(const AnimCreateRequest& r, const Layout& l, bool preloading, AnimFrameArrays* f, AnimRecord** out)
{
  // A disk anim keeps its reader and decodes from the file, so it has no frames in memory.
  const bool disk = r.from_disk && r.reader;
  const size_t n = static_cast<size_t>(l.count);
  // Delays, path and adapter are all allocated before the record is made, so a failure never
  // leaves a half-filled anim in the list.
  auto* delays = static_cast<int32_t*>(mem_alloc(n * sizeof(int32_t), 0));
  if (!delays) return ERR_MEM;
  // This marker stays for disk anims and for frames that came without a reader; a loaded file's
  // own delays replace it below.
  for (size_t i = 0; i < n; i++) delays[i] = ANIM_DELAY_FROM_READER;
  char* path = disk ? text_copy(r.file ? r.file : "") : nullptr;
  char* adapter = disk && r.adapter && *r.adapter ? text_copy(r.adapter) : nullptr;
  AnimRecord* a = nullptr;
  // A text that is needed but came back NULL means memory ran out; a NULL adapter is normal when
  // none was named.
  ErrorCode code = (disk && !path) || (disk && r.adapter && *r.adapter && !adapter) ? ERR_MEM : ERR_NONE;
  if (!code)
    code = anim_add_record(r.target, l.width, l.height, f->raw_frames, f->bitmaps, f->masks, f->alphas, l.count,
                           r.transparent_color, r.load_alpha, disk, r.deinterlace, &a);
  // The frame arrays are not freed here: f is still filled, and create_anim frees them when it
  // sees the error.
  if (code) {
    mem_free(delays);
    mem_free(path);
    mem_free(adapter);
    return code;
  }
  *f = AnimFrameArrays{};
  a->delays = delays;
  a->loader = r.loader;
  if (disk) {
    a->path = path;
    a->adapter = adapter;
    a->reader = r.reader;
    a->load_transparency = r.load_transparency ? 1 : 0;
  } else if (r.reader) {
    // Has to be read before the reader is closed just below.
    for (int i = 0; i < l.count; i++) delays[i] = anim_reader_frame_delay(r.reader, i);
    // The raw frames are the reader's until anims_realize makes them bitmaps.
    if (preloading)
      a->reader = r.reader;
    else
      anim_reader_close(r.reader);
  }
  *out = a;
  return ERR_NONE;
}

}  // namespace

// Works in three stages: find the source and its layout, fill the frame arrays, then hand them to
// a new anim or sprite. On success the request's reader and alpha plane are used up and cleared.
// On failure the frames made so far are freed, and the reader stays with the caller to close.
ErrorCode create_anim(VmState* s, AnimCreateRequest* request, AnimRecord** out)
{
  AnimCreateRequest& r = *request;
  // Stays NULL on every failure, and also when a sprite is made, as there is no AnimRecord then.
  if (out) *out = nullptr;
  const bool preloading = runtime_preloading() != 0;
  const bool sprite = r.target_kind == OBJ_SPRITE;
  const AnimObjectSeam& seam = anim_object_seam();
  if (sprite && !seam.sprite_add_record) return ERR_UNIMPLCMD;

  Layout l;
  PictureSource picture;
  AnimRecord* source_anim = nullptr;
  AnimFrameSource object;
  std::vector<ObjectRef> composed;
  ErrorCode code = ERR_NONE;
  switch (r.source_kind) {
    case OBJ_BRUSH:
      if (r.source) {
        BrushRecord* b = nullptr;
        // Up to the allocation of the arrays nothing is owned here, so these errors can simply
        // return.
        if ((code = brush_find(s, *r.source, &b, 0)) != ERR_NONE) return code;
        picture.bitmap = b->bitmap, picture.mask = b->mask, picture.alpha = b->alpha;
        picture.width = b->width, picture.height = b->height;
      } else {
        if (!r.picture) return ERR_WRONGUSAGE;
        picture.pixels = picture_pixels(r.picture);
        picture.stride = r.source_stride;
        picture.alpha = r.alpha;
        picture.width = r.source_width, picture.height = r.source_height;
        if (!picture.pixels) return ERR_WRONGUSAGE;
      }
      code = picture_layout(r, picture.width, picture.height, &l);
      break;
    case OBJ_ANIM:
      if (r.reader) {
        // With an open reader the caller has already put the file's frame size and count into the
        // request.
        l = Layout{r.frame_width, r.frame_height, r.frame_count, 1, 0, 0};
      } else {
        if (!r.source) return ERR_WRONGUSAGE;
        if ((code = find_anim(s, *r.source, &source_anim, 0)) != ERR_NONE) return code;
        if (r.arg_mode > 3) return ERR_TOOMANYARGS;
        l = Layout{source_anim->width, source_anim->height, source_anim->frame_count, 1, 0, 0};
      }
      break;
    case OBJ_TEXTOBJECT:
      if (r.arg_mode > 3) return ERR_TOOMANYARGS;
      if (!seam.text_object_frames || !r.source) return ERR_UNIMPLCMD;
      if ((code = seam.text_object_frames(s, *r.source, &object)) != ERR_NONE) return code;
      l = Layout{object.width, object.height, 1, 1, 0, 0};
      // Must match the layout's count of 1: frames_from_source loops over this number and would
      // otherwise write past the arrays.
      object.frame_count = 1;
      break;
    case OBJ_SPRITE: code = composed_layout(s, r, &composed, &l); break;
    default: return ERR_WRONGUSAGE;
  }
  if (code) return code;
  // Catches what the branches do not test, such as a reader reporting no frames.
  if (l.count < 1 || l.width < 1 || l.height < 1) return ERR_WRONGUSAGE;

  AnimFrameArrays f;
  // A sprite never plays from disk; its frames are decoded even if from_disk is set.
  const bool disk = !sprite && r.from_disk && r.reader;
  // A composed sprite and a disk anim have no frames of their own, so f stays empty for them.
  if (composed.empty() && !disk && !anim_frame_arrays_new(l.count, &f)) return ERR_MEM;
  if (r.reader && !disk)
    code = frames_from_reader(r, l, preloading, &f);
  else if (source_anim)
    code = frames_from_anim(source_anim, &f);
  else if (object.bitmaps)
    code = frames_from_source(object, &f);
  else if (picture.pixels)
    code = cut_pixels(picture, l, request, &f);
  else if (picture.bitmap)
    code = cut_bitmaps(picture, l, &f);
  // The owner of raw frames from a file, needed to free them properly; NULL when they were cut
  // from a picture.
  AnimReader* raw_owner = r.reader && !disk ? r.reader : nullptr;
  // While preloading, raw frames stay as they are until sprites_realize or anims_realize converts
  // them.
  if (!code && !preloading) code = realize_raw(l, r.transparent_color, raw_owner, &f);
  if (!code) {
    if (sprite) {
      // The sprite needs the reader only as long as its raw frames wait; otherwise it is closed
      // once the record exists.
      AnimReader* kept = preloading ? r.reader : nullptr;
      code = seam.sprite_add_record(s, r.target, l.width, l.height, kept, f.raw_frames, f.bitmaps, f.masks, f.alphas,
                                    l.count, r.transparent_color, composed.empty() ? nullptr : composed.data(),
                                    static_cast<int>(composed.size()));
      if (!code) {
        // The record owns the arrays now, so f is emptied to drop this function's hold on them.
        f = AnimFrameArrays{};
        if (!kept) anim_reader_close(r.reader);
      }
    } else {
      AnimRecord* a = nullptr;
      code = add_anim(r, l, preloading, &f, &a);
      if (!code && out) *out = a;
    }
  }
  if (code) {
    anim_frame_arrays_free(&f, l.count, raw_owner);
    return code;
  }
  // By now the reader is either kept by the new record or closed, so the caller must not close it
  // again.
  r.reader = nullptr;
  // Frees a plane that no frame took; after cut_pixels the pointer is already NULL.
  plane_free(r.alpha);
  r.alpha = nullptr;
  return ERR_NONE;
}
