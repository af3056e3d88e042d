// Frame access, delays, and the commands' changes of frames and size.
#include "media/anim/anim_frames.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "layers/brush_store.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_pixels.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/bitmap_triple.h"

namespace {

// The arrays a change of the frame count builds: swapped into the anim when
// it succeeds, so that what goes at the end is the old arrays (the handles
// in them have moved on), or, after a failure, the new ones.
struct Rebuild {
  AnimFrameArrays arrays;
  int32_t* delays = nullptr;
  // Frees the arrays alone, not the bitmaps, planes or raw frames their entries point to. Code
  // that fails after filling entries has to free those entries first.
  ~Rebuild()
  {
    mem_free(arrays.bitmaps);
    mem_free(arrays.masks);
    mem_free(arrays.alphas);
    mem_free(arrays.raw_frames);
    mem_free(delays);
  }
};

// A black frame of the anim's size, with a fully visible mask or a fully
// opaque alpha plane when frame 1 has one.
ErrorCode black_frame(const AnimRecord* a, OwnedTriple* f)
{
  if (!(f->bitmap = bitmap_new(a->width, a->height, 0, nullptr))) return ERR_BITMAP;
  bitmap_fill_rect(f->bitmap, 0, 0, a->width, a->height, 0);
  // Frame 1 decides for the whole anim whether its frames carry a mask or an alpha plane, so a
  // frame 1 must exist. anim_modify_frames keeps this true by refusing to remove every frame.
  if (a->masks[0]) {
    if (!(f->mask = mask_new(f->bitmap, a->width, a->height, 0, nullptr, 0))) return ERR_ALLOCMASK;
    mask_fill_rect(f->mask, 0, 0, a->width, a->height, MASKVISIBLE);
  }
  if (a->alphas[0]) {
    if (!(f->alpha = alpha_plane_new(a->width, a->height, 0, nullptr, 0))) return ERR_ALLOCALPHA;
    alpha_fill_rect(f->alpha, 0, 0, a->width, a->height, 255);
  }
  return ERR_NONE;
}

// Only exchanges pointers, so it cannot fail half way. count must be the length the new arrays
// were built with, since later index checks rely on frame_count alone.
void swap_in(AnimRecord* a, Rebuild* r, int count)
{
  std::swap(a->bitmaps, r->arrays.bitmaps);
  std::swap(a->masks, r->arrays.masks);
  std::swap(a->alphas, r->arrays.alphas);
  std::swap(a->raw_frames, r->arrays.raw_frames);
  std::swap(a->delays, r->delays);
  a->frame_count = count;
}

}  // namespace

ErrorCode anim_frame_from_pixels(const uint32_t* pixels, int width, int height, uint32_t transparent_color,
                                 BitmapHandle** bitmap, BitmapHandle** mask)
{
  return bitmap_from_pixels(pixels, anim_color_key(transparent_color), width, height, width, 0, 1, nullptr, bitmap,
                            mask, nullptr);
}

ErrorCode anim_decode_frame(AnimReader* reader, int index, int width, int height, int load_alpha,
                            int load_transparency, uint32_t transparent_color, const char* file, int keep_raw,
                            DecodedFrame* out)
{
  *out = DecodedFrame{};
  int transparency = 0;
  uint32_t* pixels = anim_reader_load_frame(reader, index, load_alpha, &transparency);
  if (!pixels) return ERR_LOADFRAME;
  ErrorCode code = ERR_NONE;
  OwnedTriple made;
  // load_transparency is a demand, not a hint: a frame without transparency is refused. A missing
  // file name becomes an empty string in the error text.
  if (load_transparency && !transparency) {
    set_error_arg_string(file ? file : "");
    code = ERR_NOTRANSPARENCY;
  }
  // The alpha plane is cut from the pixels before they can be freed below. It is made with
  // keep_raw too, so a raw frame comes back together with its alpha.
  if (!code && (load_alpha || transparency) && !(made.alpha = alpha_from_argb(pixels, width, height, width)))
    code = ERR_ALLOCALPHA;
  if (!code && !keep_raw)
    code = anim_frame_from_pixels(pixels, width, height, transparent_color, &made.bitmap, &made.mask);
  // The pixels survive only a success with keep_raw, when they pass to the caller in out->raw.
  // Every other path gives them back to the reader that made them.
  if (code || !keep_raw) {
    anim_reader_free_frame(reader, pixels);
    pixels = nullptr;
  }
  if (code) return code;
  made.give(&out->bitmap, &out->mask, &out->alpha);
  out->raw = pixels;
  return ERR_NONE;
}

