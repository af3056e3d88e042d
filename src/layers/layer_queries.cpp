// The layer queries (GetLayerAtPos, LayerExists, GetAttribute's LAYER row),
// CreateLayer, SelectLayer and the commands of video layers.
#include <string_view>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/anim_layers.h"
#include "layers/blit_object.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_seams.h"
#include "layers/output_select.h"
#include "media/anim/anim_layer.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "text/fonts/font_attribute.h"

namespace {

// The returned 1 is the number of values pushed, so a query can end with return push(...).
int push(VmState* s, double v)
{
  vm_push_number(s, v);
  return 1;
}

int push_string(VmState* s, std::string_view text)
{
  vm_push_lstring(s, text.data(), text.size());
  return 1;
}

// The picture a layer argument names its layer in: while a brush, mask or
// alpha plane is the output, the display's own.
BgPicRecord* layer_picture(const OutputState* o)
{
  // With dbuf_active set the current picture is used even if the device kind is a selection.
  return output_kind_is_selection(o->device.kind) && !o->dbuf_active ? o->bgpic : o->current_bgpic;
}

}  // namespace

// Pushes two values, the position and the name of the front-most layer covering the point, or 0
// and an empty name when no layer covers it. Both come from the same layer.
int cmd_get_layer_at_pos(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  if (ErrorCode code = layer_guard(output_current())) return code;
  const DisplayRecord* d = display_current();
  // The rectangles compared below belong to each layer's current state, which is scaled to the
  // display, so the script's coordinates are scaled first: with scale_x 1.5 an x of 100 is tested
  // as 150.
  if (d && d->layerscale && d->scale_width && d->scale_height) {
    x = number_to_i32(x * d->ev.scale_x);
    y = number_to_i32(y * d->ev.scale_y);
  }
  // Front to back; hidden and pending layers count like the others.
  const BgPicRecord* p = current_bgpic();
  int position = 0;
  const char* name = "";
  int n = 1;
  // The list starts at the back-most layer and the loop does not stop at a hit, so a later layer
  // overwrites an earlier one. If layers 2 and 5 both cover the point, 5 is reported. A break here
  // would return the back-most hit instead.
  for (const pmLayer* l = layer_first(p); l; l = layer_next(l), n++) {
    const LayerState* st = l->current;
    // The right and bottom edges are exclusive: drawn_x 10 with drawn_width 5 covers 10 to 14, and
    // an empty rectangle is never hit. The sums are made in 64 bits because position plus size may
    // exceed the int range.
    if (x >= st->drawn_x && int64_t{x} < int64_t{st->drawn_x} + st->drawn_width && y >= st->drawn_y &&
        int64_t{y} < int64_t{st->drawn_y} + st->drawn_height) {
      position = n;
      name = l->name ? l->name : "";
    }
  }
  vm_push_number(s, position);
  vm_push_string(s, name);
  return 2;
}

// Pushes 1 or 0. The lookup gives positions from 1 and 0 for an unknown name, hence the test for
// more than 0.
int cmd_layer_exists(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  if (ErrorCode code = layer_guard(output_current())) return code;
  return push(s, layer_index_by_name(current_bgpic(), name) > 0 ? 1 : 0);
}

