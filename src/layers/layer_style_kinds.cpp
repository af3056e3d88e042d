// The kind keys of a style table: "type", then what the layer's kind shows
// (an object and its part, an anim frame, a text object, a shape's colour,
// style and geometry), read into a new state tail of the working copy. A
// key that changes what the layer shows marks it for drawing again.
#include <cmath>
#include <cstring>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/vm/vm.h"
#include "layers/anim_layers.h"
#include "layers/bgpic_store.h"
#include "layers/brush_store.h"
#include "layers/draw_style.h"
#include "layers/gradient_args.h"
#include "layers/layer_list.h"
#include "layers/layer_style.h"
#include "layers/layer_style_internal.h"
#include "media/anim/anim_record.h"
#include "pixel/effects/gradient_fill.h"
#include "text/text_objects.h"

namespace {

// The scratch of the previous table: a polygon's vertex array read but not
// yet handed to a state. Released at the start of every table and at exit.
struct Scratch {
  double* vertices = nullptr;
  // Clearing the pointer lets this run again with nothing left to free, and keeps a later release
  // off an array that has already gone.
  void release()
  {
    mem_free(vertices);
    vertices = nullptr;
  }
};
Scratch g_scratch;

bool is_text_line(int kind) { return kind == OBJ_TEXTOUT || kind == OBJ_PRINT; }

// The kinds a "type" key may convert a layer to, apart from OBJ_VIDEO, which read_kind_keys
// refuses separately.
bool known_kind(int kind)
{
  return is_bitmap_layer_kind(kind) || is_shape_layer_kind(kind) || is_text_line(kind) || kind == OBJ_ANIM ||
         kind == OBJ_TEXTOBJECT || kind == OBJ_VECTORPATH;
}

// The state the table is read into: a copy of the layer's base state for
// the same kind (or the same state form), else a fresh one keeping x, y.
ErrorCode make_tail(StyleWork* w, int old_kind)
{
  const pmLayer* l = w->layer;
  // Kinds of one form share a state layout, so turning a circle into an ellipse or a brush into a
  // brush part keeps all the fields the table does not name.
  const bool same_form = w->kind == old_kind || (is_bitmap_layer_kind(w->kind) && is_bitmap_layer_kind(old_kind)) ||
                         (is_shape_layer_kind(w->kind) && is_shape_layer_kind(old_kind));
  // The copy is made with old_kind because that is the kind l->base was built as.
  LayerState* st = same_form ? layer_state_copy(old_kind, l->base) : layer_state_new(w->kind);
  // Both makers report failure as null. Whether the new kind has an ops entry tells lack of memory
  // from a kind that has no state at all.
  if (!st) return layer_kind_ops(w->kind) ? ERR_MEM : ERR_UNIMPLCMD;
  w->tail = OwnedState(st, StateDeleter{w->kind});
  if (!same_form) {
    st->x = l->base->x;
    st->y = l->base->y;
  }
  return ERR_NONE;
}

ErrorCode bitmap_keys(VmState* s, int index, StyleWork* w, bool converted)
{
  auto* st = reinterpret_cast<BitmapLayerState*>(w->tail.get());
  ObjectRef id{0, nullptr};
  int has_id = 0;
  // A video layer takes no "id". Its part keys are still read below.
  if (w->kind != OBJ_VIDEO) opt_get_object_ref(s, index, "id", &id, &has_id);
  if (converted && w->kind != OBJ_VIDEO && !has_id) return ERR_MISSINGPARAMTR;
  // The size is gathered in locals so that st->head keeps the old one for the comparisons further
  // down.
  int width = st->head.width, height = st->head.height;
  if (has_id) {
    if (w->kind == OBJ_BGPICPART) {
      BgPicRecord* p = nullptr;
      if (ErrorCode code = bgpic_find(s, id, &p, 0)) return code;
      width = p->width, height = p->height;
      w->purge |= PURGE_BGPICS;
    } else {
      BrushRecord* b = nullptr;
      if (ErrorCode code = brush_find(s, id, &b, 0)) return code;
      width = b->width, height = b->height;
      w->purge |= PURGE_BRUSHES;
    }
    // Another image starts from its top left corner. The part keys are read after this, so "partx"
    // and "party" in the same table still take effect.
    if (converted || !object_ref_equal(id, w->object)) {
      w->rerender = true;
      st->source_x = st->source_y = 0;
    }
    w->object = id;
  }
  int part = 0, v = 0;
  int32_t* fields[] = {&st->source_x, &st->source_y, &width, &height};
  const char* keys[] = {"partx", "party", "partwidth", "partheight"};
  for (int i = 0; i < 4; i++) {
    if (!opt_get_int(s, index, keys[i], &v, nullptr)) continue;
    // fields[i] already holds the size of a newly given object, so a part key is compared with
    // that object's full size and not with the old layer's.
    if (v != *fields[i]) w->rerender = true;
    *fields[i] = v;
    part = 1;
  }
  // A part that is not the whole brush makes a BRUSH layer a BRUSHPART layer.
  if (part && w->kind == OBJ_BRUSH &&
      (st->source_x || st->source_y || width != st->head.width || height != st->head.height))
    w->kind = OBJ_BRUSHPART;
  // This has to come before the next line, which overwrites the old size it is compared with. It
  // catches a size that changed through "id" alone.
  if (width != st->head.width || height != st->head.height) w->rerender = true;
  st->head.width = width, st->head.height = height;
  return ERR_NONE;
}

ErrorCode anim_keys(VmState* s, int index, StyleWork* w, bool converted)
{
  auto* st = reinterpret_cast<AnimLayerState*>(w->tail.get());
  ObjectRef id{0, nullptr};
  int has_id = 0;
  opt_get_object_ref(s, index, "id", &id, &has_id);
  if (converted && !has_id) return ERR_MISSINGPARAMTR;
  const bool new_anim = has_id && (converted || !object_ref_equal(id, w->object));
  AnimRecord* a = nullptr;
  // The record is needed even without an "id" key, because the frame count and size below come
  // from it. The layer's present anim is looked up with LOOKUP_ORPHANS, a newly named one without.
  if (ErrorCode code = find_anim(s, has_id ? id : w->object, &a, has_id ? 0 : LOOKUP_ORPHANS)) return code;
  if (has_id) {
    w->object = id;
    w->purge |= PURGE_ANIMS;
  }
  if (new_anim) {
    // The old frame number means nothing in another anim. The reset comes before "frame" is read,
    // so frame 0 (the next one) then steps on from the first frame.
    st->frame.frame = 0;
    w->rerender = true;
  }
  st->frame.frame_count = a->frame_count;
  st->head.width = a->width, st->head.height = a->height;
  int frame = 0;
  // The key counts from 1 and the state from 0. With 5 frames, 3 stores 2, -1 stores 4, and 0
  // steps onward, so a state at 4 wraps to 0. Anything else outside 1 to 5 is ERR_ANIMFRAME.
  if (opt_get_int(s, index, "frame", &frame, nullptr)) {
    int f = 0;
    if (frame == 0)
      f = st->frame.frame + 1 >= a->frame_count ? 0 : st->frame.frame + 1;
    else if (frame == -1)
      f = a->frame_count - 1;
    else if (frame >= 1 && frame <= a->frame_count)
      f = frame - 1;
    else
      return ERR_ANIMFRAME;
    if (f != st->frame.frame) w->rerender = true;
    st->frame.frame = f;
  }
  // Matters when the table gave no "frame" and the anim now has fewer frames than the kept
  // position: position 7 of a 5 frame anim becomes 4.
  if (st->frame.frame >= a->frame_count) st->frame.frame = a->frame_count - 1;
  return ERR_NONE;
}

// Only the object reference and flags of the working copy change here; the tail is left as
// make_tail built it.
ErrorCode textobject_keys(VmState* s, int index, StyleWork* w, bool converted)
{
  ObjectRef id{0, nullptr};
  int has_id = 0;
  opt_get_object_ref(s, index, "id", &id, &has_id);
  if (converted && !has_id) return ERR_MISSINGPARAMTR;
  if (!has_id) return ERR_NONE;
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, id, &t, 0)) return code;
  // Compared before w->object is replaced. Naming the object already shown does not draw it again,
  // though it still sets the purge bit below.
  if (converted || !object_ref_equal(id, w->object)) w->rerender = true;
  w->object = id;
  w->purge |= PURGE_TEXTOBJECTS;
  return ERR_NONE;
}

}  // namespace

