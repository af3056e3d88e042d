#include "media/anim/anim_objects.h"

namespace {

const AnimObjectSeam* g_seam = nullptr;
TextObjectFrames g_text_frames = nullptr;
AnimObjectSeam g_merged{};

// The installed seam, with the text objects' entry where it has none.
void merge()
{
  g_merged = g_seam ? *g_seam : AnimObjectSeam{};
  if (!g_merged.text_object_frames) g_merged.text_object_frames = g_text_frames;
}

}  // namespace

void anim_set_object_seam(const AnimObjectSeam* seam)
{
  g_seam = seam;
  merge();
}

void anim_set_text_object_frames(TextObjectFrames frames)
{
  g_text_frames = frames;
  merge();
}

const AnimObjectSeam& anim_object_seam() { return g_merged; }
