// The "bgpic" script library: its fourteen commands in the order of its
// command table, the BGPIC row of GetAttribute, and the library's opening.
// LoadBGPic is in bgpic_load.cpp, the gradient and texture bodies are shared
// with the brush library (fill_objects.h).
#include "layers/bgpic_library.h"

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/clip_region.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/display_show_bgpic.h"
#include "display/output_state.h"
#include "layers/bgpic_store.h"
#include "layers/blit_object.h"
#include "layers/brush_commands.h"
#include "layers/fill_objects.h"
#include "layers/layer_select.h"
#include "layers/output_select.h"
#include "layers/sprite_list.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/bitmap/bitmap_triple.h"
#include "pixel/bitmap/picture.h"
#include "pixel/geometry/resolve_keep_aspect.h"

namespace {

// Frees the picture a creating command replaces (a numbered id only; a
// missing one is no error, one in use is orphaned).
ErrorCode free_old(VmState* s, ObjectRef ref) { return is_automatic_request(ref) ? ERR_NONE : bgpic_free(s, ref, 0); }

// The picture is looked up before the display, so a bad id is reported even when there is no
// display.
int cmd_display_bgpic(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  int x = 0, y = 0;
  // Both values are overwritten with the unset marker or the script's numbers, so the zeros above
  // never reach display_show_bgpic.
  get_xy_options(s, 2, &x, &y);
  BgPicRecord* p = nullptr;
  if (ErrorCode code = bgpic_find(s, ref, &p, 0)) return code;
  DisplayRecord* d = display_current();
  if (!d) return ERR_FINDDISPLAY;
  return display_show_bgpic(s, d, p, x, y);
}

int cmd_display_bgpic_part(VmState* s)
{
  arg_check_count(s, 5, 8, 0, 0);
  BlitRequest r;
  r.kind = OBJ_BGPICPART;
  r.ref = arg_ref(s, 1);
  r.src_x = arg_check_int(s, 2);
  r.src_y = arg_check_int(s, 3);
  r.width = arg_check_int(s, 4);
  r.height = arg_check_int(s, 5);
  // Left out, the destination equals the source corner, so the part lands where it sits in its own
  // picture.
  r.x = arg_opt_int(s, 6, r.src_x);
  r.y = arg_opt_int(s, 7, r.src_y);
  if (vm_get_top(s) == 8) {
    // A number, or the drawing options with their "layers" field.
    if (vm_type(s, 8) == VM_TTABLE)
      opt_get_int(s, 8, "layers", &r.compose, nullptr);
    else
      r.compose = arg_opt_int(s, 8, 0);
    // Set for both forms of the eighth argument, so the request records its position even when it
    // is a plain number.
    r.option_arg = 8;
  }
  return blit_object(s, r);
}

// All refusals come before the picture is touched. It may be neither shown nor the current drawing
// target, and the two cases have their own error codes.
int cmd_scale_bgpic(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  const ObjectRef ref = arg_ref(s, 1);
  const int smooth = arg_opt_int(s, 4, 0);
  BgPicRecord* p = nullptr;
  // This first lookup asks for no copy because the call may still be refused or turn out to change
  // nothing. The second one, just before the resize, drops LOOKUP_NO_COPY and fills p again.
  if (ErrorCode code = bgpic_find(s, ref, &p, LOOKUP_MODIFY | LOOKUP_NO_COPY)) return code;
  if (bgpic_shown(p)) return ERR_SCALEBGPIC;
  if (bgpic_is_drawing_target(ref)) return ERR_MODIFYABGPIC;
  // Every size goes through the aspect rule before anything changes: a
  // size below 1 left the picture without pixels for the next draw.
  int width = number_to_i32(arg_number_or_percent(s, 2, p->width, 1, nullptr));
  int height = number_to_i32(arg_number_or_percent(s, 3, p->height, 1, nullptr));
  if (ErrorCode code = resolve_keep_aspect(p->width, p->height, &width, &height)) return code;
  // Compared only after the aspect rule, which may alter both numbers. An unchanged size ends
  // here, before the copying lookup and the resize.
  if (width == p->width && height == p->height) return 0;
  if (ErrorCode code = bgpic_find(s, ref, &p, LOOKUP_MODIFY)) return code;  // layers keep the old pixels
  return bgpic_resize(s, p, width, height, smooth);
}

// Serves two entries of the command table, CreateGradientBGPic and CreateRainbowBGPic, so a change
// here affects both.
int cmd_create_gradient_bgpic(VmState* s)
{
  arg_check_count(s, 4, 8, 0, 0);
  return create_gradient_object(s, 0, GradientArgs{1, 5, 6, 2, 3, 4, 7});
}

int cmd_create_textured_bgpic(VmState* s)
{
  arg_check_count(s, 2, 6, 0, 0);
  return create_textured_object(s, 0);
}

// Makes a picture from copies of the brush's pixels, mask and alpha. A vector brush also shares
// its picture with the new record, and one that has been transformed is refused.
int cmd_brush_to_bgpic(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef brush_ref = arg_ref(s, 1);
  ObjectRef ref = arg_new_ref(s, 2);
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(s, brush_ref, &b, 0)) return code;
  if (b->image_type == IMAGETYPE_VECTOR && b->vector_transformed) return ERR_TFVBRUSHBGPIC;
  // Done only once the brush is found and accepted, so a wrong brush does not cost the script the
  // picture already stored under that id.
  if (ErrorCode code = free_old(s, ref)) return code;
  OwnedTriple copy;
  ErrorCode code = bitmap_copy_convert(b->bitmap, b->mask, b->alpha, 0, 0, b->width, b->height, 0, nullptr, nullptr,
                                       &copy.bitmap, &copy.mask, &copy.alpha);
  if (code) return code;
  PictureHandle* picture = b->image_type == IMAGETYPE_VECTOR ? b->picture : nullptr;
  // bgpic_add_record takes ref by address and may fill in the reference it assigned, so the
  // script's original request is kept for created().
  const ObjectRef requested = ref;
  BgPicRecord* p = nullptr;
  code = bgpic_add_record(&ref, b->image_type, b->width, b->height, b->width, picture, copy.bitmap, nullptr,
                          static_cast<uint32_t>(b->transparent_color), copy.mask, copy.alpha, nullptr, &p);
  if (code) return code;
  // The record holds the planes from here on. Clearing the pointers stops copy from freeing them
  // when it goes out of scope; on the error returns above they are still set and copy cleans up.
  copy.bitmap = copy.mask = copy.alpha = nullptr;
  // The new record points at the same picture as the brush, so it needs a reference of its own. It
  // is taken only after the record exists, which leaves nothing to undo on the failure paths.
  picture_ref(picture);
  p->loader = b->loader;
  return created(s, requested, ref);
}