ErrorCode get_anim_frame(AnimRecord* a, int index, int copy, int raw, BitmapHandle** bitmap, BitmapHandle** mask,
                         BitmapHandle** alpha)
{
  *bitmap = *mask = *alpha = nullptr;
  // The outputs are already NULL here, so a caller may release them whatever the result.
  if (index < 0 || index >= a->frame_count) return ERR_ANIMFRAME;
  OwnedTriple frame;
  if (!a->from_disk) {
    // A frame waiting as raw pixels has nothing to draw yet.
    if (!a->bitmaps[index]) return ERR_LOADFRAME;
    if (!copy) {
      *bitmap = a->bitmaps[index];
      *mask = a->masks[index];
      *alpha = a->alphas[index];
      // These handles still belong to the anim. They must not be freed, and they go stale once
      // anim_modify_frames removes the frame or anim_scale replaces it.
      return ERR_NONE;
    }
    ErrorCode code = bitmap_copy_convert(a->bitmaps[index], a->masks[index], a->alphas[index], 0, 0, a->width,
                                         a->height, 0, nullptr, nullptr, &frame.bitmap, &frame.mask, &frame.alpha);
    if (code) return code;
    frame.give(bitmap, mask, alpha);
    return ERR_NONE;
  }
  DecodedFrame d;
  // Decoding uses the source size, because that is the size of the reader's pixels; the anim's own
  // width and height may have been changed by anim_scale.
  ErrorCode code = anim_decode_frame(a->reader, index, a->source_width, a->source_height,
                                     static_cast<int>(a->load_alpha), static_cast<int>(a->load_transparency),
                                     a->transparent_color, a->path, 0, &d);
  if (code) return code;
  frame.bitmap = d.bitmap, frame.mask = d.mask, frame.alpha = d.alpha;
  if (!raw && (a->width != a->source_width || a->height != a->source_height)) {
    OwnedTriple scaled;
    code = bitmap_resize(frame.bitmap, frame.mask, frame.alpha, 0, 0, nullptr, a->source_width, a->source_height,
                         a->width, a->height, static_cast<int>(a->smooth), 0, &scaled.bitmap, &scaled.mask,
                         &scaled.alpha);
    if (code) return code;
    // After the swaps, frame holds the scaled handles and scaled holds the unscaled ones, which go
    // with it at the end of this block.
    std::swap(frame.bitmap, scaled.bitmap);
    std::swap(frame.mask, scaled.mask);
    std::swap(frame.alpha, scaled.alpha);
  }
  frame.give(bitmap, mask, alpha);
  return ERR_NONE;
}

ErrorCode anim_frame_to_brush(AnimRecord* a, int index, ObjectRef* ref)
{
  OwnedTriple frame;
  // A copy is requested because the brush keeps what it gets; the live handles of a memory anim
  // would then have two owners.
  ErrorCode code = get_anim_frame(a, index, 1, 0, &frame.bitmap, &frame.mask, &frame.alpha);
  if (code) return code;
  const int32_t key = a->transparent_color == ANIM_NOCOLOR ? -1 : static_cast<int32_t>(a->transparent_color);
  code = brush_add_record(ref, 0, a->width, a->height, a->width, 0, nullptr, frame.bitmap, key, frame.mask,
                          frame.alpha, nullptr, nullptr);
  // On success the brush owns the handles, so they are cleared here to keep frame from freeing
  // them. On failure they stay in frame and go with it.
  if (!code) frame.bitmap = frame.mask = frame.alpha = nullptr;
  return code;
}

int anim_frame_delay(const AnimRecord* a, int index)
{
  if (index < 0 || index >= a->frame_count) return 0;
  // A delay of 0 set on a frame counts as its own delay; only the ANIM_DELAY_FROM_READER marker,
  // or a missing array, falls through to the reader.
  const int32_t own = a->delays ? a->delays[index] : ANIM_DELAY_FROM_READER;
  if (own != ANIM_DELAY_FROM_READER) return own;
  return a->from_disk ? anim_reader_frame_delay(a->reader, index) : 0;
}

