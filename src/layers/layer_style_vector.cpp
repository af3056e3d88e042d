// The kind keys of a vector-path layer: the path it shows ("id"), its
// colour and draw style, its stroke style and its vector engine, read into
// the job of the working tail; and the same keys for GetLayerStyle. A
// layer keeps its own copy of the path's stream: only a new "id" takes the
// path's records again.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "layers/draw_style.h"
#include "layers/layer_style.h"
#include "layers/layer_style_internal.h"
#include "vector/path_layers.h"
#include "vector/vector_engine.h"
#include "vector/vector_path.h"

namespace {

// A conversion starts from the default stroke style, the draw style and
// colour of a shape layer (or the current draw style) and the current engine.
void start_job(const StyleWork& w, int old_kind, PathRenderJob* job)
{
  // Frees what the job of the new tail holds before the assignment overwrites its pointers.
  vec_job_free(job);
  *job = PathRenderJob{};
  job->style.miter_limit = 10.0;
  if (is_shape_layer_kind(old_kind)) {
    // Read from the live layer, because the tail is already a path state and no longer has the
    // shape's style.
    const auto* shape = reinterpret_cast<const ShapeLayerState*>(w.layer->base);
    job->fill = shape->style;
    job->colour = shape->colour;
  } else {
    job->fill = *draw_style_get();
    job->fill.form_flags &= ~uint32_t{FORM_SHADOW | FORM_EDGE};
  }
  job->engine = job->font_engine = vec_current_engine();
}

// The path's records in place of the job's.
ErrorCode take_stream(const VectorPath* path, PathRenderJob* job)
{
  uint8_t* stream = nullptr;
  if (path->buffer) {
    // Four bytes beyond used are copied as well, so path->buffer must reach that far. With used at
    // 60, 64 bytes are copied and the capacity is 64.
    const size_t bytes = size_t(path->used) + 4;
    if (!(stream = static_cast<uint8_t*>(mem_alloc(bytes, 0)))) return ERR_MEM;
    std::memcpy(stream, path->buffer, bytes);
  }
  // Freed only after the new block exists, so running out of memory leaves the job with its old
  // stream. A path without a buffer leaves a null stream with used and capacity 0.
  mem_free(job->stream);
  job->stream = stream;
  job->used = stream ? path->used : 0;
  job->capacity = stream ? path->used + 4 : 0;
  // A path without a font engine of its own falls back on the job's engine, which must therefore
  // be set before this call, as start_job does.
  job->font_engine = path->font_engine ? path->font_engine : job->engine;
  job->ref = path->header.ref;
  return ERR_NONE;
}

// "dashes": the lengths from index 0; an empty table makes the line solid.
ErrorCode read_dashes(VmState* s, int index, PathStyle* style, bool* changed)
{
  vm_push_string(s, "dashes");
  vm_get_table(s, index);
  const int table = vm_get_top(s);
  // Takes the "dashes" value, and anything above it, off the stack on each return below.
  struct Pop {
    VmState* s;
    int top;
    ~Pop() { vm_set_top(s, top); }
  } pop{s, table - 1};
  const int type = vm_type(s, table);
  if (type == VMAPI_TNIL) return ERR_NONE;
  if (type != VMAPI_TTABLE) {
    set_error_arg_string("dashes");
    return ERR_TABEXPECTED2;
  }
  std::vector<double> lengths;
  for (int i = 0;; i++) {
    vm_raw_get_index(s, table, i);
    const int t = vm_type(s, -1);
    // The number is fetched before the stack is cut back, which removes the value.
    const double v = t == VMAPI_TNUMBER ? vm_to_number(s, -1) : 0;
    vm_set_top(s, table);
    if (t == VMAPI_TNIL) break;
    if (t != VMAPI_TNUMBER) {
      set_error_arg_string("dashes");
      return ERR_NUMTABLEARG;
    }
    if (!std::isfinite(v)) return ERR_WRONGUSAGE;
    lengths.push_back(v);
  }
  const int count = static_cast<int>(lengths.size());
  // A count of zero skips the memcmp, so style->dashes is not read for a solid line. The
  // comparison is by bytes, so 0.0 and -0.0 count as different.
  const bool same = count == style->dash_count &&
                    (count == 0 || std::memcmp(lengths.data(), style->dashes, sizeof(double) * size_t(count)) == 0);
  // Comes before the early return, because a line that is already solid may still carry an offset
  // to be reset.
  if (count == 0 && style->dash_offset != 0) {
    style->dash_offset = 0;
    *changed = true;
  }
  if (same) return ERR_NONE;
  // The new array is filled before the old one is freed, so ERR_MEM leaves the old dashes in
  // place.
  double* dashes = nullptr;
  if (count) {
    if (!(dashes = static_cast<double*>(mem_alloc(sizeof(double) * size_t(count), 0)))) return ERR_MEM;
    std::memcpy(dashes, lengths.data(), sizeof(double) * size_t(count));
  }
  vec_style_free_dash(style);
  style->dashes = dashes;
  style->dash_count = count;
  *changed = true;
  return ERR_NONE;
}

}  // namespace

