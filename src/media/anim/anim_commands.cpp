// The anim library's commands.
#include "media/anim/anim_commands.h"

#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "layers/brush_commands.h"
#include "layers/output_select.h"
#include "media/anim/anim_create.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_layer.h"
#include "media/anim/anim_load.h"
#include "media/anim/anim_reader.h"
#include "media/anim/anim_record.h"
#include "pixel/geometry/resolve_keep_aspect.h"

namespace {

// Frees a numbered anim a creating command is about to replace.
ErrorCode free_for_new_anim(VmState* s, ObjectRef ref)
{
  // An automatic request names no existing anim, so there is nothing to free.
  return is_automatic_request(ref) ? ERR_NONE : anim_free(s, ref, 0);
}

// A 1-based frame argument of the frame commands: -1 is the last frame.
int frame_index(int frame, int count) { return frame == -1 ? count - 1 : frame - 1; }

// The "loader" and "adapter" options of the commands that open a file, kept whole.
struct FileOptions {
  // Owned strings, because their c_str() pointers are handed to the reader functions after the
  // options have been read.
  std::string loader, adapter;
};
void read_file_options(VmState* s, int index, FileOptions* o)
{
  anim_opt_string(s, index, "loader", &o->loader);
  anim_opt_string(s, index, "adapter", &o->adapter);
}

}  // namespace

// The object kind is a parameter because sprites are loaded through the same function.
int cmd_load_anim(VmState* s) { return load_anim(s, OBJ_ANIM); }

int cmd_create_anim(VmState* s)
{
  arg_check_count(s, 6, 8, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const ObjectRef brush = arg_ref(s, 2);
  AnimCreateRequest r;
  r.frame_width = arg_check_int(s, 3);
  r.frame_height = arg_check_int(s, 4);
  r.frame_count = arg_check_int(s, 5);
  r.frames_per_row = arg_check_int(s, 6);
  r.x = arg_opt_int(s, 7, 0);
  r.y = arg_opt_int(s, 8, 0);
  // Done before the new record is added, so that two anims never share one number.
  if (ErrorCode code = free_for_new_anim(s, ref)) return code;
  // create_anim writes an automatic handle back through r.target, so the reference as it was asked
  // for is kept apart; created gets both.
  const ObjectRef requested = ref;
  // Target and source point at locals of this function, which outlive the create_anim call below.
  r.target = &ref;
  r.source = &brush;
  r.source_kind = OBJ_BRUSH;
  // In grid mode the size, count, row length and offset above all apply. Six frames of 32 x 32,
  // four in a row from (0, 0), need a brush of at least 128 x 64.
  r.arg_mode = ANIM_GRID;
  if (ErrorCode code = create_anim(s, &r, nullptr)) return code;
  return created(s, requested, ref);
}

int cmd_copy_anim(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef source_ref = arg_ref(s, 1);
  ObjectRef ref = arg_new_ref(s, 2);
  AnimRecord* source = nullptr;
  // Looked up before the target is freed, so a missing source leaves the target anim as it was.
  if (ErrorCode code = find_anim(s, source_ref, &source, 0)) return code;
  // Copying an anim onto itself would free the source just below, before anim_copy reads it.
  if (!is_automatic_request(ref) && object_ref_equal(ref, source_ref)) return ERR_WRONGUSAGE;
  if (ErrorCode code = free_for_new_anim(s, ref)) return code;
  const ObjectRef requested = ref;
  if (ErrorCode code = anim_copy(s, source, &ref, nullptr)) return code;
  return created(s, requested, ref);
}

int cmd_free_anim(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return anim_free(s, arg_ref(s, 1), 1);
}

int cmd_scale_anim(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int smooth = arg_opt_int(s, 4, 0);
  AnimRecord* a = nullptr;
  // The lookup for changes, unlike the plain find_anim used where an anim is just read.
  if (ErrorCode code = anim_find_modify(s, ref, &a)) return code;
  // The current size is the base of a percentage: 50 percent of a width of 200 gives 100.
  int width = number_to_i32(arg_number_or_percent(s, 2, a->width, 1, nullptr));
  int height = number_to_i32(arg_number_or_percent(s, 3, a->height, 1, nullptr));
  // Every size goes through the aspect rule, so a size below 1 is refused
  // before anything is scaled.
  if (ErrorCode code = resolve_keep_aspect(a->width, a->height, &width, &height)) return code;
  // Compared after the aspect rule has settled both sizes. An unchanged size succeeds without
  // touching the frames, even when smoothing is asked for.
  if (width == a->width && height == a->height) return 0;
  return anim_scale(a, width, height, smooth);
}

int cmd_modify_anim_frames(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int count = arg_check_int(s, 2);
  const int position = arg_opt_int(s, 3, 0);
  // Count and position are passed on as given; this command checks the ranges of neither.
  return anim_modify_frames(s, ref, count, position, 0);
}

int cmd_set_anim_frame_delay(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int frame = arg_check_int(s, 2);
  const int delay = arg_check_int(s, 3);
  // Tested before the lookup, so a negative delay gives ERR_WRONGUSAGE even when the anim does not
  // exist.
  if (delay < 0) return ERR_WRONGUSAGE;
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, ref, &a, 0)) return code;
  // Strictly 1 to frame_count: the -1 for the last frame is not accepted here. The test also keeps
  // the write below inside the array, frame 1 being delays[0].
  if (frame < 1 || frame > a->frame_count) return ERR_ANIMFRAME;
  a->delays[frame - 1] = delay;
  return 0;
}

