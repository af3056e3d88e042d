/*
 * Implements the script commands that build, edit, measure, list and draw vector paths. A building
 * command reads its arguments, finds the path by reference and appends one record to the path's
 * byte stream; the style commands change one shared current style instead. Before an engine reads
 * or shifts a stream here, the text records are bound to that engine, because their font handles
 * belong to a single engine. Commands return the number of values they pushed or an error code
 * through the same int. Opening the library sets up the style, the engine and the hooks the
 * commands rely on; closing it frees the paths before the vector fonts.
 */
#include "vector/vector_library.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "base/mem.h"
#include "base/text_encoding.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "layers/draw_library.h"
#include "layers/draw_style.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/font_handle.h"
#include "text/text_style.h"
#include "vector/inbuilt/inbuilt_engine.h"
#include "vector/path_brush.h"
#include "vector/path_layers.h"
#include "vector/vector_engine.h"
#include "vector/vector_path.h"
#include "vector/vector_render.h"

namespace {

// Survives repeated opens: the path list is registered once, and close clears the flag so that a
// later open registers it again.
bool g_list_registered = false;

// Number arguments first .. first + count - 1 (Nil counts as 0). Engines
// turn numbers into 26.6 integers and loop bounds: NaN and infinities are
// ERR_WRONGUSAGE.
ErrorCode nums(VmState* s, int first, int count, double* out)
{
  // A bad value does not stop the loop, so out is filled completely even when the result is an
  // error.
  ErrorCode code = ERR_NONE;
  for (int i = 0; i < count; i++)
    if (!std::isfinite(out[i] = arg_opt_number(s, first + i, 0))) code = ERR_WRONGUSAGE;
  return code;
}

// An argument past the top of the stack and an explicit Nil count the same. The top is compared
// first, so vm_type is asked only about positions that exist.
bool absent(VmState* s, int index) { return vm_get_top(s) < index || vm_type(s, index) == VM_TNIL; }
bool table_at(VmState* s, int index) { return vm_get_top(s) >= index && vm_type(s, index) == VM_TTABLE; }

ErrorCode path_arg(VmState* s, int index, VectorPath** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  return vec_path_find(ref, out);
}

// The path (argument 1) and count numbers after it.
ErrorCode path_numbers(VmState* s, int count, VectorPath** p, double* v)
{
  if (ErrorCode code = path_arg(s, 1, p)) return code;
  return nums(s, 2, count, v);
}

// The id argument: Nil for an automatic id.
bool automatic_id(VmState* s, int index, ObjectRef* ref)
{
  *ref = ObjectRef{0, nullptr};
  // The handle stays null in both cases; a given id is told apart from an automatic one by the
  // return value, not by the id being 0.
  if (absent(s, index)) return true;
  ref->id = arg_check_int(s, index);
  return false;
}

// The stream's text records bound to the engine about to read it.
ErrorCode bind_to(VectorPath* p, const VectorEngine* engine)
{
  // With no engine recorded, from equals engine, and the walk below rewrites nothing; it only
  // checks that the text handles still have their fonts. The new engine is recorded only after the
  // binding has succeeded.
  const VectorEngine* from = p->font_engine ? p->font_engine : engine;
  if (ErrorCode code = vec_path_bind_fonts(p->buffer, p->used, from, engine)) return code;
  p->font_engine = engine;
  return ERR_NONE;
}

// Move and line records: absolute or relative.
template <int Opcode, int Relative>
int cmd_point(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  VectorPath* p;
  double v[2];
  if (ErrorCode code = path_numbers(s, 2, &p, v)) return code;
  PathArg a[3];
  // The relative flag comes first, then the point: RelLineTo with 10 and 5 appends {1, 10, 5}.
  // path_items_next reads the arguments back in this order, so the two must change together.
  a[0].i = Relative, a[1].d = v[0], a[2].d = v[1];
  return vec_path_append(p, Opcode, a);
}

template <int Relative>
int cmd_curve(VmState* s)
{
  arg_check_count(s, 7, 7, 0, 0);
  VectorPath* p;
  double v[6];
  if (ErrorCode code = path_numbers(s, 6, &p, v)) return code;
  PathArg a[7];
  a[0].i = Relative;
  // The flag takes slot 0, so the six coordinates v[0] to v[5] land in a[1] to a[6].
  for (int i = 1; i < 7; i++) a[i].d = v[i - 1];
  return vec_path_append(p, PATHCMD_CURVE, a);
}

template <int Opcode>
int cmd_bare(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  return vec_path_append(p, Opcode, nullptr);
}

// Arcs, circles and ellipses share one record kind. A circle of radius 20 is stored with ra = rb =
// 20, angles 0 to 360 and clockwise 1, so PathItems lists it as an Arc.
int arc(VectorPath* p, double xc, double yc, double ra, double rb, double start, double end, int cw)
{
  PathArg a[7];
  a[0].d = xc, a[1].d = yc, a[2].d = ra, a[3].d = rb, a[4].d = start, a[5].d = end, a[6].i = cw;
  return vec_path_append(p, PATHCMD_ARC, a);
}

int cmd_draw_path(VmState* s)
{
  arg_check_count(s, 3, 5, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  const int x = arg_check_int(s, 2), y = arg_check_int(s, 3);
  double colour;
  if (ErrorCode code = nums(s, 4, 1, &colour)) return code;
  // Passes on the stack position of the options table, or 0 when there is none. A fifth argument
  // of another type counts as no options.
  const int options = table_at(s, 5) ? 5 : 0;
  return vec_path_draw_at(s, ref, x, y, number_to_u32(colour), options);
}

int cmd_start_path(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  const bool automatic = automatic_id(s, 1, &ref);
  VectorPath* p;
  if (ErrorCode code = vec_path_new(s, ref, automatic, &p)) return code;
  // With a given id the script already knows how to name the path, so nothing is pushed. An
  // automatic path is named by its own address, which the script gets as light userdata.
  if (!automatic) return 0;
  vm_push_light_userdata(s, p);
  return 1;
}

int cmd_add_arc(VmState* s)
{
  arg_check_count(s, 7, 8, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  // A missing or Nil direction means clockwise.
  const int cw = absent(s, 8) ? 1 : arg_check_int(s, 8);
  double v[6];
  if (ErrorCode code = nums(s, 2, 6, v)) return code;
  return arc(p, v[0], v[1], v[2], v[3], v[4], v[5], cw);
}

int cmd_add_circle(VmState* s)
{
  arg_check_count(s, 4, 4, 0, 0);
  VectorPath* p;
  double v[3];
  if (ErrorCode code = path_numbers(s, 3, &p, v)) return code;
  return arc(p, v[0], v[1], v[2], v[2], 0, 360, 1);
}

int cmd_add_ellipse(VmState* s)
{
  arg_check_count(s, 5, 5, 0, 0);
  VectorPath* p;
  double v[4];
  if (ErrorCode code = path_numbers(s, 4, &p, v)) return code;
  return arc(p, v[0], v[1], v[2], v[3], 0, 360, 1);
}

int cmd_add_box(VmState* s)
{
  arg_check_count(s, 5, 6, 0, 0);
  VectorPath* p;
  double v[4];
  if (ErrorCode code = path_numbers(s, 4, &p, v)) return code;
  PathArg a[8];
  for (int i = 0; i < 4; i++) a[i].d = v[i];
  // Corners start square. "roundlevel" sets all four, then the single corner keys override it:
  // roundlevel 20 with cornerb 0 gives 20, 0, 20, 20. This relies on opt_get_int leaving its
  // output alone when the key is missing.
  int corners[4] = {};
  if (table_at(s, 6)) {
    int level = 0;
    if (opt_get_int(s, 6, "roundlevel", &level, nullptr))
      for (int& c : corners) c = level;
    const char* names[4] = {"cornera", "cornerb", "cornerc", "cornerd"};
    for (int i = 0; i < 4; i++) opt_get_int(s, 6, names[i], &corners[i], nullptr);
  } else if (!absent(s, 6)) {
    arg_check_table(s, 6);
  }
  for (int i = 0; i < 4; i++) a[4 + i].i = corners[i];
  return vec_path_append(p, PATHCMD_BOX, a);
}

// The member pointer picks the field at compile time, so line join, line cap and fill rule share
// this one setter and the getter after it.
template <int32_t PathStyle::*Field>
int cmd_set_int(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  vec_current_style()->*Field = arg_check_int(s, 1);
  return 0;
}

template <int32_t PathStyle::*Field>
int cmd_get_int(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, vec_current_style()->*Field);
  return 1;
}

int cmd_set_dash(VmState* s)
{
  arg_check_count(s, 2, -1, 0, 0);
  // Argument 1 is the offset and the rest are lengths. The count check asks for at least two
  // arguments, so n - 1 is at least 1 and lengths[0] exists. SetDash with 5, 10, 3 gives n = 3,
  // offset 5 and two lengths, 10 and 3.
  const int n = vm_get_top(s);
  double offset;
  std::unique_ptr<double[]> lengths(new double[size_t(n - 1)]);
  // Both reads come before the style is touched, so a NaN or an infinity leaves the old dash
  // pattern in force.
  if (ErrorCode code = nums(s, 1, 1, &offset)) return code;
  if (ErrorCode code = nums(s, 2, n - 1, lengths.get())) return code;
  PathStyle* style = vec_current_style();
  vec_style_free_dash(style);
  style->dash_offset = 0;
  if (lengths[0] < 0) return 0;  // a solid line
  // The style needs an array of its own from mem_alloc: the temporary one comes from new[] and
  // dies with this call, while this one lasts until vec_style_free_dash.
  auto* dashes = static_cast<double*>(mem_alloc(sizeof(double) * size_t(n - 1), 0));
  if (!dashes) return ERR_MEM;
  std::memcpy(dashes, lengths.get(), sizeof(double) * size_t(n - 1));
  style->dash_offset = offset;
  style->dashes = dashes;
  style->dash_count = n - 1;
  return 0;
}

int cmd_get_dash(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  const PathStyle* style = vec_current_style();
  // A solid line gives the single value -1; a dashed one gives the offset and a table of lengths
  // indexed from 0. The number of results therefore tells the two apart, even if the offset is
  // itself -1.
  if (style->dash_count == 0) {
    vm_push_number(s, -1);
    return 1;
  }
  vm_push_number(s, style->dash_offset);
  vm_new_table(s);
  for (int i = 0; i < style->dash_count; i++) {
    vm_push_number(s, style->dashes[i]);
    vm_raw_set_index(s, -2, i);
  }
  return 2;
}

int cmd_set_miter_limit(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  double limit;
  if (ErrorCode code = nums(s, 1, 1, &limit)) return code;
  vec_current_style()->miter_limit = limit;
  vm_push_number(s, limit);
  return 1;
}

int cmd_get_miter_limit(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, vec_current_style()->miter_limit);
  return 1;
}

int cmd_free_path(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  vec_path_free(s, p);
  return 0;
}

int cmd_clear_path(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  vec_path_clear(p);
  return 0;
}

int cmd_is_path_empty(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  // Having no buffer is what makes a path empty; the measuring and shifting commands make the same
  // test before they pass the stream to an engine.
  vm_push_number(s, p->buffer ? 0 : 1);
  return 1;
}

// Measuring uses the line style and draw style in force now, not the style the path itself
// carries.
PathStyleParams current_params() { return vec_style_params(*vec_current_style(), *draw_style_get()); }

int cmd_get_current_point(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  // These zeros are also the answer for an empty path and for an engine without a current-point
  // entry.
  double x = 0, y = 0;
  if (p->buffer) {
    const VectorEngine* e = vec_current_engine();
    if (ErrorCode code = bind_to(p, e)) return code;
    const PathStyleParams style = current_params();
    vec_engine_current_point(e, p->buffer, &style, &x, &y);
  }
  vm_push_number(s, x);
  vm_push_number(s, y);
  return 2;
}

// The box of the stream under the current engine and style.
ErrorCode extents(VectorPath* p, int fill, int width, double out[4])
{
  const VectorEngine* e = vec_current_engine();
  if (ErrorCode code = bind_to(p, e)) return code;
  const PathStyleParams style = current_params();
  static const double identity[4] = {1, 0, 0, 1};
  // Zeroed so that an engine without an extents entry leaves a box of four zeros rather than stray
  // values.
  PathExtentsRequest r{};
  r.stream = p->buffer;
  r.style = &style;
  r.fill = fill;
  r.strokewidth = width;
  r.matrix = identity;
  vec_engine_get_extents(e, &r);
  out[0] = r.x1, out[1] = r.y1, out[2] = r.x2, out[3] = r.y2;
  return ERR_NONE;
}

// The engine gets the path's own buffer, not a copy. The caller must have ruled out an empty path,
// because the buffer is passed on without a check.
ErrorCode translate(VectorPath* p, double dx, double dy)
{
  const VectorEngine* e = vec_current_engine();
  if (ErrorCode code = bind_to(p, e)) return code;
  TranslatePathRequest r{};
  r.stream = p->buffer;
  r.dx = dx, r.dy = dy;
  vec_engine_translate_path(e, &r);
  return ERR_NONE;
}

int cmd_get_path_extents(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  double box[4] = {};
  // The box depends on the current fill type and line width, so the same path can measure
  // differently after either changes. An empty path yields four zeros without an engine call.
  const FillStyle* fs = draw_style_get();
  if (p->buffer)
    if (ErrorCode code = extents(p, fs->fill_type != FILLNONE, fs->tail.draw.line_width, box)) return code;
  for (double v : box) vm_push_number(s, v);
  return 4;
}

int cmd_copy_path(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  VectorPath* src;
  if (ErrorCode code = path_arg(s, 1, &src)) return code;
  ObjectRef ref;
  const bool automatic = automatic_id(s, 2, &ref);
  // Refuses to copy a numbered path onto its own id: vec_path_new would be asked for an id the
  // source still holds, and the source is read again after that call. A source with a handle is
  // not known by its number, so it passes.
  if (!automatic && !src->header.ref.handle && src->header.ref.id == ref.id) return ERR_WRONGUSAGE;
  VectorPath* copy;
  if (ErrorCode code = vec_path_new(s, ref, automatic, &copy)) return code;
  // The source's snapshot, not the current style.
  vec_style_free(copy->style);
  copy->style = vec_style_dup(src->style);
  // Sized by the source's capacity, not by the bytes in use, because the copy takes over that
  // capacity figure below.
  uint8_t* buffer = src->buffer ? static_cast<uint8_t*>(mem_alloc(size_t(src->capacity), 1)) : nullptr;
  // The buffer does not belong to the copy yet, so it is freed separately before the half-made
  // path goes.
  if (!copy->style || (src->buffer && !buffer)) {
    mem_free(buffer);
    vec_path_free(s, copy);
    return ERR_MEM;
  }
  // The extra 4 bytes are the zero terminator that follows the last record and is not counted in
  // used.
  if (buffer) std::memcpy(buffer, src->buffer, size_t(src->used) + 4);
  copy->buffer = buffer;
  copy->capacity = buffer ? src->capacity : 0;
  copy->used = buffer ? src->used : 0;
  // The copied text records still hold handles of the source's engine. Without this, bind_to would
  // look them up under the wrong engine.
  copy->font_engine = src->font_engine;
  if (!automatic) return 0;
  vm_push_light_userdata(s, copy);
  return 1;
}

int cmd_append_path(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  VectorPath* dst;
  if (ErrorCode code = path_arg(s, 1, &dst)) return code;
  VectorPath* src;
  if (ErrorCode code = path_arg(s, 2, &src)) return code;
  if (dst == src) return ERR_WRONGUSAGE;
  if (!src->buffer || src->used == 0) return 0;
  // Both streams' text under one engine.
  const VectorEngine* e = vec_current_engine();
  // Nothing is appended until both bindings and the reservation have succeeded. The reservation
  // has to come before the copy, since an empty target has no buffer until then; its 4 extra bytes
  // are for the terminator.
  ErrorCode code = bind_to(src, e);
  if (!code) code = bind_to(dst, e);
  if (!code) code = vec_path_reserve(dst, int64_t{src->used} + 4);
  if (code) return code;
  // The first copied record overwrites the target's old terminator. With 100 bytes in the target
  // and 40 in the source, the records go to 100 to 139, used becomes 140, and bytes 140 to 143 are
  // zeroed.
  std::memcpy(dst->buffer + dst->used, src->buffer, size_t(src->used));
  dst->used += src->used;
  std::memset(dst->buffer + dst->used, 0, 4);
  return 0;
}

int cmd_add_text(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  const char* text = arg_check_string(s, 2, nullptr);
  int encoding = text_default_encoding();
  if (table_at(s, 3)) opt_get_int(s, 3, "encoding", &encoding, nullptr);
  else if (!absent(s, 3)) arg_check_table(s, 3);
  // Encoding 0 is converted to UTF-8 below, and 1 is passed on as it is; other values are refused
  // before any font work.
  if (encoding != 0 && encoding != 1) return ERR_WRONGUSAGE;
  FontHandle* font = text_current_font();
  if (!font || font->kind != FONTKIND_TRUETYPE) return ERR_VFONTTYPE;
  const VectorEngine* e = vec_current_engine();
  // A path records one font engine for its whole stream, so the existing text moves to the current
  // engine before a handle made by that engine joins it.
  if (ErrorCode code = bind_to(p, e)) return code;
  void* vfont = nullptr;
  if (ErrorCode code = font_vector_font_get(font, e, &vfont)) return code;
  // The smart pointer frees the converted text on each return from here on. It also holds null
  // when no conversion was asked for, hence the test of encoding next to it.
  std::unique_ptr<char, decltype(&mem_free)> converted(encoding == 0 ? latin1_to_utf8_dup(text) : nullptr, mem_free);
  if (encoding == 0 && !converted) return ERR_MEM;
  PathArg a[3];
  a[0].p = vfont, a[1].i = font->size, a[2].s = converted ? converted.get() : text;
  return vec_path_append(p, PATHCMD_TEXT, a);
}

int cmd_translate_path(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  VectorPath* p;
  double d[2];
  if (ErrorCode code = path_numbers(s, 2, &p, d)) return code;
  if (!p->buffer || (d[0] == 0 && d[1] == 0)) return 0;
  return translate(p, d[0], d[1]);
}

int cmd_normalize_path(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  if (!p->buffer) return 0;
  // Measures with a fixed fill and width of 1 instead of the current fill type and line width. A
  // box whose first corner is at -5, 12 is then shifted by 5, -12, which puts that corner at 0, 0.
  double box[4] = {};
  if (ErrorCode code = extents(p, 1, 1, box)) return code;
  if (box[0] == 0 && box[1] == 0) return 0;
  return translate(p, -box[0], -box[1]);
}

int cmd_force_path_use(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  draw_set_force_path_use(arg_check_int(s, 1));
  return 0;
}

int cmd_set_vector_engine(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const char* name = arg_check_string(s, 1, nullptr);
  char compared[256];
  const VectorEngine* e = vec_engine_find(name, compared, sizeof compared);
  // A foreign engine could never be called: it could never draw.
  if (!e || e->code_kind == VECTOR_CODE_FOREIGN) {
    // Reports the name as it was looked up, extension included. The current engine stays in force
    // on this path.
    set_error_arg_string(compared);
    return ERR_FINDPLUGIN;
  }
  vec_set_current_engine(e);
  return 0;
}

// PathItems' iterator. Upvalues: the path's number, its handle, the byte
// offset of the next record (-1 once exhausted). The path is found at each
// call, so a path cleared, freed or grown meanwhile ends the walk cleanly.
int path_items_next(VmState* s)
{
  double offset = vm_to_number(s, vm_upvalue_index(3));
  // Once the walk has ended, further calls return here without looking for the path.
  if (offset < 0) return 0;
  ObjectRef ref{number_to_i32(vm_to_number(s, vm_upvalue_index(1))), vm_to_userdata(s, vm_upvalue_index(2))};
  VectorPath* p = reinterpret_cast<VectorPath*>(object_list_find(vector_path_list, ref));
  PathRecord r{};
  // The result is the offset just after the record read, so the last record still gives a value of
  // 0 or more and is delivered. The call after it gets a negative offset, as does a path that is
  // gone.
  const int32_t next = p ? vec_record_read(p->buffer, p->used, int32_t(offset), &r) : -1;
  // The new offset is stored before the table is built, so the end of the walk is remembered as
  // well.
  vm_push_number(s, next);
  vm_replace(s, vm_upvalue_index(3));
  if (next < 0) return 0;
  vm_new_table(s);
  auto field = [&](const char* name, double v) { table_set_double(s, name, v); };
  const char* const point_names[] = {"x1", "y1", "x2", "y2", "x3", "y3"};
  switch (r.opcode) {
    case PATHCMD_MOVE:
    case PATHCMD_LINE:
      table_set_string(s, "type", r.opcode == PATHCMD_MOVE ? "MoveTo" : "LineTo");
      field("rel", r.args[0].i), field("x", r.args[1].d), field("y", r.args[2].d);
      break;
    case PATHCMD_CURVE:
      table_set_string(s, "type", "CurveTo");
      field("rel", r.args[0].i);
      for (int i = 0; i < 6; i++) field(point_names[i], r.args[1 + i].d);
      break;
    case PATHCMD_NEWSUBPATH: table_set_string(s, "type", "NewSubPath"); break;
    case PATHCMD_CLOSE: table_set_string(s, "type", "ClosePath"); break;
    // The argument order is the one the arc helper writes: centre, radii, the two angles, then the
    // direction as an integer.
    case PATHCMD_ARC: {
      table_set_string(s, "type", "Arc");
      const char* names[] = {"xc", "yc", "ra", "rb", "start", "end"};
      for (int i = 0; i < 6; i++) field(names[i], r.args[i].d);
      field("clockwise", r.args[6].i);
      break;
    }
    case PATHCMD_BOX: {
      table_set_string(s, "type", "Box");
      const char* names[] = {"x", "y", "width", "height"};
      for (int i = 0; i < 4; i++) field(names[i], r.args[i].d);
      // The key is pushed first, then the table, which stays on top while the four corners are
      // stored at indexes 0 to 3. The raw set at -3 then takes key and table off the stack and
      // leaves the record's table on top.
      vm_push_string(s, "round");
      vm_new_table(s);
      for (int i = 0; i < 4; i++) {
        vm_push_number(s, r.args[4 + i].i);
        vm_raw_set_index(s, -2, i);
      }
      vm_raw_set(s, -3);
      break;
    }
    // The font handle in argument 0 is left out; scripts see only the size and the text.
    case PATHCMD_TEXT:
      table_set_string(s, "type", "Text");
      field("size", r.args[1].i);
      table_set_string(s, "text", r.args[2].s);
      break;
    default: table_set_string(s, "type", ""); break;
  }
  return 1;
}

int cmd_path_items(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  VectorPath* p;
  if (ErrorCode code = path_arg(s, 1, &p)) return code;
  // These three values become the upvalues of path_items_next, which reads them by position, so
  // their order is fixed. The closure holds the path's reference rather than trusting a pointer to
  // it, and an empty path starts at -1, so its first call ends the loop.
  vm_push_number(s, p->header.ref.id);
  if (p->header.ref.handle) vm_push_light_userdata(s, p->header.ref.handle);
  else vm_push_nil(s);
  vm_push_number(s, p->buffer ? 0 : -1);
  vm_push_native_closure(s, path_items_next, 3);
  return 1;
}

int cmd_path_to_brush(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  return path_to_brush(s, 1, 2);
}

// The row with a null name ends the table.
const ConstantTable kVectorConstants[] = {
    {"JOINMITER", nullptr, PATH_JOINMITER},
    {"JOINROUND", nullptr, PATH_JOINROUND},
    {"JOINBEVEL", nullptr, PATH_JOINBEVEL},
    {"CAPBUTT", nullptr, PATH_CAPBUTT},
    {"CAPROUND", nullptr, PATH_CAPROUND},
    {"CAPSQUARE", nullptr, PATH_CAPSQUARE},
    {"FILLRULEWINDING", nullptr, PATH_FILLRULEWINDING},
    {"FILLRULEEVENODD", nullptr, PATH_FILLRULEEVENODD},
    {nullptr, nullptr, 0},
};

void free_vector_font(void* engine, void* font) { font_vector_font_free(engine, font); }

}  // namespace