ErrorCode anim_modify_frames(VmState* s, ObjectRef ref, int count, int position, int accept_freed)
{
  AnimRecord* a = nullptr;
  ErrorCode code = accept_freed ? find_anim(s, ref, &a, LOOKUP_ORPHANS) : anim_find_modify(s, ref, &a);
  if (code) return code;
  if (a->from_disk) return ERR_ANIMDISK;
  // 64-bit copies keep the sums and the negation of count below from overflowing, even for the
  // smallest int.
  const int64_t frames = a->frame_count, n = count, p = position;
  if (n == 0 || n <= -frames || p < 0) return ERR_WRONGUSAGE;
  // The last frame removed is p - n - 1 and may not lie past the end. With 5 frames and n = -2,
  // position 4 gives 6 and passes (frames 4 and 5 go), while position 5 gives 7 and is refused.
  if (n < 0 && frames + 1 < p - n) return ERR_WRONGUSAGE;
  if (n > 0 && p > frames + 1) return ERR_WRONGUSAGE;
  const int64_t total = frames + n;
  if (total > INT32_MAX) return ERR_WRONGUSAGE;
  // The 0-based index where the change starts. Position 0 means the end: with 5 frames, n = -2
  // gives 3, so the last two go, and n = 2 gives 5, which appends.
  const int64_t at = p ? p - 1 : (n < 0 ? total : frames);

  Rebuild r;
  if (!anim_frame_arrays_new(static_cast<int>(total), &r.arrays)) return ERR_MEM;
  if (!(r.delays = static_cast<int32_t*>(mem_alloc(size_t(total) * sizeof(int32_t), 0)))) return ERR_MEM;
  AnimFrameArrays& f = r.arrays;
  if (n > 0) {
    for (int64_t k = 0; k < n; k++) {
      OwnedTriple made;
      if ((code = black_frame(a, &made)) != ERR_NONE) {
        // The k frames finished so far are already in the new arrays, whose owner frees only the
        // arrays, so they are freed one by one here. The anim itself has not been touched yet.
        for (int64_t j = at; j < at + k; j++) {
          bitmap_free(f.bitmaps[j]);
          plane_free(f.masks[j]);
          plane_free(f.alphas[j]);
        }
        return code;
      }
      made.give(&f.bitmaps[at + k], &f.masks[at + k], &f.alphas[at + k]);
      r.delays[at + k] = ANIM_DELAY_FROM_READER;
    }
  }
  // The old frames before `at` stay; those from `at` on move behind the new
  // ones, or forward over the removed ones, which go.
  const int64_t kept_from = n > 0 ? at : at - n;
  // Nothing from here on can fail, which is why removed frames may be freed now. With 5 frames, n
  // = -2 and position 2, at is 1 and kept_from is 3: indexes 1 and 2 are freed, 3 and 4 move to 1
  // and 2. With n = 2 and position 3, indexes 2 to 4 move to 4 to 6.
  for (int64_t i = 0; i < frames; i++) {
    if (i >= at && i < kept_from) {
      bitmap_free(a->bitmaps[i]);
      plane_free(a->masks[i]);
      plane_free(a->alphas[i]);
      anim_reader_free_frame(a->reader, a->raw_frames[i]);
      continue;
    }
    const int64_t to = i < at ? i : i + n;
    f.bitmaps[to] = a->bitmaps[i];
    f.masks[to] = a->masks[i];
    f.alphas[to] = a->alphas[i];
    f.raw_frames[to] = a->raw_frames[i];
    // An anim made without delays (CreateLayer's) has no delay array.
    r.delays[to] = a->delays ? a->delays[i] : ANIM_DELAY_FROM_READER;
  }
  swap_in(a, &r, static_cast<int>(total));
  return ERR_NONE;
}

ErrorCode anim_scale(AnimRecord* a, int width, int height, int smooth)
{
  if (a->from_disk) {
    // The source size stays as it is, so get_anim_frame can see the difference and scale each
    // frame after decoding it.
    a->width = width;
    a->height = height;
    a->smooth = smooth ? 1 : 0;
    return ERR_NONE;
  }
  // Every frame is made first: a scale that stops half way would leave
  // frames of two sizes under one width.
  const AnimFrameArrays f{a->bitmaps, a->masks, a->alphas, a->raw_frames};
  if (ErrorCode code = anim_frame_arrays_scale(f, a->frame_count, a->width, a->height, width, height, smooth))
    return code;
  // The stored frames now really have this size, so the source size follows; the next scale starts
  // from these frames and not from the original ones.
  a->width = a->source_width = width;
  a->height = a->source_height = height;
  a->smooth = smooth ? 1 : 0;
  return ERR_NONE;
}
