#include "media/anim/anim_objects.h"

namespace {

const AnimObjectSeam kNone{};
const AnimObjectSeam* g_seam = &kNone;

}  // namespace

void anim_set_object_seam(const AnimObjectSeam* seam) { g_seam = seam ? seam : &kNone; }
const AnimObjectSeam& anim_object_seam() { return *g_seam; }