// Variants that differ only in opcode, relative flag or style field are instances of one template.
// The row of nulls ends the table, so new commands go above it.
const CommandTable kVectorCommands[] = {
    {"MoveTo", cmd_point<PATHCMD_MOVE, 0>},
    {"LineTo", cmd_point<PATHCMD_LINE, 0>},
    {"CurveTo", cmd_curve<0>},
    {"RelMoveTo", cmd_point<PATHCMD_MOVE, 1>},
    {"RelLineTo", cmd_point<PATHCMD_LINE, 1>},
    {"RelCurveTo", cmd_curve<1>},
    {"DrawPath", cmd_draw_path},
    {"StartPath", cmd_start_path},
    {"StartSubPath", cmd_bare<PATHCMD_NEWSUBPATH>},
    {"ClosePath", cmd_bare<PATHCMD_CLOSE>},
    {"AddArcToPath", cmd_add_arc},
    {"AddCircleToPath", cmd_add_circle},
    {"AddEllipseToPath", cmd_add_ellipse},
    {"AddBoxToPath", cmd_add_box},
    {"SetLineJoin", cmd_set_int<&PathStyle::join>},
    {"SetLineCap", cmd_set_int<&PathStyle::cap>},
    {"SetDash", cmd_set_dash},
    {"SetFillRule", cmd_set_int<&PathStyle::fill_rule>},
    {"FreePath", cmd_free_path},
    {"ClearPath", cmd_clear_path},
    {"IsPathEmpty", cmd_is_path_empty},
    {"GetCurrentPoint", cmd_get_current_point},
    {"GetPathExtents", cmd_get_path_extents},
    {"CopyPath", cmd_copy_path},
    {"AppendPath", cmd_append_path},
    {"AddTextToPath", cmd_add_text},
    {"TranslatePath", cmd_translate_path},
    {"NormalizePath", cmd_normalize_path},
    {"ForcePathUse", cmd_force_path_use},
    {"SetVectorEngine", cmd_set_vector_engine},
    {"PathItems", cmd_path_items},
    {"PathToBrush", cmd_path_to_brush},
    {"GetFillRule", cmd_get_int<&PathStyle::fill_rule>},
    {"GetLineJoin", cmd_get_int<&PathStyle::join>},
    {"GetLineCap", cmd_get_int<&PathStyle::cap>},
    {"GetDash", cmd_get_dash},
    {"SetMiterLimit", cmd_set_miter_limit},
    {"GetMiterLimit", cmd_get_miter_limit},
    {nullptr, nullptr},
};