void style_bits(uint32_t value, bool clear, uint32_t* bits, int* shadow, int* border)
{
  // The two switches are taken out of value before the bits are merged. Clearing FORM_SHADOW |
  // FORM_EDGE therefore turns both switches off and leaves *bits as it was.
  if (value & FORM_SHADOW) *shadow = !clear;
  if (value & FORM_EDGE) *border = !clear;
  value &= ~uint32_t{FORM_SHADOW | FORM_EDGE};
  if (clear)
    *bits &= ~value;
  else if (value & FORM_NORMAL)
    *bits = FORM_NORMAL;
  else
    *bits = (*bits & ~uint32_t{FORM_NORMAL}) | value;
}

namespace {

// Reads the keys all shapes share, then those of w->kind. Results go to the tail, and the shadow
// and border switches to w->copy, so an error return leaves the live layer untouched.
ErrorCode shape_keys(VmState* s, int index, StyleWork* w, bool converted, int old_kind)
{
  auto* st = reinterpret_cast<ShapeLayerState*>(w->tail.get());
  // Between two shapes the style came over with the copied state. From any other kind the tail is
  // fresh and takes the current draw style, less the shadow and edge bits, which a layer keeps as
  // switches of its own.
  if (converted && !is_shape_layer_kind(old_kind)) {
    st->style = *draw_style_get();
    st->style.form_flags &= ~uint32_t{FORM_SHADOW | FORM_EDGE};
  }
  bool changed = false;
  uint32_t colour = 0;
  if (opt_get_color(s, index, "color", &colour, nullptr)) {
    changed = changed || colour != st->colour;
    st->colour = colour;
  }
  int shape_changed = 0;
  if (ErrorCode code = read_layer_form_style(s, index, &st->style, &w->copy.shadow_on, &w->copy.border_on,
                                             &shape_changed))
    return code;
  ShapeLayerGeometry& g = st->geometry;
  int v = 0, present = 0;
  // Returns whether the key was in the table, not whether it changed the value. The cases below
  // use this for required keys.
  auto key = [&](const char* name, int32_t* field) {
    if (opt_get_int(s, index, name, &v, nullptr)) {
      changed = changed || v != *field;
      *field = v;
      return true;
    }
    return false;
  };
  double d = 0;
  // The return value is taken by the error code, so a caller that must know whether the key was
  // there asks for it again. NaN and infinity are refused before the field is written.
  auto real_key = [&](const char* name, double* field) -> ErrorCode {
    if (!opt_get_double(s, index, name, &d, nullptr)) return ERR_NONE;
    if (!std::isfinite(d)) return ERR_WRONGUSAGE;
    changed = changed || d != *field;
    *field = d;
    return ERR_NONE;
  };
  switch (w->kind) {
    case OBJ_BOX: {
      key("sizex", &st->head.width);
      key("sizey", &st->head.height);
      // Sets all four corners first, so the single corner keys can override it: "roundlevel" 20
      // with "cornerb" 5 gives 20, 5, 20, 20. It counts as a change without comparing.
      if (opt_get_int(s, index, "roundlevel", &v, nullptr)) {
        for (int32_t& c : g.corners) c = v;
        changed = true;
      }
      const char* corners[] = {"cornera", "cornerb", "cornerc", "cornerd"};
      for (int i = 0; i < 4; i++) key(corners[i], &g.corners[i]);
      break;
    }
    case OBJ_CIRCLE:
      present = key("radius", &g.radius_a);
      if (present) g.radius_b = g.radius_a;
      // An arc or ellipse already brought its radii in the copied state. From other kinds there is
      // no radius to fall back on.
      if (converted && !present && old_kind != OBJ_ARC && old_kind != OBJ_ELLIPSE) return ERR_MISSINGPARAMTR;
      break;
    case OBJ_ELLIPSE:
      key("radiusa", &g.radius_a);
      key("radiusb", &g.radius_b);
      break;
    case OBJ_ARC: {
      int start = 0, end = 0;
      if (ErrorCode code = real_key("startangle", &g.start_angle)) return code;
      // Reads the key a second time only to learn whether it was given; real_key has already
      // checked and stored the value.
      start = opt_get_double(s, index, "startangle", &d, nullptr);
      if (ErrorCode code = real_key("endangle", &g.end_angle)) return code;
      end = opt_get_double(s, index, "endangle", &d, nullptr);
      // Both angles are required even when converting from another shape, whereas the radii may be
      // inherited from a circle.
      if (converted && (!start || !end)) return ERR_MISSINGPARAMTR;
      key("clockwise", &g.clockwise);
      const bool a = key("radiusa", &g.radius_a), b = key("radiusb", &g.radius_b);
      if (converted && (!a || !b) && old_kind != OBJ_ARC && old_kind != OBJ_CIRCLE) return ERR_MISSINGPARAMTR;
      break;
    }
    case OBJ_LINE: {
      // The single | is deliberate: || would stop at the first key found and leave the other end
      // points unread.
      const bool p = key("x1", &g.x1) | key("y1", &g.y1) | key("x2", &g.x2) | key("y2", &g.y2);
      key("thickness", &g.thickness);
      if (p) {
        w->line_points = true;
        // The layer sits at the top left of the box around both points. A line from (50, 10) to
        // (20, 40) is placed at x 20, y 10.
        st->head.x = std::min(g.x1, g.x2);
        st->head.y = std::min(g.y1, g.y2);
        w->x_given = w->y_given = true;
        w->x = st->head.x, w->y = st->head.y;
      }
      break;
    }
    case OBJ_POLYGON: {
      vm_push_string(s, "vertices");
      vm_get_table(s, index);
      const int t = vm_type(s, -1);
      if (t == VMAPI_TNIL) {
        vm_set_top(s, vm_get_top(s) - 1);
        if (converted) return ERR_MISSINGPARAMTR;
        break;
      }
      if (t != VMAPI_TTABLE) {
        vm_set_top(s, vm_get_top(s) - 1);
        return ERR_TABEXPECTED;
      }
      const int table = vm_get_top(s);
      int n = 0;
      while (true) {
        // Counts pairs by probing each x, at indices 0, 2, 4 and so on until nil. Six numbers give
        // n = 3. Five also give 3, and the read of index 5 below then fails with ERR_NUMTABLEARG.
        vm_raw_get_index(s, table, 2 * n);
        const bool more = vm_type(s, -1) != VMAPI_TNIL;
        vm_set_top(s, table);
        if (!more) break;
        n++;
      }
      if (n < 1) {
        vm_set_top(s, table - 1);
        return ERR_WRONGUSAGE;
      }
      // Held in g_scratch while it is filled, so that an error return in the loop leaves the array
      // where layer_style_release_scratch can free it.
      g_scratch.vertices = static_cast<double*>(mem_alloc(sizeof(double) * 2 * n, 0));
      if (!g_scratch.vertices) return ERR_MEM;
      for (int i = 0; i < 2 * n; i++) {
        vm_raw_get_index(s, table, i);
        if (vm_type(s, -1) != VMAPI_TNUMBER) {
          set_error_arg_string("vertices");
          vm_set_top(s, table - 1);
          return ERR_NUMTABLEARG;
        }
        g_scratch.vertices[i] = vm_to_number(s, -1);
        vm_set_top(s, table);
      }
      vm_set_top(s, table - 1);
      // The old array goes only once every number has been read.
      mem_free(st->vertices);
      st->vertices = g_scratch.vertices;
      st->vertex_count = n;
      // The state owns the array from here on. Leaving the pointer in the scratch would make the
      // next release free it under the state.
      g_scratch.vertices = nullptr;
      changed = true;
      break;
    }
    default: break;
  }
  if (changed || shape_changed || converted) w->rerender = true;
  return ERR_NONE;
}

}  // namespace

