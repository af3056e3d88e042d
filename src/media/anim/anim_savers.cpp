/*
 * Finds the plug-in for a format code by walking those the installed host shows, and forwards
 * begin, write and finish to it. The lookup comes first, as the other calls work on the record it
 * copies out, and the handle from begin goes into write and finish.
 */
#include "media/anim/anim_savers.h"

namespace {

const AnimSaverHost* g_host = nullptr;

struct Search {
  uint32_t format;
  AnimSaverPlugin* out;
  int32_t* index;
  uint32_t* flags;
};

int match(const AnimSaverPlugin* saver, void* context)
{
  auto* search = static_cast<Search*>(context);
  if (saver->disabled || !saver->formats) return 0;
  for (int32_t i = 0; saver->formats[i].formatid; i++) {
    if (saver->formats[i].formatid != search->format) continue;
    *search->out = *saver;
    *search->index = i;
    *search->flags = saver->formats[i].flags;
    return 1;
  }
  return 0;
}

// The lookup does not skip a foreign plug-in; it is here that its begin fails.
bool callable(const AnimSaverPlugin* saver) { return !saver->foreign; }

}  // namespace

// Only the pointer is kept, so the host must outlive its use.
void anim_set_saver_host(const AnimSaverHost* host) { g_host = host; }

bool anim_saver_find(uint32_t format, AnimSaverPlugin* out, int32_t* index, uint32_t* flags)
{
  // Code 0 ends a format list and so can never match.
  if (!g_host || !g_host->walk || !format) return false;
  // Index 0 is a valid hit, hence -1 for none.
  int32_t found = -1;
  Search search{format, out, &found, flags};
  g_host->walk(match, &search);
  *index = found;
  return found >= 0;
}

void* anim_saver_begin(const AnimSaverPlugin* saver, const char* file, int width, int height, uint32_t flags,
                       int quality, int fps)
{
  if (!callable(saver) || !saver->begin_stream) return nullptr;
  return saver->begin_stream(file, width, height, flags, quality, fps);
}

bool anim_saver_write(const AnimSaverPlugin* saver, void* stream, AnimSaverFrame* frame)
{
  return callable(saver) && saver->write_frame && saver->write_frame(stream, frame) != 0;
}

void anim_saver_finish(const AnimSaverPlugin* saver, void* stream)
{
  if (callable(saver) && saver->finish_stream) saver->finish_stream(stream);
}