ErrorCode vector_library_open(VmState* vm)
{
  vec_style_reset_current();
  vec_set_current_engine(vec_inbuilt_engine());
  // The record is shared and can be changed through its pointer, so each open sets the flags
  // again.
  vec_inbuilt_engine()->vector_flags = VECTORFLAG_MATRIX;
  fonts_set_vector_font_free(free_vector_font);
  draw_set_vec_shape_drawer(vec_draw_shape);
  path_layers_install();
  vec_inbuilt_install_shapes();
  register_commands(vm, nullptr, kVectorCommands, 0);
  ErrorCode code = register_library(kVectorCommands, "vectorgraphics");
  if (code) return code;
  register_constants(vm, kVectorConstants, 0);
  if (!g_list_registered) {
    // The flag is set only after the registration succeeds, so close does not unregister a list
    // that was never registered.
    if ((code = register_object_list(&vector_path_list)) != ERR_NONE) return code;
    g_list_registered = true;
  }
  return ERR_NONE;
}

// Paths go first, while the vector fonts their text records point to still exist. The loop takes
// the head of the list each time and ends only because vec_path_free unlinks it.
void vector_library_close(VmState* vm)
{
  while (vector_path_list) vec_path_free(vm, reinterpret_cast<VectorPath*>(vector_path_list));
  vec_style_free_dash(vec_current_style());
  fonts_free_vector_fonts();
  draw_set_vec_shape_drawer(nullptr);
  vec_inbuilt_remove_shapes();
  draw_set_force_path_use(0);
  // Drops a pointer to a plug-in's engine that would otherwise outlast the library.
  vec_set_current_engine(vec_inbuilt_engine());
  if (g_list_registered) {
    unregister_object_list(&vector_path_list);
    g_list_registered = false;
  }
}