// Shared by shapes and vector paths. *changed covers the FillStyle alone, so a table that only
// flips the shadow or border switch is not reported through it.
ErrorCode read_layer_form_style(VmState* s, int index, FillStyle* style, int* shadow_on, int* border_on,
                                int* changed)
{
  const FillStyle before = *style;
  int v = 0;
  if (opt_get_int(s, index, "formstyle", &v, nullptr))
    style_bits(static_cast<uint32_t>(v), false, &style->form_flags, shadow_on, border_on);
  // Read after "formstyle", so a bit named by both keys ends up cleared.
  if (opt_get_int(s, index, "formstyleclear", &v, nullptr))
    style_bits(static_cast<uint32_t>(v), true, &style->form_flags, shadow_on, border_on);
  if (opt_get_int(s, index, "fillstyle", &v, nullptr)) {
    if (v < FILLNONE || v > FILLTEXTURE) return ERR_WRONGUSAGE;
    style->fill_type = v;
  }
  GradientSpec& g = style->gradient;
  if (opt_get_int(s, index, "gradientstyle", &v, nullptr)) {
    if (v < 0 || v > 4) return ERR_WRONGUSAGE;
    g.style = v;
  }
  opt_get_int(s, index, "gradientangle", &g.angle, nullptr);
  uint32_t c = 0;
  // Giving either end colour drops the stops in between, even when the colour is the same as
  // before.
  if (opt_get_color(s, index, "gradientstartcolor", &c, nullptr)) g.start_color = c, g.stop_count = 0;
  if (opt_get_color(s, index, "gradientendcolor", &c, nullptr)) g.end_color = c, g.stop_count = 0;
  // Must follow "fillstyle", so that a table switching to a gradient has its stops read too, and
  // the colour keys, which would otherwise zero the stop count just read.
  if (style->fill_type == FILLGRADIENT)
    if (ErrorCode code = read_gradient_table(s, index, &g, kGradientOptionKeys, nullptr)) return code;
  opt_get_object_ref(s, index, "texturebrush", &style->texture, nullptr);
  opt_get_int(s, index, "texturex", &style->tail.draw.texture_x, nullptr);
  opt_get_int(s, index, "texturey", &style->tail.draw.texture_y, nullptr);
  *changed = std::memcmp(&before, style, sizeof before) != 0;
  return ERR_NONE;
}

