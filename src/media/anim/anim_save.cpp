// SaveAnim and the anim-stream commands: their arguments and options, the
// anim-stream list, and the composition of WriteAnimFrame's frames.
#include "media/anim/anim_save.h"

#include <string>

#include "base/mem.h"
#include "base/text_util.h"
#include "core/args/command_args.h"
#include "core/files/save_beside.h"
#include "core/vm/vm.h"
#include "display/coordinates.h"
#include "layers/brush_commands.h"
#include "media/anim/anim_frames.h"
#include "media/anim/anim_record.h"
#include "media/anim/anim_writer.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/kernels/clip_blit_rect.h"

namespace {

// The argument at index is an option table: given and not nil.
bool options_at(VmState* s, int index)
{
  // An index past the top means the argument was left out: SaveAnim with two arguments has a top
  // of 2, so index 4 yields false. The caller's option structs then keep the values they were
  // constructed with.
  if (vm_get_top(s) < index || vm_type(s, index) == VM_TNIL) return false;
  arg_check_table(s, index);
  return true;
}

// SaveAnim passes the same table to this reader and to read_frame_options, so a key added to one
// must not clash with a key of the other.
void read_writer_options(VmState* s, int index, AnimWriterOptions* o)
{
  opt_get_int(s, index, "quality", &o->quality, nullptr);
  opt_get_int(s, index, "fps", &o->fps, nullptr);
  opt_get_int(s, index, "usealpha", &o->usealpha, nullptr);
}

// The delay is not read here: SaveAnim takes it from each frame of the anim, and only
// WriteAnimFrame reads it as an option.
void read_frame_options(VmState* s, int index, AnimFrameOptions* o)
{
  opt_get_int(s, index, "dither", &o->dither, nullptr);
  opt_get_int(s, index, "colors", &o->colours, nullptr);
  opt_get_color(s, index, "transparency", &o->transparency, nullptr);
  opt_get_int(s, index, "optimize", &o->optimize, nullptr);
}

// The upper bound matches the writer's palette of 256 entries and its one-byte pixel indices; 1
// and 257 are both refused.
bool colours_valid(const AnimFrameOptions& o) { return o.colours >= 2 && o.colours <= 256; }

// The list links ObjectHeaders, and this cast holds only while the header is the first member of
// AnimStreamRecord.
AnimStreamRecord* stream_first() { return reinterpret_cast<AnimStreamRecord*>(anim_stream_list); }

// On failure *out is null and the error carries the reference that was asked for.
ErrorCode find_stream(ObjectRef ref, AnimStreamRecord** out)
{
  *out = reinterpret_cast<AnimStreamRecord*>(object_list_find(anim_stream_list, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDANIMSTREAM);
}

// The record is freed whether or not the writer finishes well, so r is dead after the call and
// only the code tells of a failure.
ErrorCode stream_free(AnimStreamRecord* r)
{
  // Leaving the list comes first, so no lookup can meet a record whose writer is already closed.
  object_list_unlink(&anim_stream_list, &r->header);
  const ErrorCode code = anim_writer_finish(r);
  mem_free(r);
  return code;
}

// Every frame in order at the anim's size with its own delay; the first
// error ends the loop.
ErrorCode write_frames(AnimRecord* a, AnimStreamRecord* r, AnimFrameOptions o)
{
  for (int i = 0; i < a->frame_count; i++) {
    // Declared inside the loop so that each disk frame is released before the next is decoded. For
    // a preloaded anim it stays empty, because those planes belong to the anim.
    OwnedTriple decoded;
    BitmapHandle *bitmap = nullptr, *mask = nullptr, *alpha = nullptr;
    if (ErrorCode code = get_anim_frame(a, i, 0, 0, &bitmap, &mask, &alpha)) return code;
    // A disk anim's frame is decoded for this write alone.
    if (a->from_disk) decoded.bitmap = bitmap, decoded.mask = mask, decoded.alpha = alpha;
    o.delay = anim_frame_delay(a, i);
    if (ErrorCode code = anim_writer_frame(r, bitmap, mask, alpha, o)) return code;
  }
  return ERR_NONE;
}

// The whole anim into file; the writer is finished whatever happened, so a
// failed save still leaves a closed file.
ErrorCode save_anim(AnimRecord* a, const char* file, const char* target, int format, const AnimWriterOptions& wo,
                    const AnimFrameOptions& fo)
{
  // This record lives on the stack and never joins anim_stream_list, so it is closed with
  // anim_writer_finish and not with stream_free. It has to start zeroed, as anim_writer_open sets
  // palette to 1 but never to 0.
  AnimStreamRecord r{};
  if (ErrorCode code = anim_writer_open(&r, file, path_file_part(target), a->width, a->height, format, wo))
    return code;
  const ErrorCode code = write_frames(a, &r, fo);
  const ErrorCode finished = anim_writer_finish(&r);
  // A frame error outranks a finish error, being the earlier cause.
  return code ? code : finished;
}

// A frame of the stream's size with the brush at (x, y) on the transparent
// colour (black without one), its mask or alpha plane placed likewise.
ErrorCode compose_frame(const AnimStreamRecord* r, const BrushRecord* b, int x, int y, uint32_t transparency,
                        OwnedTriple* out)
{
  // Everything allocated goes straight into out, which owns it, so the early returns need no
  // cleanup. The bitmap has to exist before mask_new is given it.
  if (!(out->bitmap = bitmap_new(r->width, r->height, 0, nullptr))) return ERR_BITMAP;
  bitmap_fill_rect(out->bitmap, 0, 0, r->width, r->height, transparency == ANIM_NOCOLOR ? 0 : transparency & 0xFFFFFF);
  // An alpha plane wins over a mask, and the copying below must choose in the same order, or it
  // would write into a plane that was not made.
  if (b->alpha) {
    if (!(out->alpha = alpha_plane_new(r->width, r->height, 1, nullptr, 0))) return ERR_ALLOCALPHA;
  } else if (b->mask) {
    if (!(out->mask = mask_new(out->bitmap, r->width, r->height, 1, nullptr, 0))) return ERR_ALLOCMASK;
  }
  int sx = 0, sy = 0, w = b->width, h = b->height;
  // A brush that lies wholly outside the stream is no error: the frame is then plain background.
  if (!clip_blit_rect(nullptr, &sx, &sy, &x, &y, &w, &h, b->width, b->height, r->width, r->height, 0))
    return ERR_NONE;
  bitmap_blit(b->bitmap, sx, sy, out->bitmap, x, y, w, h);
  if (b->alpha)
    alpha_copy(b->alpha, sx, sy, out->alpha, x, y, w, h, ALPHA_COPY, 0);
  else if (b->mask)
    mask_copy_rect(b->mask, sx, sy, out->mask, x, y, w, h, MASKVANILLACOPY, nullptr, 0);
  return ERR_NONE;
}

}  // namespace

int cmd_save_anim(VmState* s)
{
  arg_check_count(s, 2, 4, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const std::string file = arg_check_file_name(s, 2, 0, nullptr);
  const int format = arg_opt_int(s, 3, ANMFMT_GIF);
  AnimWriterOptions wo;
  AnimFrameOptions fo;
  if (options_at(s, 4)) {
    read_writer_options(s, 4, &wo);
    read_frame_options(s, 4, &fo);
  }
  // Alpha and a transparent colour exclude each other; WriteAnimFrame makes the same test against
  // the choice stored when the stream was opened.
  if (wo.usealpha && fo.transparency != ANIM_NOCOLOR) return ERR_MASKNALPHA;
  if (!colours_valid(fo)) return ERR_WRONGUSAGE;
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, ref, &a, 0)) return code;
  // A saver plug-in writes its file itself; the built-in formats are
  // written beside the old file and take its place only when whole.
  if (format != ANMFMT_GIF && format != ANMFMT_MJPEG) return save_anim(a, file.c_str(), file.c_str(), format, wo, fo);
  // The writer fills the file called name, while the target still supplies the name part handed to
  // anim_writer_open.
  return save_beside(file.c_str(),
                     [&](const char* name) { return save_anim(a, name, file.c_str(), format, wo, fo); });
}

