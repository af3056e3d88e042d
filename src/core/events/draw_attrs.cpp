/*
 * Turns the options table of a drawing command into geometry and appearance records, starting from
 * shared defaults that other code can replace. read_object_attrs does the main work: it seeds the
 * records when asked, settles matrix, factors, size and rotation, then reads appearance, and last
 * builds a matrix where one is needed. Its steps write straight into the caller's records, so
 * after an error return they may be partly filled and must not be used. transformed_size later
 * derives the output size from the resulting matrix.
 */
#include "core/events/draw_attrs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/auxlib/auxlib.h"
#include "base/affine_matrix.h"

namespace {

TransformRecord make_default_transform()
{
  TransformRecord t{};
  // With the rest zeroed, ones on the diagonal make this the identity matrix.
  t.matrix[0] = t.matrix[3] = 1;
  t.scalex = t.scaley = 1;
  return t;
}

ObjectAttributes make_default_attrs()
{
  ObjectAttributes a{};
  // The shadow starts switched off, but its colour, size and direction are ready for a script that
  // only turns it on. Sigma is a third of the radius.
  a.shadow = {0, 0x80000000u, 4, SHDWSOUTHEAST, 5.0, 5.0 / 3.0};
  a.border = {0, 0, 2};
  return a;
}

TransformRecord g_transform = make_default_transform();
ObjectAttributes g_attrs = make_default_attrs();
LayerFilterParser g_filter_parser = nullptr;
LayerCountQuery g_layer_count = nullptr;

int clamp255(double v) { return number_to_i32(std::clamp(v, 0.0, 255.0)); }  // NaN gives 0

int absolute(VmState* s, int index)
{
  // A negative index counts from the top and would shift with every push, so it is made absolute:
  // with 5 values, -1 becomes 5. Indexes at or below AUX_REGISTRY are not stack positions and stay
  // as they are.
  return (index < 0 && index > AUX_REGISTRY) ? vm_get_top(s) + index + 1 : index;
}

}  // namespace

void copy_default_transform(TransformRecord* out) { *out = g_transform; }
void copy_default_attrs(ObjectAttributes* out) { *out = g_attrs; }

void set_default_drawing_attrs(const TransformRecord* transform, const ObjectAttributes* attrs)
{
  // A null argument restores the built-in defaults for that record, independently of the other.
  g_transform = transform ? *transform : make_default_transform();
  g_attrs = attrs ? *attrs : make_default_attrs();
}

void set_layer_filter_parser(LayerFilterParser parser) { g_filter_parser = parser; }
void set_layer_count_query(LayerCountQuery query) { g_layer_count = query; }

void init_object_attrs(TransformRecord* transform, ObjectAttributes* attrs, int width, int height,
                       int smooth, int flags)
{
  copy_default_transform(transform);
  if (attrs) copy_default_attrs(attrs);
  transform->width = width;
  transform->height = height;
  // With ATTR_SMOOTH_IF_ROTATED the smoothing value is held back; read_object_attrs applies it
  // once it finds a real rotation.
  if (!(flags & ATTR_SMOOTH_IF_ROTATED)) transform->smooth = smooth;
}

void make_scale_rotate_matrix(TransformRecord* t, int source_width, int source_height)
{
  MatrixScales scales{};
  make_scale_rotate_matrix(t->matrix, t->width, t->height, source_width, source_height, t->scalex, t->scaley,
                           t->rotate, &scales);
  t->non_uniform = scales.non_uniform;
  t->decomposed_x = scales.x;
  t->decomposed_y = scales.y;
  t->matrix_used = 1;
}

