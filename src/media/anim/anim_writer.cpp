/*
 * Writes frames to an open output through the GIF writer, the AVI writer or a saver plug-in,
 * chosen by format code. Opening fixes the size, the use of alpha and whether frames are reduced
 * to a palette; each frame is then reduced if needed and passed on, and finishing closes the
 * output. The stream record carries all state between the calls, and its writer pointer is
 * untyped, so the format must not change while it is open.
 */
#include "media/anim/anim_writer.h"

#include "media/anim/anim_record.h"
#include "media/anim/avi_writer.h"
#include "pixel/bitmap/bitmap_access.h"
#include "pixel/bitmap/bitmap_argb_masked.h"
#include "pixel/effects/quantize.h"
#include "pixel/formats/gif_write.h"
#include "pixel/formats/image_memory.h"

namespace {

// A frame reduced to palette indices.
struct PaletteFrame {
  MemBlock<uint8_t> indices;
  uint32_t palette[256] = {};
  int32_t colours = 0;
  int32_t key_index = -1;  // the transparent colour's index, -1 when the frame has none
};

ErrorCode reduce(const AnimStreamRecord* r, const BitmapHandle* bitmap, int key, const AnimFrameOptions& o,
                 PaletteFrame* out)
{
  if (!(out->indices = mem_block<uint8_t>(size_t(r->width) * size_t(r->height)))) return ERR_MEM;
  ScopedLock lock(bitmap, BMLOCK_READ_ONLY);
  // A larger bitmap is accepted and only its top left part is read; a smaller one would be read
  // past its edge.
  if (!lock || lock->width < r->width || lock->height < r->height) return ERR_LOCKBMAP;
  // The GIF writer marks unchanged pixels with the last colour, which
  // must be free when no transparent colour takes it.
  const int reserve = key == -1 && r->format == ANMFMT_GIF && o.optimize;
  // Goes in as the wanted count and is passed by address, so the writers get the value the
  // quantizer leaves there.
  out->colours = o.colours;
  if (!quantize_colors(lock->pixels, lock->format, lock->bytes_per_pixel, r->width, r->height, lock->modulo,
                       out->indices.get(), out->palette, &out->colours, key, reserve, o.dither, &out->key_index))
    return ERR_MEM;
  return ERR_NONE;
}

ErrorCode write_to_saver(AnimStreamRecord* r, const BitmapHandle* bitmap, const BitmapHandle* mask,
                         const BitmapHandle* alpha, int key, const PaletteFrame& reduced, const AnimFrameOptions& o)
{
  AnimSaverFrame frame{};
  // Declared outside the branch because frame.pixels points into it until the write call returns.
  MemBlock<uint32_t> argb;
  if (r->palette) {
    frame.pixels = reduced.indices.get();
    frame.palette = reduced.palette;
    frame.bytes_per_row = r->width;
    frame.colours = reduced.colours;
    // The quantizer tells where the transparent colour went.
    if (key != -1 && reduced.key_index >= 0) {
      frame.flags |= ANIMSAVER_TRANSPARENT;
      frame.transparent = reduced.key_index;
    }
  } else {
    argb.reset(bitmap_read_argb_masked(bitmap, 0, 0, r->width, r->height, mask, alpha, key, int(r->usealpha),
                                       BMLOCK_READ_ONLY));
    if (!argb) return ERR_MEM;
    frame.pixels = argb.get();
    // Four bytes per pixel: a width of 320 gives 1280.
    frame.bytes_per_row = r->width * 4;
    if (alpha && (r->saver_flags & ANIMSAVER_HASALPHA)) frame.flags |= ANIMSAVER_ALPHA;
  }
  frame.delay = o.delay;
  frame.format = uint32_t(r->format);
  return anim_saver_write(&r->saver, r->writer, &frame) ? ERR_NONE : ERR_SAVEANIM;
}

}  // namespace

ErrorCode anim_writer_open(AnimStreamRecord* r, const char* file, const char* name, int width, int height,
                           int format, const AnimWriterOptions& o)
{
  r->width = width;
  r->height = height;
  r->format = format;
  // The record must arrive zeroed: palette is only ever raised to 1 below, and the AVI path relies
  // on it being 0.
  r->usealpha = o.usealpha ? 1 : 0;
  if (format == ANMFMT_GIF) {
    r->palette = 1;
    GifWriter* gif = nullptr;
    ErrorCode code = gif_writer_open(file, width, height, &gif);
    r->writer = gif;
    return code;
  }
  if (format == ANMFMT_MJPEG) {
    AviWriter* avi = nullptr;
    ErrorCode code = avi_create(file, o.fps, width, height, o.quality, 0, name, &avi);
    r->writer = avi;
    return code;
  }
  // The plug-in's entry is copied into the record, so later frames need no new lookup.
  if (!anim_saver_find(uint32_t(format), &r->saver, &r->saver_format, &r->saver_flags)) return ERR_UNKNOWNANMOUT;
  uint32_t flags = 0;
  if (r->usealpha) {
    // Refused before the plug-in is called, so no output has been started.
    if (!(r->saver_flags & ANIMSAVER_HASALPHA)) return ERR_SAVERALPHA;
    flags |= ANIMSTREAM_ALPHA;
  }
  // A format that does not take true colour gets palette indices, and the plug-in is told so at
  // the start.
  if (!(r->saver_flags & ANIMSAVER_TRUECOLOR)) {
    r->palette = 1;
    flags |= ANIMSTREAM_PALETTE;
  }
  r->writer = anim_saver_begin(&r->saver, file, width, height, flags, o.quality, o.fps);
  return r->writer ? ERR_NONE : ERR_SAVEANIM;
}

ErrorCode anim_writer_frame(AnimStreamRecord* r, const BitmapHandle* bitmap, const BitmapHandle* mask,
                            const BitmapHandle* alpha, const AnimFrameOptions& o)
{
  const int key = anim_color_key(o.transparency);
  PaletteFrame reduced;
  // One reduction serves both the GIF writer and palette plug-ins.
  if (r->palette)
    if (ErrorCode code = reduce(r, bitmap, key, o, &reduced)) return code;
  switch (r->format) {
    case ANMFMT_GIF:
      return gif_writer_add_frame(static_cast<GifWriter*>(r->writer), reduced.indices.get(), r->width, r->height,
                                  o.delay, reduced.palette, reduced.colours, key == -1 ? -1 : reduced.key_index,
                                  o.optimize, 1);
    // The bitmap goes in as it is: mask, alpha, transparent colour and delay have no effect here,
    // and the frame rate was set at opening.
    case ANMFMT_MJPEG: return avi_write_frame(static_cast<AviWriter*>(r->writer), bitmap, r->width, r->height);
    default: return write_to_saver(r, bitmap, mask, alpha, key, reduced, o);
  }
}

ErrorCode anim_writer_finish(AnimStreamRecord* r)
{
  void* writer = r->writer;
  // Cleared before closing, so a second call finds nothing to close and returns ERR_NONE.
  r->writer = nullptr;
  if (!writer) return ERR_NONE;
  switch (r->format) {
    case ANMFMT_GIF: return gif_writer_close(static_cast<GifWriter*>(writer));
    case ANMFMT_MJPEG: return avi_finish(static_cast<AviWriter*>(writer));
    // The plug-in's finish reports nothing, so this path cannot fail.
    default: anim_saver_finish(&r->saver, writer); return ERR_NONE;
  }
}