int cmd_bgpic_to_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef source = arg_ref(s, 1);
  ObjectRef ref = arg_new_ref(s, 2);
  BgPicRecord* p = nullptr;
  if (ErrorCode code = bgpic_find(s, source, &p, 0)) return code;
  // A local copy, because it may be lowered to raster below for the new brush while the source
  // picture keeps its own type.
  int image_type = p->image_type;
  if (image_type == IMAGETYPE_VECTOR) {
    // A vector picture converts only at its master size: one made at 640 by 480 and now 320 by 240
    // is refused.
    if (p->width != p->master_width || p->height != p->master_height) return ERR_TFVBGPICBRUSH;
    // A gradient or texture picture has no picture to render again.
    if (!p->picture) image_type = IMAGETYPE_RASTER;
  }
  if (ErrorCode code = free_for_reuse(s, ref)) return code;
  OwnedTriple copy;
  ErrorCode code = bitmap_copy_convert(p->logical_bitmap, p->logical_mask, p->logical_alpha, 0, 0, p->width,
                                       p->height, 0, nullptr, nullptr, &copy.bitmap, &copy.mask, &copy.alpha);
  if (code) return code;
  auto* picture = image_type == IMAGETYPE_VECTOR ? static_cast<PictureHandle*>(p->picture) : nullptr;
  const ObjectRef requested = ref;
  BrushRecord* b = nullptr;
  code = brush_add_record(&ref, image_type, p->width, p->height, p->width, 0, picture, copy.bitmap,
                          static_cast<int32_t>(p->transparent_color), copy.mask, copy.alpha, nullptr, &b);
  if (code) return code;
  // As in cmd_brush_to_bgpic, the planes now belong to the new record and copy must let go of
  // them.
  copy.bitmap = copy.mask = copy.alpha = nullptr;
  picture_ref(picture);
  b->loader = p->loader;
  return created(s, requested, ref);
}

int cmd_create_bgpic(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  ObjectRef ref = arg_new_ref(s, 1);
  const int width = arg_check_int(s, 2), height = arg_check_int(s, 3);
  const uint32_t colour = number_to_u32(arg_opt_number(s, 4, 0));
  // Checked before free_old, so a refused size leaves an existing picture with this id in place.
  if (width < 1 || height < 1) return ERR_WRONGUSAGE;
  if (ErrorCode code = free_old(s, ref)) return code;
  const ObjectRef requested = ref;
  if (ErrorCode code = bgpic_create_plain(&ref, width, height, colour, nullptr)) return code;
  return created(s, requested, ref);
}

int cmd_free_bgpic(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  // Passes 1 where free_old passes 0, the value with which a missing picture is no error.
  return bgpic_free(s, arg_ref(s, 1), 1);
}

// The mode is read before the first argument because it decides whether nil is allowed there: only
// SELMODE_LAYERS accepts it.
int cmd_select_bgpic(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  const int mode = arg_opt_int(s, 2, SELMODE_LAYERS);
  if (mode == SELMODE_LAYERS) {
    // nil: the current display's own picture.
    if (vm_type(s, 1) == VM_TNIL) return select_bgpic_layers(s, nullptr);
    const ObjectRef ref = arg_ref(s, 1);
    return select_bgpic_layers(s, &ref);
  }
  const ObjectRef ref = arg_ref(s, 1);
  // The third argument is read only for the other modes; in layers mode it has no effect.
  return select_output(s, OBJ_BGPIC, ref, OBJ_BRUSH, 0, mode, arg_opt_int(s, 3, 0));
}