ErrorCode read_shadow_attrs(VmState* s, int index, ShadowAttrs* shadow)
{
  int on = 0;
  // A missing or zero shadow key ends here and leaves the record as it was, so a shadow that is on
  // by default stays on.
  if (!opt_get_int(s, index, "shadow", &on, nullptr) || !on) return ERR_NONE;
  shadow->on = 1;
  opt_get_color(s, index, "shadowcolor", &shadow->color, nullptr);
  opt_get_int(s, index, "shadowdir", &shadow->direction, nullptr);
  opt_get_int(s, index, "shadowsize", &shadow->size, nullptr);
  opt_get_double(s, index, "shadowradius", &shadow->radius, nullptr);
  opt_get_double(s, index, "shadowsigma", &shadow->sigma, nullptr);
  // The sigma test is written negated so that NaN is refused as well.
  if (shadow->radius < 1 || shadow->size < 0 || !(shadow->sigma > 0)) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

ErrorCode read_border_attrs(VmState* s, int index, int with_edge_names, BorderAttrs* border)
{
  int on = 0;
  // Unlike the shadow, a border can be switched off here, and its colour and size are read even
  // without the key.
  if (opt_get_int(s, index, "border", &on, nullptr)) border->on = on != 0;
  opt_get_color(s, index, "bordercolor", &border->color, nullptr);
  opt_get_int(s, index, "bordersize", &border->size, nullptr);
  if (with_edge_names) {
    // These names write the same fields as the border keys and are read later, so they win when
    // both are given; outlinethickness wins over edgesize.
    opt_get_color(s, index, "edgecolor", &border->color, nullptr);
    opt_get_int(s, index, "edgesize", &border->size, nullptr);
    opt_get_int(s, index, "outlinethickness", &border->size, nullptr);
  }
  if (border->on && border->size <= 0) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

ErrorCode read_object_attrs(VmState* s, int index, int source_width, int source_height,
                            int target_width, int target_height, int smooth,
                            TransformRecord* t, ObjectAttributes* a, int flags)
{
  // Needed before the comparisons with the stack top below, which would fail for a relative index.
  index = absolute(s, index);
  if (flags & ATTR_INIT) init_object_attrs(t, a, 0, 0, smooth, flags);
  // A target size equal to the source size asks for no scaling.
  if (target_width == source_width) target_width = 0;
  if (target_height == source_height) target_height = 0;
  t->width = target_width;
  t->height = target_height;
  // The options count only as the very last argument; a table followed by more values is ignored.
  bool has_table = vm_get_top(s) == index && vm_type(s, index) == VMAPI_TTABLE;
  // Raises only when a value of another type stands there; leaving the argument out is allowed.
  if ((flags & ATTR_TABLE_REQUIRED) && vm_get_top(s) == index && !has_table)
    arg_raise_index(s, ERR_TABEXPECTED, index);
  bool scaled = target_width > 0 || target_height > 0, rotated = false;
  if (has_table) {
    double m[4];
    int have_matrix = 0;
    opt_get_matrix(s, index, "transform", m, &have_matrix);
    if (have_matrix) {
      if (m[0] == 0 || m[3] == 0) return ERR_WRONGUSAGE;
      // An explicit matrix takes the place of scalex, scaley, width, height and rotate, which are
      // not read in this branch.
      std::memcpy(t->matrix, m, sizeof m);
      std::memcpy(t->explicit_matrix, m, sizeof m);
      t->matrix_used = 1;
    } else {
      int sx = 0, sy = 0;
      opt_get_double(s, index, "scalex", &t->scalex, &sx);
      opt_get_double(s, index, "scaley", &t->scaley, &sy);
      // Zero is refused only for a factor the script gave itself.
      if ((sx && t->scalex == 0) || (sy && t->scaley == 0)) return ERR_WRONGUSAGE;
      if (sx || sy) {
        scaled = true;
        t->width = t->height = 0;  // factors win over any size
      } else if (!(flags & ATTR_NO_SIZE)) {
        int w = 0, h = 0;
        if (opt_get_int(s, index, "width", &w, nullptr)) t->width = w, scaled = true;
        if (opt_get_int(s, index, "height", &h, nullptr)) t->height = h, scaled = true;
      }
      if (!(flags & ATTR_NO_ROTATE) && opt_get_double(s, index, "rotate", &t->rotate, nullptr)) {
        // Full turns are dropped: 450 becomes 90, while 720 becomes 0 and counts as not rotated.
        t->rotate = std::fmod(t->rotate, 360.0);
        rotated = t->rotate != 0;
        if ((flags & ATTR_SMOOTH_IF_ROTATED) && rotated) t->smooth = smooth;
      }
    }
    int sm = 0;
    // Read after the rotation so that an explicit smoothscale overrides the smoothing set there.
    if (opt_get_int(s, index, "smoothscale", &sm, nullptr)) t->smooth = sm != 0;
    opt_get_double(s, index, "anchorx", &t->anchorx, nullptr);
    opt_get_double(s, index, "anchory", &t->anchory, nullptr);
    // Written so that NaN is refused too: it would reach an integer cast.
    if (!(t->anchorx >= 0 && t->anchorx <= 1 && t->anchory >= 0 && t->anchory <= 1)) return ERR_WRONGUSAGE;
    if (a) {
      opt_get_int(s, index, "hidden", &a->hidden, nullptr);
      double v = 0;
      if (opt_get_number_or_percent(s, index, "transparency", 255, 0, &v, nullptr, nullptr))
        a->transparency = clamp255(v);
      if (opt_get_number_or_percent(s, index, "tint", 255, 0, &v, nullptr, nullptr)) {
        a->filters[FILTER_TINT].ints[FILTER_TINT_LEVEL] = clamp255(v);
        // A level of 0 turns the tint off. The colour below can be set without enabling it.
        a->filters[FILTER_TINT].enabled = a->filters[FILTER_TINT].ints[FILTER_TINT_LEVEL] != 0;
      }
      uint32_t tint_colour = 0;
      if (opt_get_color(s, index, "tintcolor", &tint_colour, nullptr))
        a->filters[FILTER_TINT].ints[FILTER_TINT_COLOUR] = static_cast<int32_t>(tint_colour);
      int pos = 0;
      if (opt_get_layer_id(s, index, "insertpos", &pos, nullptr)) {
        if (pos < 0) return ERR_INVINSERT;
        int count = g_layer_count ? g_layer_count(s) : -1;
        // Positions past the end are pulled back to just behind the last layer: with 5 layers, 9
        // becomes 6. A negative count means no limit is known.
        if (count >= 0 && pos > count + 1) pos = count + 1;
        a->insert_position = pos;
      }
      ErrorCode code = read_shadow_attrs(s, index, &a->shadow);
      if (code) return code;
      if ((code = read_border_attrs(s, index, 0, &a->border)) != ERR_NONE) return code;
      if (g_filter_parser && (code = g_filter_parser(s, index, a->filters)) != ERR_NONE) return code;
      // The buffer is larger than the 256-byte name field so that a long name is noticed and
      // refused instead of cut. At most 255 characters reach the strcpy, leaving room for the
      // terminator.
      char name[1024] = {};
      int has_name = 0;
      opt_get_string(s, index, "name", name, sizeof name, &has_name);
      if (has_name) {
        if (std::strlen(name) >= 256) return ERR_NAMETOOLONG;
        std::strcpy(a->name, name);
      }
    }
  }
  if (a) {
    bool filter = false;
    for (const FilterSlot& f : a->filters) filter = filter || f.enabled;
    // Sums up whether any appearance option departs from plain drawing; name and insert position
    // do not count.
    a->changed = a->hidden || a->transparency || filter || a->shadow.on || a->border.on;
  }
  // A matrix read from the table is kept as it is. Where this branch runs, a matrix is built only
  // if scaling or rotation was asked for; otherwise matrix_used is cleared.
  if (!t->matrix_used || !has_table) {
    if (scaled || rotated)
      make_scale_rotate_matrix(t, source_width, source_height);
    else
      t->matrix_used = 0;
  }
  return ERR_NONE;
}

void transformed_size(const TransformRecord* t, int width, int height, int* out_width,
                      int* out_height)
{
  const double* m = t->matrix;
  // Shear, rotation or a negative factor needs the bounding box, since width times factor would be
  // wrong or negative.
  if (m[1] != 0 || m[2] != 0 || m[0] < 0 || m[3] < 0) {
    // The bounding box of the turned or flipped rectangle, as the bitmap
    // transform makes it.
    double w = 0, h = 0;
    transform_box_extent(m, width, height, &w, &h, nullptr, nullptr);
    *out_width = std::max(1, number_to_i32(std::clamp(w, 0.0, 2147483647.0)));
    *out_height = std::max(1, number_to_i32(std::clamp(h, 0.0, 2147483647.0)));
    return;
  }
  // An unscaled size passes through unchanged, even zero. Scaled sizes are at least 1: width 30
  // with factor 0.01 gives 0.3 and so 1. The clamp comes before the conversion to keep large
  // results within 32 bits.
  if (m[0] == 1 && m[3] == 1) {
    *out_width = width;
    *out_height = height;
    return;
  }
  *out_width = std::max(1, number_to_i32(std::clamp(width * m[0], 0.0, 2147483647.0)));
  *out_height = std::max(1, number_to_i32(std::clamp(height * m[3], 0.0, 2147483647.0)));
}
