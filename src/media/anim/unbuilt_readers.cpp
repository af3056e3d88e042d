// Kind 1 (IFF ANIM) until its reader is built: no file opens as one, so the
// front end reports such a file as no anim. The reader takes its line out of
// here when it comes.
#include "core/files/file_handle.h"
#include "media/anim/anim_reader_kinds.h"

namespace {

void* refuse(FileHandle* file, int, int, int*, int*, int*)
{
  vfs_close(file);
  return nullptr;
}
uint32_t* no_frame(void*, int, int, int*) { return nullptr; }
int32_t no_delay(void*, int) { return 0; }
void no_close(void*) {}

}  // namespace

const AnimReaderOps kIffAnimReader = {refuse, no_frame, no_delay, no_close};