namespace {

// The defaults describe a plain layer of colour 0 without planes; frames 0 selects a brush instead
// of an anim.
struct CreateLayerOptions {
  int alpha = 0, mask = 0, clear = 0, frames = 0;
  uint32_t colour = 0;
};

// An anim of frames bitmaps of the colour (with the planes asked for) under
// an automatic id, its first frame drawn as a layer; freed with the layer.
ErrorCode create_anim_layer(VmState* s, int x, int y, int width, int height, const CreateLayerOptions& o,
                            int option_arg)
{
  AnimFrameArrays frames;
  if (!anim_frame_arrays_new(o.frames, &frames)) return ERR_MEM;
  ErrorCode code = ERR_NONE;
  // The starting value of the planes: 0 (invisible) with clear, otherwise 0xFF (fully visible).
  const uint8_t plane = o.clear ? 0 : 0xFF;
  for (int i = 0; i < o.frames && !code; i++) {
    // Each new handle is stored in the arrays before it is tested, so after a failure the cleanup
    // below reaches all that was made so far.
    if (!(frames.bitmaps[i] = bitmap_new(width, height, 0, nullptr))) {
      code = ERR_BITMAP;
      break;
    }
    bitmap_fill_rect(frames.bitmaps[i], 0, 0, width, height, o.colour);
    // With clear the mask stays as mask_new made it; an alpha plane is filled in either case.
    if (o.mask) {
      if (!(frames.masks[i] = mask_new(frames.bitmaps[i], width, height, 1, nullptr, 0)))
        code = ERR_ALLOCMASK;
      else if (plane)
        mask_fill_rect(frames.masks[i], 0, 0, width, height, MASKVISIBLE);
    }
    if (o.alpha) {
      if (!(frames.alphas[i] = alpha_plane_new(width, height, 1, nullptr, 0)))
        code = ERR_ALLOCALPHA;
      else
        alpha_fill_rect(frames.alphas[i], 0, 0, width, height, plane);
    }
  }
  ObjectRef ref = automatic_ref();
  AnimRecord* a = nullptr;
  if (!code)
    code = anim_add_record(&ref, width, height, frames.raw_frames, frames.bitmaps, frames.masks, frames.alphas,
                           o.frames, o.mask ? TRANSPARENT_FROM_MASK : ANIM_NOCOLOR, 0, 0, 0, &a);
  // Until the record exists, the arrays and their bitmaps are released here. After anim_add_record
  // has succeeded, failures go through anim_free_record instead.
  if (code) {
    anim_frame_arrays_free(&frames, o.frames, nullptr);
    return code;
  }
  // No layer shows the anim when this fails, so no later layer removal would purge it and the
  // record is freed at once.
  if ((code = anim_blit_frame(s, ref, x, y, 0, option_arg)) != ERR_NONE) {
    anim_free_record(s, a);
    return code;
  }
  // Marked as if the script had freed it while shown, so the purge takes it with its last layer.
  // This has to follow the drawing: a marked anim that no layer shows yet is just what the purge
  // frees.
  a->freed = 1;
  return ERR_NONE;
}

}  // namespace

int cmd_create_layer(VmState* s)
{
  arg_check_count(s, 4, 5, 0, 0);
  const int x = arg_check_int(s, 1), y = arg_check_int(s, 2);
  const int width = arg_check_int(s, 3), height = arg_check_int(s, 4);
  // 0 stands for no option table; otherwise the index is passed on so that the drawing routine can
  // read its own options from the same table.
  const int option_arg = arg_is_absent(s, 5) ? 0 : 5;
  CreateLayerOptions o;
  if (option_arg) {
    opt_get_int(s, 5, "alphachannel", &o.alpha, nullptr);
    opt_get_int(s, 5, "mask", &o.mask, nullptr);
    opt_get_int(s, 5, "clear", &o.clear, nullptr);
    opt_get_color(s, 5, "color", &o.colour, nullptr);
    opt_get_int(s, 5, "frames", &o.frames, nullptr);
  }
  if (ErrorCode code = layer_guard(output_current())) return code;
  // A layer gets a mask or an alpha channel, not both.
  if (o.frames < 0 || (o.mask && o.alpha)) return ERR_WRONGUSAGE;
  // Even frames 1 makes an anim, of a single frame; 0 goes on to the brush below.
  if (o.frames > 0) return create_anim_layer(s, x, y, width, height, o, option_arg);
  BrushCreateOptions b;
  b.colour = o.colour;
  b.mask = o.mask;
  b.alpha = o.alpha;
  b.clear = o.clear;
  ObjectRef ref = automatic_ref();
  BrushRecord* brush = nullptr;
  if (ErrorCode code = brush_create(s, &ref, width, height, b, &brush)) return code;
  // The brush is marked orphaned only after this succeeds; on failure no layer holds it, so it is
  // freed directly.
  if (ErrorCode code = display_brush_for_layer(s, ref, x, y, option_arg)) {
    brush_free_record(s, brush);
    return code;
  }
  // It lives exactly as long as its layer.
  brush->orphaned = 1;
  return 0;
}

