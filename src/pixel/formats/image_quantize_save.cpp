/*
 * Reduces the picture to one palette index per pixel, then passes indices and palette to a GIF
 * writer as a single frame.
 */
#include "pixel/formats/image_quantize_save.h"

#include "pixel/formats/gif_write.h"
#include "pixel/formats/image_memory.h"
#include "pixel/kernels/pixel_format.h"
#include "pixel/effects/quantize.h"

ErrorCode image_save_gif(const char* name, const uint32_t* pixels, int width, int height, int32_t transparent,
                         int colours, int dither)
{
  MemBlock<uint8_t> indices = mem_block<uint8_t>(static_cast<size_t>(width) * height);
  if (!indices) return ERR_MEM;
  uint32_t palette[256] = {};
  int32_t count = colours, key_index = -1;
  // -1 stays the mark for no key, while a colour loses its top byte: 0xFF00FF00 becomes 0x00FF00.
  const int key = transparent == -1 ? -1 : static_cast<int>(static_cast<uint32_t>(transparent) & 0xFFFFFF);
  if (!quantize_colors(pixels, PIXFMT_ARGB32, 4, width, height, width, indices.get(), palette, &count, key, 0, dither,
                       &key_index))
    return ERR_MEM;
  GifWriter* writer = nullptr;
  ErrorCode code = gif_writer_open(name, width, height, &writer);
  if (code) return code;
  code = gif_writer_add_frame(writer, indices.get(), width, height, 0, palette, count, key_index, 0, 0);
  // Closed even when adding the frame failed; the frame's error then outranks the close's.
  ErrorCode closed = gif_writer_close(writer);
  return code ? code : closed;
}
