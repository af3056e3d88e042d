// Kind 2: GIF anims through the picture engine's GIF reader, which composes
// every frame onto a canvas of the logical screen size.
#include "media/anim/anim_reader_kinds.h"
#include "pixel/formats/gif_read.h"

namespace {

void* gif_open(FileHandle* file, int, int load_transparency, int* width, int* height, int* frames)
{
  // The canvas starts from the background colour, as the picture loader's
  // first frame does; the transparent pen is kept only when asked for.
  return gif_reader_open(file, width, height, frames, 0, 0, load_transparency);
}

uint32_t* gif_frame(void* state, int index, int, int* transparency)
{
  return gif_reader_frame(static_cast<GifReader*>(state), index, transparency);
}

// The Graphic Control Extension counts hundredths of a second.
int32_t gif_delay(void* state, int index)
{
  const auto* r = static_cast<const GifReader*>(state);
  return index >= 0 && index < r->frames_used ? r->frames[index].delay * 10 : 0;
}

void gif_close(void* state) { gif_reader_close(static_cast<GifReader*>(state)); }

}  // namespace

const AnimReaderOps kGifAnimReader = {gif_open, gif_frame, gif_delay, gif_close};
