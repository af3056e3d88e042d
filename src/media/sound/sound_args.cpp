/*
 * Reads the arguments the sound commands have in common and turns them into plain values: file
 * names with options, new ids, volumes, frame ranges and panning. read_new_id and push_new_id
 * belong together: the first tells whether the handle is automatic, the second returns that handle
 * to the script.
 */
#include "media/sound/sound_args.h"

#include <algorithm>

#include "base/text_util.h"
#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "media/sound/sample_data.h"

namespace {

constexpr double kCenter = -100000, kLeft = -90000, kRight = -80000;

}  // namespace

void read_sound_file_args(VmState* s, int file_index, int options_index, SoundFileArgs* a)
{
  // The file layer's buffer holds a linked name only until the next lookup.
  text_copy_bounded(a->file, sizeof a->file, arg_check_file_name(s, file_index, 0, nullptr));
  // Without an options table, loader and adapter are left as the caller set them.
  if (arg_is_absent(s, options_index) || vm_type(s, options_index) == VM_TNIL) return;
  arg_check_table(s, options_index);
  opt_get_string(s, options_index, "loader", a->loader, sizeof a->loader, nullptr);
  opt_get_string(s, options_index, "adapter", a->adapter, sizeof a->adapter, nullptr);
}

bool read_new_id(VmState* s, int index, ObjectRef* ref)
{
  *ref = ObjectRef{0, nullptr};
  if (vm_type(s, index) == VM_TNIL) return true;
  ref->id = arg_check_int(s, index);
  return false;
}

// The result is the number of values pushed for the script.
int push_new_id(VmState* s, bool automatic, void* record)
{
  if (!automatic) return 0;
  vm_push_light_userdata(s, record);
  return 1;
}

int read_volume(VmState* s, int index)
{
  const double v = arg_number_or_percent(s, index, 64, 1, nullptr);
  return static_cast<int>(std::clamp(v, 0.0, 64.0));
}

// Fractions are cut toward zero, so 10.7 becomes 10. A key that is not found leaves its field
// unchanged.
void read_frame_options(VmState* s, int index, FrameConvertOptions* o)
{
  double v = 0;
  opt_get_int(s, index, "loop", &o->loop, nullptr);
  if (opt_get_double(s, index, "offset", &v, nullptr)) o->offset = static_cast<int64_t>(v);
  if (opt_get_double(s, index, "start", &v, nullptr)) o->start = static_cast<int64_t>(v);
  if (opt_get_double(s, index, "end", &v, nullptr)) o->end = static_cast<int64_t>(v);
}

int panning_of(double value)
{
  // The named positions are large negative numbers, so they must be matched before the range
  // checks; otherwise kCenter and kRight would end up as 0.
  if (value == kCenter) return 128;
  if (value == kLeft) return 0;
  if (value == kRight || value >= 256) return 255;
  return value < 0 ? 0 : static_cast<int>(value);
}