int cmd_end_select(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  OutputState* o = output_current();
  // With the display itself as the output device there is no selection to end, and an active
  // double buffer is not ended by this command either.
  if (o->dbuf_active || o->device.kind == OBJ_DISPLAY) return ERR_WRONGUSAGE;
  return end_select(s, o, 0);
}

int cmd_copy_bgpic(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const ObjectRef source = arg_ref(s, 1);
  ObjectRef ref = arg_new_ref(s, 2);
  BgPicRecord* p = nullptr;
  if (ErrorCode code = bgpic_find(s, source, &p, 0)) return code;
  // Must come before free_old, which would otherwise free the source when both ids are the same.
  // An automatic request is exempt, as it names no existing picture.
  if (!is_automatic_request(ref) && object_ref_equal(ref, source)) return ERR_WRONGUSAGE;
  if (ErrorCode code = free_old(s, ref)) return code;
  const ObjectRef requested = ref;
  if (ErrorCode code = bgpic_copy(s, p, &ref, nullptr)) return code;
  return created(s, requested, ref);
}

// Returns 1, the number of values pushed, so a caller can hand it straight back as its own result.
int push(VmState* s, double v)
{
  vm_push_number(s, v);
  return 1;
}

// GetAttribute(#BGPIC, id, attr): what scripts see of a picture.
int bgpic_row(VmState* s, int attr)
{
  BgPicRecord* p = nullptr;
  // The id is argument 2, since argument 1 of GetAttribute is the object type.
  if (ErrorCode code = bgpic_find(s, arg_ref(s, 2), &p, 0)) return code;
  switch (attr) {
    case ATTR_WIDTH: return push(s, p->width);
    case ATTR_HEIGHT: return push(s, p->height);
    case ATTR_TRANSPARENTCOLOR: return push(s, p->transparent_color);
    case ATTR_LAYERS: {
      int count = 0;
      // The layers are counted by walking the list at each query; an empty list gives 0.
      for (ListNode* n = list_head(&p->layers); n; n = list_next(n)) count++;
      return push(s, count);
    }
    case ATTR_TYPE: return push(s, p->image_type);
    case ATTR_HASMASK: return push(s, p->logical_mask ? 1 : 0);
    case ATTR_HASALPHA: return push(s, p->logical_alpha ? 1 : 0);
    case ATTR_CLIPREGION:
      // Without a clip region the script gets -1 in place of an object reference.
      return p->clip_region ? push_object_ref(s, p->clip_region->header.ref) : push(s, -1);
    case ATTR_LOADER:
      // Only the built-in readers open pictures until image plug-ins exist.
      vm_push_string(s, "inbuilt");
      return 1;
    case ATTR_SPRITES: return push(s, sprite_list_count(p));
    default: return ERR_UNKNOWNATTR;
  }
}

}  // namespace

// Leaves both coordinates unset unless the argument at index is a table and also the last one
// given, so a table followed by more arguments is ignored.
void get_xy_options(VmState* s, int index, int* x, int* y)
{
  *x = *y = DISPLAY_POSITION_UNSET;
  if (vm_get_top(s) != index || vm_type(s, index) != VM_TTABLE) return;
  int v = 0;
  // KEEPPOSITION given here means as much as nothing given.
  if (opt_get_int(s, index, "x", &v, nullptr) && v != 100000) *x = v;
  // v still holds the x value here, which does no harm because it is used only when "y" was found.
  // A table with x = 100000 and y = 5 gives an unset x and a y of 5.
  if (opt_get_int(s, index, "y", &v, nullptr) && v != 100000) *y = v;
}

// The pair of nulls closes the list, so new commands go above it.
const CommandTable kBgpicCommands[] = {
    {"DisplayBGPic", cmd_display_bgpic},
    {"DisplayBGPicPart", cmd_display_bgpic_part},
    {"ScaleBGPic", cmd_scale_bgpic},
    {"CreateGradientBGPic", cmd_create_gradient_bgpic},
    {"CreateRainbowBGPic", cmd_create_gradient_bgpic},
    {"CreateTexturedBGPic", cmd_create_textured_bgpic},
    {"BrushToBGPic", cmd_brush_to_bgpic},
    {"BGPicToBrush", cmd_bgpic_to_brush},
    {"CreateBGPic", cmd_create_bgpic},
    {"FreeBGPic", cmd_free_bgpic},
    {"LoadBGPic", cmd_load_bgpic},
    {"SelectBGPic", cmd_select_bgpic},
    {"EndSelect", cmd_end_select},
    {"CopyBGPic", cmd_copy_bgpic},
    {nullptr, nullptr},
};

// Registers the picture store and the attribute row before the commands that work on them; the
// result is that of register_library alone.
ErrorCode bgpic_library_open(VmState* vm)
{
  bgpic_store_register();
  attribute_row_add(OBJ_BGPIC, bgpic_row);
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kBgpicCommands, 0);
  return register_library(kBgpicCommands, "bgpic");
}