// Everything is read into the tail's job, and a redraw is marked only at the end, once all keys
// have been accepted.
ErrorCode vector_path_keys(VmState* s, int index, StyleWork* w, bool converted, int old_kind)
{
  PathRenderJob& job = reinterpret_cast<PathLayerState*>(w->tail.get())->job;
  if (converted) start_job(*w, old_kind, &job);
  bool changed = false;
  ObjectRef id{0, nullptr};
  int has_id = 0;
  opt_get_object_ref(s, index, "id", &id, &has_id);
  if (converted && !has_id) return ERR_MISSINGPARAMTR;
  // Naming the path already shown keeps the layer's own copy, so later edits to that path are not
  // picked up this way. A conversion has no copy yet and takes the stream in any case.
  if (has_id && (converted || !object_ref_equal(id, w->object))) {
    VectorPath* path = nullptr;
    if (ErrorCode code = vec_path_find(id, &path)) return code;
    if (ErrorCode code = take_stream(path, &job)) return code;
    w->object = id;
    changed = true;
  }
  uint32_t colour = 0;
  if (opt_get_color(s, index, "color", &colour, nullptr)) {
    changed = changed || colour != job.colour;
    job.colour = colour;
  }
  int style_changed = 0;
  if (ErrorCode code =
          read_layer_form_style(s, index, &job.fill, &w->copy.shadow_on, &w->copy.border_on, &style_changed))
    return code;
  PathStyle& ps = job.style;
  const std::pair<const char*, int32_t*> ints[] = {{"linejoin", &ps.join}, {"linecap", &ps.cap},
                                                   {"fillrule", &ps.fill_rule}};
  for (const auto& [key, field] : ints) {
    int v = 0;
    if (!opt_get_int(s, index, key, &v, nullptr)) continue;
    changed = changed || v != *field;
    *field = v;
  }
  const std::pair<const char*, double*> reals[] = {{"dashoffset", &ps.dash_offset}, {"miterlimit", &ps.miter_limit}};
  for (const auto& [key, field] : reals) {
    double v = 0;
    if (!opt_get_double(s, index, key, &v, nullptr)) continue;
    if (!std::isfinite(v)) return ERR_WRONGUSAGE;
    changed = changed || v != *field;
    *field = v;
  }
  std::string name;
  if (opt_get_string(s, index, "vectorengine", &name, nullptr)) {
    char compared[256];
    // compared receives the name as the search used it, and the error below reports that text.
    const VectorEngine* e = vec_engine_find(name.c_str(), compared, sizeof compared);
    // A foreign engine could never draw the layer.
    if (!e || e->code_kind == VECTOR_CODE_FOREIGN) {
      set_error_arg_string(compared);
      return ERR_FINDPLUGIN;
    }
    changed = changed || e != job.engine;
    job.engine = e;
  }
  // Read after "dashoffset", so an empty "dashes" table resets the offset even when the same table
  // gave one.
  if (ErrorCode code = read_dashes(s, index, &ps, &changed)) return code;
  if (changed || style_changed || converted) w->rerender = true;
  return ERR_NONE;
}

// Reads the live layer's state and adds to the table on top of the stack, under the key names
// vector_path_keys reads.
void push_vector_path_keys(VmState* s, const pmLayer* l)
{
  const PathRenderJob& job = reinterpret_cast<const PathLayerState*>(l->base)->job;
  table_set_object_ref(s, "id", l->object);
  table_set_uint(s, "color", job.colour);
  push_form_style(s, &job.fill);
  table_set_int(s, "linejoin", job.style.join);
  table_set_int(s, "linecap", job.style.cap);
  table_set_int(s, "fillrule", job.style.fill_rule);
  table_set_double(s, "dashoffset", job.style.dash_offset);
  table_set_double(s, "miterlimit", job.style.miter_limit);
  table_set_string(s, "vectorengine", vec_engine_name(job.engine));
  // The key and the new table stay on the stack while the loop fills it, and vm_set_table then
  // stores the pair into the outer table at -3.
  vm_push_string(s, "dashes");
  vm_new_table(s);
  for (int i = 0; i < job.style.dash_count; i++) {
    vm_push_number(s, job.style.dashes[i]);
    // With the number on top, the dash table is at -2. Indices start at 0, as read_dashes expects.
    vm_raw_set_index(s, -2, i);
  }
  vm_set_table(s, -3);
}