// Writes into the table on top of the stack, under the names read_layer_form_style reads.
void push_form_style(VmState* s, const FillStyle* style)
{
  table_set_int(s, "formstyle", static_cast<int>(style->form_flags));
  table_set_int(s, "fillstyle", style->fill_type);
  table_set_gradient_spec(s, "gradient", style->gradient);
  table_set_object_ref(s, "texturebrush", style->texture);
  table_set_int(s, "texturex", style->tail.draw.texture_x);
  table_set_int(s, "texturey", style->tail.draw.texture_y);
}

void layer_style_release_scratch() { g_scratch.release(); }

// Expects w->kind to hold the layer's kind before the table. The tail is built before any reader
// runs, since the readers cast w->tail to the state of the new kind.
ErrorCode read_kind_keys(VmState* s, int index, StyleWork* w)
{
  const int old_kind = w->kind;
  int kind = old_kind;
  opt_get_int(s, index, "type", &kind, nullptr);
  const bool converted = kind != old_kind;
  // Only a conversion is checked, so a layer that already is a video may still be styled.
  if (converted && (kind == OBJ_VIDEO || !known_kind(kind))) return ERR_WRONGUSAGE;
  w->kind = kind;
  if (converted) w->rerender = true;
  if (ErrorCode code = make_tail(w, old_kind)) return code;
  if (is_bitmap_layer_kind(kind)) return bitmap_keys(s, index, w, converted);
  if (kind == OBJ_ANIM) return anim_keys(s, index, w, converted);
  if (kind == OBJ_TEXTOBJECT) return textobject_keys(s, index, w, converted);
  if (is_shape_layer_kind(kind)) {
    // A shape shows no object, so the reference of the former kind is dropped.
    if (converted && is_shape_layer_kind(old_kind) == false) w->object = ObjectRef{0, nullptr};
    return shape_keys(s, index, w, converted, old_kind);
  }
  if (is_text_line(kind)) return read_text_keys(s, index, w, converted, old_kind);
  if (kind == OBJ_VECTORPATH) return vector_path_keys(s, index, w, converted, old_kind);
  // Every kind with style keys is handled above.
  // tables yet.
  return converted ? ERR_UNIMPLCMD : ERR_NONE;
}
