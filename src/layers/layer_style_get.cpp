// GetLayerStyle: a layer's style as the table SetLayerStyle reads, so that
// a table read from a layer and given back leaves it as it was.
#include <algorithm>

#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "display/clip_region.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/anim_layers.h"
#include "layers/layer_list.h"
#include "layers/layer_style.h"
#include "layers/layer_style_internal.h"

namespace {

void set_number_array(VmState* s, const char* key, const double* values, int count)
{
  // Elements are numbered from 0, and a count of 0 still stores an empty table under the key.
  vm_push_string(s, key);
  vm_new_table(s);
  for (int i = 0; i < count; i++) {
    vm_push_number(s, values[i]);
    vm_raw_set_index(s, -2, i);
  }
  vm_set_table(s, -3);
}

void push_kind_keys(VmState* s, const pmLayer* l)
{
  // The kind decides which state type the base really is, so each cast below holds just inside its
  // own branch. Values come from the base state, before any transform, so partwidth can differ
  // from the width written by push_common_keys.
  const int kind = static_cast<int>(l->kind);
  const LayerState* b = l->base;
  if (is_bitmap_layer_kind(kind)) {
    const auto* st = reinterpret_cast<const BitmapLayerState*>(b);
    table_set_object_ref(s, "id", l->object);
    table_set_int(s, "partx", st->source_x);
    table_set_int(s, "party", st->source_y);
    table_set_int(s, "partwidth", b->width);
    table_set_int(s, "partheight", b->height);
  } else if (kind == OBJ_ANIM) {
    // The layer counts frames from 0 and the table from 1, so a stored 0 is given as 1.
    table_set_int(s, "frame", anim_layer_frame(b) + 1);
    table_set_object_ref(s, "id", l->object);
  } else if (kind == OBJ_TEXTOBJECT) {
    table_set_object_ref(s, "id", l->object);
  } else if (kind == OBJ_TEXTOUT || kind == OBJ_PRINT) {
    push_text_style(s, l);
  } else if (kind == OBJ_VECTORPATH) {
    push_vector_path_keys(s, l);
  } else if (is_shape_layer_kind(kind)) {
    const auto* st = reinterpret_cast<const ShapeLayerState*>(b);
    const ShapeLayerGeometry& g = st->geometry;
    table_set_uint(s, "color", st->colour);
    push_form_style(s, &st->style);
    switch (kind) {
      case OBJ_BOX:
        table_set_int(s, "sizex", b->width);
        table_set_int(s, "sizey", b->height);
        // Four equal corners fit in one key: 8, 8, 8, 8 gives roundlevel 8. With 8, 8, 0, 0 the
        // four corner keys are written instead and roundlevel is left out.
        if (std::all_of(g.corners, g.corners + 4, [&](int c) { return c == g.corners[0]; })) {
          table_set_int(s, "roundlevel", g.corners[0]);
        } else {
          const char* names[] = {"cornera", "cornerb", "cornerc", "cornerd"};
          for (int i = 0; i < 4; i++) table_set_int(s, names[i], g.corners[i]);
        }
        break;
      case OBJ_CIRCLE: table_set_int(s, "radius", g.radius_a); break;
      case OBJ_ARC:
        table_set_double(s, "startangle", g.start_angle);
        table_set_double(s, "endangle", g.end_angle);
        table_set_int(s, "clockwise", g.clockwise);
        // An arc has the two radii of an ellipse besides its angles and direction.
        [[fallthrough]];
      case OBJ_ELLIPSE:
        table_set_int(s, "radiusa", g.radius_a);
        table_set_int(s, "radiusb", g.radius_b);
        break;
      case OBJ_LINE:
        table_set_int(s, "x1", g.x1);
        table_set_int(s, "y1", g.y1);
        table_set_int(s, "x2", g.x2);
        table_set_int(s, "y2", g.y2);
        table_set_int(s, "thickness", g.thickness);
        break;
      case OBJ_POLYGON:
        // Each vertex is an x and y pair, so 3 vertices give 6 numbers at 0 to 5, while
        // numvertices stays 3.
        set_number_array(s, "vertices", st->vertices, 2 * st->vertex_count);
        table_set_int(s, "numvertices", st->vertex_count);
        break;
      default: break;
    }
  }
}

void push_common_keys(VmState* s, const pmLayer* l, int position)
{
  const TransformRecord& t = l->transform;
  const LayerState* b = l->base;
  table_set_int(s, "type", static_cast<int>(l->kind));
  // The position comes from the base state, but width and height from the transform record, so
  // these are the sizes the transform asks for.
  table_set_int(s, "x", b->x);
  table_set_int(s, "y", b->y);
  table_set_int(s, "width", t.width);
  table_set_int(s, "height", t.height);
  table_set_double(s, "rotate", t.rotate);
  table_set_double(s, "scalex", t.scalex);
  table_set_double(s, "scaley", t.scaley);
  table_set_double(s, "anchorx", l->anchor_x);
  table_set_double(s, "anchory", l->anchor_y);
  table_set_int(s, "smoothscale", t.smooth);
  const double* e = t.explicit_matrix;
  const double identity[4] = {1, 0, 0, 1};
  // Four zeros mean that no matrix was set. The identity 1, 0, 0, 1 is reported then, as a matrix
  // of zeros would collapse the layer to nothing.
  const bool has_matrix = e[0] != 0 || e[1] != 0 || e[2] != 0 || e[3] != 0;
  set_number_array(s, "transform", has_matrix ? e : identity, 4);
  table_set_int(s, "transparency", l->transparency);
  const FilterSlot& tint = l->filters[FILTER_TINT];
  // A tint that is off reads as level 0, whatever level its slot still holds; the colour is taken
  // from the slot either way.
  table_set_int(s, "tint", tint.enabled ? tint.ints[FILTER_TINT_LEVEL] : 0);
  table_set_uint(s, "tintcolor", static_cast<uint32_t>(tint.ints[FILTER_TINT_COLOUR]));
  table_set_int(s, "hidden", l->hidden);
  if (const ClipRegion* r = b->clip_region)
    table_set_object_ref(s, "clipregion", r->header.ref);
  else
    table_set_int(s, "clipregion", -1);
  table_set_int(s, "shadow", l->shadow_on);
  // The shadow's details appear just while it is on, unlike the border's, which are written in
  // either case.
  if (l->shadow_on) {
    table_set_uint(s, "shadowcolor", l->shadow_color);
    table_set_int(s, "shadowdir", l->shadow_direction);
    table_set_int(s, "shadowsize", l->shadow_size);
    table_set_double(s, "shadowradius", l->shadow_radius);
    table_set_double(s, "shadowsigma", l->shadow_sigma);
  }
  table_set_int(s, "border", l->border_on);
  table_set_uint(s, "bordercolor", l->border_color);
  table_set_int(s, "bordersize", l->border_size);
  // The outline and edge keys repeat the border's size and colour under further names, so all of
  // them have to follow the same two fields.
  table_set_int(s, "outlinethickness", l->border_size);
  table_set_uint(s, "edgecolor", l->border_color);
  table_set_int(s, "edgesize", l->border_size);
  push_layer_filters(s, l->filters);
  const std::string_view group = layer_group(l);
  vm_push_string(s, "group");
  // Pushed with its length, because a string_view need not end in a zero byte.
  vm_push_lstring(s, group.data(), group.size());
  vm_set_table(s, -3);
  table_set_string(s, "name", l->name ? l->name : "");
  table_set_int(s, "z", position);
}

}  // namespace

int cmd_get_layer_style(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  const OutputState* o = output_current();
  const int kind = o->device.kind;
  // While a brush, mask or alpha plane is drawn into, the display's own
  // picture is the one with the layers.
  const bool plane_target = kind == OBJ_BRUSH || kind == OBJ_MASK || kind == OBJ_ALPHACHANNEL;
  // Whether layers are on is asked of the current output, even when the picture is then taken from
  // the display because a brush, mask or alpha plane is the target.
  if (!o->layers_on) return ERR_NOLAYERS;
  BgPicRecord* p = plane_target ? d->output.bgpic : current_bgpic();
  if (!p) return ERR_NOLAYERS;
  int position = 0;
  if (ErrorCode code = layer_arg_index_of(s, 1, p, &position)) return code;
  // The lookup yields a position, not a layer, so the layer is fetched separately and may be null.
  // The position is kept because it is also reported as z.
  const pmLayer* l = layer_by_index(p, position);
  if (!l) return ERR_LAYERRANGE;
  vm_new_table(s);
  push_kind_keys(s, l);
  push_common_keys(s, l, position);
  // One result, the table left on the top. The error returns all come before the table is made, so
  // a failure leaves no half-filled one behind.
  return 1;
}