int cmd_select_layer(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  // The selection ends any other first and takes the layer of the display's own picture.
  int position = 0;
  if (ErrorCode code = layer_arg_index_of(s, 1, output_current()->bgpic, &position)) return code;
  const int mode = arg_opt_int(s, 2, SELMODE_NORMAL);
  const int frame = arg_opt_int(s, 3, 0);
  const int alpha_mode = arg_opt_int(s, 4, 0);
  // The layer is handed on as its position in the ObjectRef. A number given by the script has not
  // been checked against the list up to this point.
  return select_output(s, OBJ_LAYER, ObjectRef{position, nullptr}, OBJ_BRUSH, frame, mode, alpha_mode);
}

// Resolves the name in the same picture as cmd_select_layer, so both mean the same layer by it.
int layer_select_plane_arg(VmState* s, int arg, int* position)
{
  return layer_arg_index_of(s, arg, output_current()->bgpic, position);
}

namespace {

// The video-layer commands: the layer must be a VIDEO layer, whose video
// the engine plays, stops, pauses, resumes, seeks or turns louder.
int video_layer(VmState* s, int op, int value)
{
  if (ErrorCode code = layer_guard(output_current())) return code;
  int position = 0;
  if (ErrorCode code = layer_arg_index(s, 1, &position)) return code;
  pmLayer* l = layer_by_index(current_bgpic(), position);
  // layer_arg_index does not check a numeric position, so one outside the list shows up here as
  // NULL.
  if (!l) return ERR_LAYERRANGE;
  if (l->kind != OBJ_VIDEO) return ERR_BADLAYERTYPE;
  const LayerSeams& seams = layer_seams();
  // The operation itself is installed from outside through the seams; until then the commands
  // answer ERR_UNIMPLCMD.
  return seams.video_layer_op ? seams.video_layer_op(s, l, op, value) : ERR_UNIMPLCMD;
}

}  // namespace

namespace {

// PlayLayer (layer) .. SetLayerVolume (layer, volume: 0..64, or a
// percentage of 64 up to 100%), from applets of version 6.0 on.
template <int Op>
int video_layer_command(VmState* s)
{
  // Seek and volume take a value after the layer; the other operations take the layer alone and
  // pass 0 as value.
  constexpr int count = Op == VIDEO_LAYER_SEEK || Op == VIDEO_LAYER_VOLUME ? 2 : 1;
  arg_check_count(s, count, count, 6, 0);
  int value = 0;
  if (Op == VIDEO_LAYER_SEEK) value = arg_check_int(s, 2);
  // A percentage is taken of 64, so 50% becomes 32.
  if (Op == VIDEO_LAYER_VOLUME) value = number_to_i32(arg_number_or_percent(s, 2, 64, 0, nullptr));
  return video_layer(s, Op, value);
}

}  // namespace

int cmd_play_layer(VmState* s) { return video_layer_command<VIDEO_LAYER_PLAY>(s); }
int cmd_stop_layer(VmState* s) { return video_layer_command<VIDEO_LAYER_STOP>(s); }
int cmd_pause_layer(VmState* s) { return video_layer_command<VIDEO_LAYER_PAUSE>(s); }
int cmd_resume_layer(VmState* s) { return video_layer_command<VIDEO_LAYER_RESUME>(s); }
int cmd_seek_layer(VmState* s) { return video_layer_command<VIDEO_LAYER_SEEK>(s); }
int cmd_set_layer_volume(VmState* s) { return video_layer_command<VIDEO_LAYER_VOLUME>(s); }