int cmd_get_anim_frame(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const int frame = arg_check_int(s, 2);
  const ObjectRef anim = arg_ref(s, 3);
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, anim, &a, 0)) return code;
  // With 8 frames, -1 gives index 7 and 1 gives index 0, while 0 gives -1 and is refused below.
  const int index = frame_index(frame, a->frame_count);
  if (index < 0 || index >= a->frame_count) return ERR_ANIMFRAME;
  // The old brush goes only once the anim and the frame are known to exist.
  if (ErrorCode code = free_for_reuse(s, ref)) return code;
  const ObjectRef requested = ref;
  if (ErrorCode code = anim_frame_to_brush(a, index, &ref)) return code;
  return created(s, requested, ref);
}

int cmd_load_anim_frame(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const int frame = arg_check_int(s, 2);
  const std::string file = arg_check_file_name(s, 3, 0, nullptr);
  uint32_t colour = ANIM_NOCOLOR;
  int load_alpha = 0, load_transparency = 0, deinterlace = DEINTERLACE_DEFAULT;
  FileOptions files;
  // The fourth argument is either an options table or just the transparent colour as a number; the
  // other options can be given in a table only.
  if (vm_get_top(s) == 4 && vm_type(s, 4) == VM_TTABLE) {
    opt_get_color(s, 4, "transparency", &colour, nullptr);
    opt_get_int(s, 4, "loadalpha", &load_alpha, nullptr);
    opt_get_int(s, 4, "loadtransparency", &load_transparency, nullptr);
    opt_get_int(s, 4, "deinterlace", &deinterlace, nullptr);
    read_file_options(s, 4, &files);
  } else if (vm_get_top(s) == 4) {
    colour = number_to_u32(arg_check_number(s, 4));
  }
  // Loading alpha excludes loading transparency; without alpha, loading transparency excludes a
  // colour of one's own. Alpha together with a colour passes.
  if (load_alpha ? load_transparency != 0 : load_transparency && colour != ANIM_NOCOLOR) return ERR_WRONGUSAGE;
  if (ErrorCode code = free_for_reuse(s, ref)) return code;
  AnimReader* reader = nullptr;
  AnimReaderInfo info{};
  ErrorCode code = anim_reader_open(file.c_str(), files.loader.c_str(), files.adapter.c_str(), deinterlace,
                                    load_transparency, &reader, &info);
  if (code) return code;
  // Can be worked out only now, as -1 needs the frame count from the opened file.
  const int index = frame_index(frame, info.frame_count);
  DecodedFrame d;
  if (load_alpha && !info.alpha) {
    // Gives the error text the file name that ERR_NOALPHA is about.
    set_error_arg_string(file.c_str());
    code = ERR_NOALPHA;
  } else if (index < 0 || index >= info.frame_count) {
    code = ERR_ANIMFRAME;
  } else {
    // The 0 before the result asks for finished planes instead of raw frames, so the reader can be
    // closed right after.
    code = anim_decode_frame(reader, index, info.width, info.height, load_alpha, load_transparency, colour,
                             file.c_str(), 0, &d);
  }
  // Every path after a successful open comes through here, with or without an error.
  anim_reader_close(reader);
  const ObjectRef requested = ref;
  // The brush record takes -1 for no transparent colour, so the marker is translated; 0xFF00FF is
  // passed as 16711935.
  const int32_t key = colour == ANIM_NOCOLOR ? -1 : static_cast<int32_t>(colour);
  if (!code)
    code = brush_add_record(&ref, 0, info.width, info.height, info.width, 0, nullptr, d.bitmap, key, d.mask, d.alpha,
                            nullptr, nullptr);
  // The planes belong to the brush only after brush_add_record succeeds; until then they have to
  // be freed here.
  if (code) {
    bitmap_free(d.bitmap);
    plane_free(d.mask);
    plane_free(d.alpha);
    return code;
  }
  return created(s, requested, ref);
}

int cmd_display_anim_frame(VmState* s)
{
  arg_check_count(s, 4, 5, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int x = arg_check_int(s, 2);
  const int y = arg_check_int(s, 3);
  const int frame = arg_check_int(s, 4);
  // Just turns the 1-based number into an index; the -1 rule of frame_index does not apply.
  return anim_blit_frame(s, ref, x, y, frame - 1, 5);
}

int cmd_select_anim(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int frame = arg_check_int(s, 2);
  const int mode = arg_opt_int(s, 3, 0);
  const int value = arg_opt_int(s, 4, 0);
  // The frame goes on as the script gave it, without conversion to an index.
  return select_output(s, OBJ_ANIM, ref, OBJ_BRUSH, frame, mode, value);
}

int cmd_is_anim(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  const std::string file = arg_check_file_name(s, 1, 0, nullptr);
  FileOptions o;
  // A missing or nil second argument means no options; anything else has to pass as a table.
  if (!arg_is_absent(s, 2) && vm_type(s, 2) != VM_TNIL) {
    arg_check_table(s, 2);
    read_file_options(s, 2, &o);
  }
  // The answer is pushed as a number, and the 1 returned counts that value, where commands without
  // a result return 0.
  vm_push_number(s, anim_reader_is_anim(file.c_str(), o.loader.c_str(), o.adapter.c_str()));
  return 1;
}