int cmd_begin_anim_stream(VmState* s)
{
  arg_check_count(s, 4, 6, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const std::string file = arg_check_file_name(s, 2, 0, nullptr);
  const int width = arg_check_int(s, 3), height = arg_check_int(s, 4);
  const int format = arg_opt_int(s, 5, ANMFMT_GIF);
  AnimWriterOptions wo;
  if (options_at(s, 6)) read_writer_options(s, 6, &wo);
  // Tested before an old stream of the same id is touched, so a call with a width of 0 leaves that
  // stream open.
  if (file.empty() || width <= 0 || height <= 0) return ERR_WRONGUSAGE;
  AnimStreamRecord* old = nullptr;
  // The old stream is finished before the new file is opened, which matters when both use the same
  // path. If the opening then fails, the old stream is gone all the same.
  if (!is_automatic_request(ref) && find_stream(ref, &old) == ERR_NONE) stream_free(old);
  auto* r = static_cast<AnimStreamRecord*>(mem_alloc(sizeof(AnimStreamRecord), 1));
  if (!r) return ERR_MEM;
  // The record joins the list only once its writer is open, so on failure freeing its memory is
  // enough.
  if (ErrorCode code = anim_writer_open(r, file.c_str(), path_file_part(file.c_str()), width, height, format, wo)) {
    mem_free(r);
    return code;
  }
  // Kept because an automatic request overwrites ref with {0, r}, the record's own address serving
  // as its identity, and created takes both.
  const ObjectRef requested = ref;
  if (is_automatic_request(ref)) ref = ObjectRef{0, r};
  r->header.type = OBJ_ANIMSTREAM;
  r->header.ref = ref;
  object_list_append(&anim_stream_list, &r->header);
  return created(s, requested, ref);
}

int cmd_write_anim_frame(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const ObjectRef stream_ref = arg_ref(s, 1), brush_ref = arg_ref(s, 2);
  AnimFrameOptions fo;
  int x = 0, y = 0;
  if (options_at(s, 3)) {
    read_frame_options(s, 3, &fo);
    opt_get_int(s, 3, "delay", &fo.delay, nullptr);
    opt_get_int(s, 3, "x", &x, nullptr);
    opt_get_int(s, 3, "y", &y, nullptr);
  }
  if (!colours_valid(fo)) return ERR_WRONGUSAGE;
  AnimStreamRecord* r = nullptr;
  if (ErrorCode code = find_stream(stream_ref, &r)) return code;
  if (r->usealpha && fo.transparency != ANIM_NOCOLOR) return ERR_MASKNALPHA;
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(s, brush_ref, &b, 0)) return code;
  // Resolved before the comparison below, which needs the final position and not the value the
  // caller passed.
  x = resolve_x_coordinate(x, b->width, r->width, 0);
  y = resolve_y_coordinate(y, b->height, r->height, 0);
  // A brush that covers the stream exactly is written without a copy: 320x240 at (0, 0) on a
  // 320x240 stream. At (1, 0), or with any other size, a frame is composed first, since the writer
  // expects bitmaps of at least the stream's size.
  if (x == 0 && y == 0 && b->width == r->width && b->height == r->height)
    return anim_writer_frame(r, b->bitmap, b->mask, b->alpha, fo);
  OwnedTriple frame;
  if (ErrorCode code = compose_frame(r, b, x, y, fo.transparency, &frame)) return code;
  return anim_writer_frame(r, frame.bitmap, frame.mask, frame.alpha, fo);
}

int cmd_finish_anim_stream(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  AnimStreamRecord* r = nullptr;
  if (ErrorCode code = find_stream(arg_ref(s, 1), &r)) return code;
  // The result is that of closing the file, and the reference is no longer found afterwards.
  return stream_free(r);
}

// The loop ends because stream_free unlinks the head each time, even when finishing its file
// fails.
void anim_streams_finish_all()
{
  while (AnimStreamRecord* r = stream_first()) stream_free(r);
}