// Answers one attribute of the layer given as argument 2. The layer is resolved before the
// attribute is looked at, so even ATTR_LAYERS, a property of the picture, needs a valid layer.
int layer_attribute_row(VmState* s, int attr)
{
  const OutputState* o = output_current();
  const bool selection = output_kind_is_selection(o->device.kind) && !o->dbuf_active;
  // During a selection the layers switch is read from the saved state, and counts as off when
  // nothing was saved.
  const bool on = selection ? o->saved.saved && o->saved.layers_on : o->layers_on;
  if (!on) return ERR_NOLAYERS;
  const BgPicRecord* p = layer_picture(o);
  int position = 0;
  if (ErrorCode code = layer_arg_index_of(s, 2, p, &position)) return code;
  const pmLayer* l = layer_by_index(p, position);
  if (!l) return ERR_LAYERRANGE;
  const int kind = static_cast<int>(l->kind);
  const LayerState* base = l->base;
  const LayerState* t = l->transformed;
  const LayerSeams& seams = layer_seams();
  // Text attributes are sorted out before the switch. Only the two text line kinds have them; an
  // OBJ_TEXTOBJECT layer gets ERR_NOTXTLAYER too.
  if (is_font_attribute(attr) || attr == ATTR_TEXT) {
    if (kind != OBJ_PRINT && kind != OBJ_TEXTOUT) return ERR_NOTXTLAYER;
    return seams.text_layer_attribute ? seams.text_layer_attribute(s, l, attr) : ERR_UNIMPLCMD;
  }
  switch (attr) {
    // The placement comes from the base state, before anchor and transform.
    case ATTR_XPOS: return push(s, base->x);
    case ATTR_YPOS: return push(s, base->y);
    case ATTR_WIDTH: return push(s, base->width);
    case ATTR_HEIGHT: return push(s, base->height);
    // The raw values are the rectangle actually drawn under the layer's transform, still without
    // the display's scaling, which is in the current state.
    case ATTR_RAWXPOS: return push(s, t->drawn_x);
    case ATTR_RAWYPOS: return push(s, t->drawn_y);
    case ATTR_RAWWIDTH: return push(s, t->drawn_width);
    case ATTR_RAWHEIGHT: return push(s, t->drawn_height);
    case ATTR_LAYERS: return push(s, layer_count(p));
    case ATTR_LAYERID:
    case ATTR_ZPOS: return push(s, position);
    case ATTR_TYPE: return push(s, kind);
    // Only the hidden flag counts: a pending layer reports 1 although it is not shown yet.
    case ATTR_VISIBLE: return push(s, l->hidden ? 0 : 1);
    case ATTR_GROUP: return push_string(s, layer_group(l));
    case ATTR_NUMFRAMES:
      // The cast to the anim state holds only for this kind; other kinds fall through to the video
      // check.
      if (kind == OBJ_ANIM) return push(s, reinterpret_cast<const AnimLayerState*>(base)->frame.frame_count);
      [[fallthrough]];
    case ATTR_DURATION:
    case ATTR_POSITION:
    case ATTR_FORMAT:
    case ATTR_CANSEEK:
    case ATTR_PLAYING:
    case ATTR_PAUSED:
      if (kind != OBJ_VIDEO) return ERR_BADLAYERTYPE;
      return seams.video_layer_attribute ? seams.video_layer_attribute(s, l, attr) : ERR_UNIMPLCMD;
    case ATTR_CURFRAME:
    case ATTR_FRAMEDELAY: {
      if (kind != OBJ_ANIM) return ERR_NOANMLAYER;
      const AnimLayerFrame& f = reinterpret_cast<const AnimLayerState*>(base)->frame;
      // Frames are stored from 0 and reported from 1: a stored 0 is returned as 1.
      return push(s, attr == ATTR_CURFRAME ? f.frame + 1 : f.delay);
    }
    case ATTR_ID:
      switch (kind) {
        case OBJ_BRUSH:
        case OBJ_ANIM:
        case OBJ_TEXTOBJECT:
        case OBJ_BRUSHPART:
        case OBJ_BGPICPART:
        case OBJ_VECTORPATH:
        case OBJ_VIDEO: return push_object_ref(s, l->object);
        // Shapes and text lines have an empty object reference, so there is no id to return.
        default: return ERR_BADLAYERTYPE;
      }
    default: return ERR_UNKNOWNATTR;
  }
}
