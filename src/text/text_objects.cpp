/*
 * Keeps texts that were rendered once into planes (a bitmap with an optional mask and alpha) in
 * one linked list, and serves the script commands, layers and anim frames that use them. A create
 * or copy makes its planes first, hands them to a new record under an automatic reference, and
 * swaps in the requested id only when nothing can fail any more. Scaling and rotating look the
 * object up for modification, which settles locks and layer copies, then render the saved text
 * again from the base size. Freeing either destroys a record or orphans it until the layer purge
 * finds no layer using it.
 */
#include "text/text_objects.h"

#include <cmath>
#include <cstring>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/objects/object_data.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/coordinates.h"
#include "display/output_state.h"
#include "display/safe_blit.h"
#include "display/special_position.h"
#include "layers/brush_commands.h"
#include "layers/dirty_rects.h"
#include "layers/filter_chain.h"
#include "layers/layer_list.h"
#include "layers/layer_seams.h"
#include "layers/layer_transform.h"
#include "layers/layer_use.h"
#include "layers/object_effects.h"
#include "layers/output_select.h"
#include "media/anim/anim_objects.h"
#include "pixel/bitmap/bitmap_geometry.h"
#include "pixel/geometry/resolve_keep_aspect.h"
#include "stdlib/string/string_chars.h"
#include "text/fonts/font_attribute.h"
#include "text/layout/text_draw.h"
#include "text/text_layers.h"
#include "text/text_style.h"

// Head of the list, linked through header.next. It holds live and orphaned records alike, so a
// search by id has to look at the deleted flag as well.
ObjectHeader* text_object_list = nullptr;

namespace {

// These casts hold only while header stays the first member of TextObjectRecord.
TextObjectRecord* first() { return reinterpret_cast<TextObjectRecord*>(text_object_list); }
TextObjectRecord* next(const TextObjectRecord* t) { return reinterpret_cast<TextObjectRecord*>(t->header.next); }

// Orphans are skipped here whatever their reference, so they can neither block an id nor be freed
// a second time through it.
TextObjectRecord* find_live(ObjectRef ref)
{
  for (TextObjectRecord* t = first(); t; t = next(t))
    if (!t->deleted && object_ref_equal(t->header.ref, ref)) return t;
  return nullptr;
}

// For planes that no record has taken over yet. Once record_add succeeds the record owns them and
// this must not be called on them; the reset drops the stale pointers.
void planes_free(TextObjectBitmaps* b)
{
  bitmap_free(b->bitmap);
  plane_free(b->mask);
  plane_free(b->alpha);
  *b = TextObjectBitmaps{};
}

// Does not touch the list: the caller unlinks the record first, or the list would keep a pointer
// to freed memory. Without a VM state the object data is left alone.
void record_free(VmState* s, TextObjectRecord* t)
{
  bitmap_free(t->bitmap);
  plane_free(t->mask);
  plane_free(t->alpha);
  text_job_release(&t->saved);
  if (s) objdata_free_all(s, &t->header.data);
  mem_free(t);
}

// A new record at the tail taking over the planes and the saved text.
TextObjectRecord* record_add(ObjectRef* ref, const TextObjectBitmaps& planes, const TextJob& saved)
{
  // The memory comes zero-filled, so lock_count, deleted and the object data need no setting
  // below.
  auto* t = static_cast<TextObjectRecord*>(mem_alloc(sizeof(TextObjectRecord), 1));
  if (!t) return nullptr;
  // The record's own address serves as the automatic reference. It is unique among existing
  // records and known only after the allocation, which is why the caller's reference is written
  // back here.
  if (is_automatic_request(*ref)) *ref = ObjectRef{0, t};
  t->header.type = OBJ_TEXTOBJECT;
  t->header.ref = *ref;
  t->bitmap = planes.bitmap, t->mask = planes.mask, t->alpha = planes.alpha;
  // The base size starts equal to the current size. That is right for a fresh rendering;
  // textobject_copy puts the source's base back afterwards.
  t->width = t->base_width = planes.width;
  t->height = t->base_height = planes.height;
  t->left_offset = planes.left_offset;
  t->top_offset = planes.top_offset;
  t->saved = saved;
  copy_default_transform(&t->transform);
  object_list_append(&text_object_list, &t->header);
  return t;
}

// Adapts textobject_copy to the callback that layers_copy_on_write takes. The copy gets an
// automatic reference, and *copy is written only on success.
ErrorCode copy_for_layers(VmState* s, void* record, void** copy)
{
  ObjectRef ref = automatic_ref();
  TextObjectRecord* c = nullptr;
  ErrorCode code = textobject_copy(s, static_cast<const TextObjectRecord*>(record), &ref, &c);
  if (!code) *copy = c;
  return code;
}

// A numbered id about to be reused: ERR_LOCKEDOBJ for a locked object,
// checked before anything is made so that a refusal changes nothing.
ErrorCode check_reusable(ObjectRef ref)
{
  // An automatic request names no existing object, so there is nothing to refuse.
  if (is_automatic_request(ref)) return ERR_NONE;
  const TextObjectRecord* old = find_live(ref);
  return old && old->lock_count ? ERR_LOCKEDOBJ : ERR_NONE;
}

// A record made under an automatic reference takes the numbered id asked
// for once the old object of that id is gone.
ErrorCode take_id(VmState* s, TextObjectRecord* made, ObjectRef requested)
{
  // The record already carries its own address as reference, so it simply keeps it.
  if (is_automatic_request(requested)) return ERR_NONE;
  // Report 0 makes an unused id no error. If the old object is refused, the new record keeps its
  // automatic reference and the caller frees it.
  if (ErrorCode code = textobject_free_or_orphan(s, requested, 0)) return code;
  made->header.ref = requested;
  return ERR_NONE;
}

// ---- Rendering the saved text again ---------------------------------------------------------

// The saved text rendered as the transform asks (bitmap-only, no bounds):
// on success the object takes the new planes; on failure nothing changes.
ErrorCode rerender(VmState* s, TextObjectRecord* t, TransformRecord transform)
{
  // The matrix is worked out from the base size and not from the current one, so repeated scaling
  // does not build up error. A text of 100 by 40 scaled to 200 by 80 and then to 50 by 20 is
  // rendered the second time as half of 100 by 40. transform is a by-value copy, so the object's
  // own stays intact if the rendering fails.
  make_scale_rotate_matrix(&transform, t->base_width, t->base_height);
  transform_check_uniform(&transform);
  TextObjectBitmaps planes{};
  const ErrorCode code = text_draw(s, nullptr, nullptr, &t->saved, OBJ_TEXTOBJECT, 0, &transform, nullptr,
                                   TEXTDRAW_BITMAP_ONLY | TEXTDRAW_NO_BOUNDS, &planes);
  if (code) return code;
  // The old planes go only now that the new ones exist; freeing them earlier would leave the
  // object without a picture after a failed rendering.
  bitmap_free(t->bitmap);
  plane_free(t->mask);
  plane_free(t->alpha);
  t->bitmap = planes.bitmap, t->mask = planes.mask, t->alpha = planes.alpha;
  t->width = planes.width, t->height = planes.height;
  t->left_offset = planes.left_offset, t->top_offset = planes.top_offset;
  // A turned object drops its drawing offsets, so its planes start exactly at its position. With
  // 90 the offsets become 0; with 0 or 360 the remainder is 0 and the rendered offsets stay.
  if (std::fmod(transform.rotate, 360.0) != 0) t->left_offset = t->top_offset = 0;
  t->transform = transform;
  return ERR_NONE;
}

// ---- Drawing without layers -----------------------------------------------------------------

ErrorCode blit_planes(VmState* s, const TextObjectRecord* t, int x, int y, const ObjectAttributes* attrs)
{
  OutputState* o = output_current();
  const BitmapHandle *bitmap = t->bitmap, *mask = t->mask, *alpha = t->alpha;
  // Must live until the blit is done, because with effects the three plane pointers are taken from
  // it.
  OwnedPlanes owned;
  const bool effects = attrs && (attrs->transparency || filters_any_enabled(attrs->filters));
  // Filters and transparency work on a copy, so the object's stored planes stay unchanged for the
  // next display. Without effects the stored planes are blitted directly and no copy is made.
  if (effects) {
    if (ErrorCode code = copy_planes(bitmap, mask, alpha, 0, 0, t->width, t->height, &owned)) return code;
    if (ErrorCode code = apply_filter_transparency(attrs, &owned)) return code;
    bitmap = owned.bitmap, mask = owned.mask, alpha = owned.alpha;
  }
  // With no current background picture nothing is drawn, and that counts as success.
  const BgPicRecord* p = o->current_bgpic;
  if (!p) return ERR_NONE;
  add_display_dirty_rect(x, y, t->width, t->height);  // for the next Flip
  return safe_blit(s, bitmap, 0, 0, o->device.target_bitmap, x, y, t->width, t->height, t->width, t->height, p->width,
                   p->height, SBLIT_HW_DBUF | SBLIT_LAYERS | SBLIT_BACK_BUFFER, mask, alpha, p->clip_region);
}

// ---- GetAttribute, anim frames ------------------------------------------------------------------

int attribute_row(VmState* s, int attr)
{
  // The object's id is the script's second argument. Attributes other than width, height and text
  // are answered by the font of the saved style, so they describe the text as it was made and not
  // the current style.
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, ref, &t, 0)) return code;
  switch (attr) {
    case ATTR_WIDTH: return attribute_number(s, t->width);
    case ATTR_HEIGHT: return attribute_number(s, t->height);
    case ATTR_TEXT: vm_push_string(s, t->saved.text ? t->saved.text : ""); return 1;
    default: return font_attribute(s, t->saved.style.font, attr);
  }
}

// Presents the object as an animation of one frame. The three arrays are the record's own pointer
// fields, so they are borrowed: they last as long as the record and follow it when it is rendered
// again.
ErrorCode anim_frames(VmState* s, ObjectRef ref, AnimFrameSource* out)
{
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, ref, &t, 0)) return code;
  out->width = t->width, out->height = t->height, out->frame_count = 1;
  out->bitmaps = &t->bitmap;
  out->masks = &t->mask;
  out->alphas = &t->alpha;
  return ERR_NONE;
}

// ---- Command helpers ----------------------------------------------------------------------------

int checked_encoding(int encoding) { return encoding == 0 || encoding == ENCODING_UTF8; }

}  // namespace

ErrorCode textobject_find(VmState* s, ObjectRef ref, TextObjectRecord** out, int flags)
{
  // The tests run in a fixed order: match, deleted, locked, copy. The lock is tested before the
  // copy, so a refused change leaves no private copy behind.
  for (TextObjectRecord* t = first(); t; t = next(t)) {
    if (!object_ref_equal(t->header.ref, ref)) continue;
    if (!(flags & LOOKUP_ORPHANS) && t->deleted) continue;
    if ((flags & LOOKUP_MODIFY) && t->lock_count) return ERR_LOCKEDOBJ;
    // The caller goes on to change the original, which *out still names, while the layers keep the
    // old look in the copy. copy stays null when none was made. The copy is marked deleted because
    // the purge frees deleted records only; unmarked, it would stay in the list after its last
    // layer had gone.
    if ((flags & LOOKUP_MODIFY) && !(flags & LOOKUP_NO_COPY)) {
      void* copy = nullptr;
      if (ErrorCode code = layers_copy_on_write(s, OBJ_TEXTOBJECT, ref, copy_for_layers, t, &copy)) return code;
      if (copy) static_cast<TextObjectRecord*>(copy)->deleted = 1;
    }
    *out = t;
    return ERR_NONE;
  }
  return object_not_found(ref, ERR_FINDTEXTOBJECT);
}

ErrorCode textobject_free_or_orphan(VmState* s, ObjectRef ref, int report)
{
  TextObjectRecord* t = find_live(ref);
  if (!t) return report ? object_not_found(ref, ERR_FINDTEXTOBJECT) : ERR_NONE;
  if (t->lock_count) return ERR_LOCKEDOBJ;
  // A nonzero result means layers show the object and now refer to it by its address. The record
  // must take that same reference, since layer lookups with LOOKUP_ORPHANS and the purge both
  // match on header.ref.
  if (retarget_layers_of(OBJ_TEXTOBJECT, ref, t)) {
    t->header.ref = ObjectRef{0, t};
    t->deleted = 1;
  } else {
    // No layer refers to the object, so it can go at once.
    textobject_free(s, t);
  }
  return ERR_NONE;
}

void textobject_free(VmState* s, TextObjectRecord* t)
{
  object_list_unlink(&text_object_list, &t->header);
  record_free(s, t);
}

void textobject_purge_freed(VmState* s)
{
  TextObjectRecord* t = first();
  while (t) {
    // The successor is read before the record may be freed, as its next pointer is gone
    // afterwards.
    TextObjectRecord* after = next(t);
    // Both conditions matter: a live object without layers still belongs to the script, and an
    // orphan with a layer is still on show.
    if (t->deleted && !find_layer_using(OBJ_TEXTOBJECT, t->header.ref, nullptr, nullptr, nullptr))
      textobject_free(s, t);
    t = after;
  }
}

ErrorCode textobject_copy(VmState* s, const TextObjectRecord* source, ObjectRef* ref, TextObjectRecord** out)
{
  // The plane pointers start empty and are filled by the conversion; the sizes and offsets are the
  // source's current ones.
  TextObjectBitmaps planes{nullptr, nullptr, nullptr, source->width, source->height, source->left_offset,
                           source->top_offset};
  ErrorCode code = bitmap_copy_convert(source->bitmap, source->mask, source->alpha, 0, 0, source->width,
                                       source->height, 0, nullptr, nullptr, &planes.bitmap, &planes.mask,
                                       &planes.alpha);
  if (code) return code;
  TextJob saved{};
  // A TextJob owns its text and tables, so the copy needs its own; sharing them would free them
  // twice.
  if (!text_job_clone(source->saved, &saved)) {
    planes_free(&planes);
    return ERR_MEM;
  }
  ObjectRef made = *ref;
  TextObjectRecord* c = record_add(&made, planes, saved);
  // Until record_add succeeds the planes and the saved text belong to this function. From then on
  // the record owns them, and a later failure frees the record alone.
  if (!c) {
    planes_free(&planes);
    text_job_release(&saved);
    return ERR_MEM;
  }
  // record_add took the current size as the base. For a source made at 100 by 40 and now 200 by
  // 80, the base goes back to 100 by 40, so that 50 percent of the copy is 50 by 20 as it is for
  // the source.
  c->base_width = source->base_width;
  c->base_height = source->base_height;
  c->transform = source->transform;
  if (s && (code = objdata_copy(s, source->header.data, &c->header.data)) != ERR_NONE) {
    textobject_free(s, c);
    return code;
  }
  *ref = made;
  if (out) *out = c;
  return ERR_NONE;
}

// A count and not a flag, so that holders may overlap: with two locks, the first unlock leaves 1
// and the object still refuses changes.
void textobject_lock(TextObjectRecord* t) { t->lock_count++; }
void textobject_unlock(TextObjectRecord* t)
{
  if (t->lock_count > 0) t->lock_count--;
}

ErrorCode textobject_display(VmState* s, ObjectRef ref, int x, int y, const TransformRecord* transform,
                             const ObjectAttributes* attrs)
{
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, ref, &t, 0)) return code;
  TransformRecord tr;
  if (transform)
    tr = *transform;
  else
    copy_default_transform(&tr);
  OutputState* o = output_current();
  if (output_needs_prepare(o))
    if (ErrorCode code = prepare_output_target(s)) return code;
  const int ax = resolve_x_coordinate(x, t->width, 0, tr.anchorx);
  const int ay = resolve_y_coordinate(y, t->height, 0, tr.anchory);
  // The layer receives the position before the anchor shift and gets the anchor through the
  // transform; shifting here as well would apply it twice.
  if (o->layers_on) {
    void* layer = nullptr;
    if (ErrorCode code = textobject_layer_add(s, ref, ax, ay, &tr, attrs, -1, 0, &layer)) return code;
    return text_layer_show(s, static_cast<pmLayer*>(layer));
  }
  // Without layers the anchor and the drawing offsets are applied here. A shifted position of 200
  // with a left offset of -3 starts the planes at 197.
  const int px = shift_by_anchor(ax, t->width, tr.anchorx, -1) + t->left_offset;
  const int py = shift_by_anchor(ay, t->height, tr.anchory, -1) + t->top_offset;
  return blit_planes(s, t, px, py, attrs);
}

ErrorCode textobject_layer_add(VmState* s, ObjectRef ref, int x, int y, const TransformRecord* transform,
                               const ObjectAttributes* attrs, int insert_position, int options, void** layer_out)
{
  if (layer_out) *layer_out = nullptr;
  TextObjectRecord* t = nullptr;
  // A layer being replaced may show an orphan, which an ordinary lookup would not find.
  const int lookup = (options & LAYER_REPLACE) ? LOOKUP_ORPHANS : 0;
  if (ErrorCode code = textobject_find(s, ref, &t, lookup)) return code;
  LayerState* st = layer_state_new(OBJ_TEXTOBJECT);
  if (!st) return ERR_MEM;
  // The layer state keeps the position asked for, while the layer itself starts at the offset one.
  // With x 100 and a left offset of -4 the state holds 100 and the layer starts at 96.
  st->x = x, st->y = y, st->width = t->width, st->height = t->height;
  // Added in 64 bits, because an extreme position plus an offset could overflow an int.
  const int64_t gx = int64_t{x} + t->left_offset, gy = int64_t{y} + t->top_offset;
  pmLayer* layer = nullptr;
  ErrorCode code = add_layer(s, OBJ_TEXTOBJECT, t->header.ref, static_cast<int>(gx), static_cast<int>(gy), t->width,
                             t->height, transform, attrs, nullptr, nullptr, nullptr, st, insert_position,
                             options | LAYER_DISPLAY_SCALE, &layer);
  if (layer_out) *layer_out = layer;
  return code;
}

void textobject_free_all(VmState* s)
{
  // Takes every record, whether locked, orphaned or still shown. The head moves on before the
  // record is freed, so the list never points at freed memory.
  while (text_object_list) {
    auto* t = first();
    text_object_list = t->header.next;
    record_free(s, t);
  }
}

namespace {

// InsertLayer's TEXTOBJECT row: special positions resolve against the
// object's size; the layer starts at its drawing offsets from there.
ErrorCode insert_text_object(VmState* s, ObjectRef ref, int x, int y, int insert, int options, pmLayer** out)
{
  // The lookup comes first because the special positions need the object's size. On a failure to
  // add, *out receives whatever textobject_layer_add left, which is null if it got no further than
  // its lookup.
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, ref, &t, 0)) return code;
  void* layer = nullptr;
  ErrorCode code = textobject_layer_add(s, ref, resolve_x_coordinate(x, t->width, 0, 0),
                                        resolve_y_coordinate(y, t->height, 0, 0), nullptr, nullptr, insert, options,
                                        &layer);
  *out = static_cast<pmLayer*>(layer);
  return code;
}

}  // namespace

void text_objects_install()
{
  // The functions registered here are local to this source, so layers, GetAttribute and the anim
  // builder reach them only through these hooks.
  layer_seams().textobject_insert = insert_text_object;
  layer_seams().text_layer_attribute = text_layer_attribute;
  layer_purge_register(PURGE_TEXTOBJECTS, textobject_purge_freed);
  attribute_row_add(OBJ_TEXTOBJECT, attribute_row);
  anim_set_text_object_frames(anim_frames);
}

// ---- Commands -----------------------------------------------------------------------------------

int cmd_create_text_object(VmState* s)
{
  arg_check_count(s, 2, 5, 0, 0);
  const ObjectRef requested = arg_new_ref(s, 1);
  const char* text = arg_check_string(s, 2, nullptr);
  TextJob job = text_job_make(*text_current_style(), text);
  // Options come as a table only when it is the third and last argument; otherwise they are read
  // by position. Either way, whatever is not given keeps the default set by the job.
  if (vm_get_top(s) == 3 && vm_type(s, 3) == VMAPI_TTABLE) {
    opt_get_int(s, 3, "align", &job.alignment, nullptr);
    opt_get_int(s, 3, "wordwrap", &job.wrap, nullptr);
    opt_get_int(s, 3, "encoding", &job.encoding, nullptr);
    opt_get_color(s, 3, "color", &job.style.colour, nullptr);
  } else {
    job.alignment = arg_opt_int(s, 3, special_position::LEFT);
    job.wrap = arg_opt_int(s, 4, 0);
    job.encoding = arg_opt_int(s, 5, job.encoding);
  }
  // Refused before anything is rendered, so a bad argument costs no work and leaves an existing
  // object of that id alone.
  if (!checked_encoding(job.encoding) || job.wrap < 0) return ERR_WRONGUSAGE;
  if (ErrorCode code = check_reusable(requested)) return code;

  TextObjectBitmaps planes{};
  if (ErrorCode code = text_draw(s, nullptr, nullptr, &job, OBJ_TEXTOBJECT, 0, nullptr, nullptr, 0, &planes))
    return code;
  TextJob saved{};
  if (!text_job_clone(job, &saved)) {
    planes_free(&planes);
    return ERR_MEM;
  }
  // The new object is finished under an automatic reference first, so the old object of the
  // requested id survives a failed rendering or a lack of memory.
  ObjectRef made = automatic_ref();
  TextObjectRecord* t = record_add(&made, planes, saved);
  if (!t) {
    planes_free(&planes);
    text_job_release(&saved);
    return ERR_MEM;
  }
  if (ErrorCode code = take_id(s, t, requested)) {
    textobject_free(s, t);
    return code;
  }
  return created(s, requested, t->header.ref);
}

int cmd_display_text_object(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  const int x = arg_check_int(s, 2), y = arg_check_int(s, 3);
  TextObjectRecord* t = nullptr;
  // Looked up before the attributes are read, because read_object_attrs needs the object's width
  // and height.
  if (ErrorCode code = textobject_find(s, ref, &t, 0)) return code;
  TransformRecord tr;
  ObjectAttributes a;
  if (ErrorCode code = read_object_attrs(s, 4, t->width, t->height, 0, 0, 0, &tr, &a, ATTR_INIT)) return code;
  return textobject_display(s, ref, x, y, &tr, &a);
}

int cmd_free_text_object(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  return textobject_free_or_orphan(s, ref, 1);
}

int cmd_copy_text_object(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef source;
  arg_check_object_ref(&source, s, 1);
  const ObjectRef requested = arg_new_ref(s, 2);
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, source, &t, 0)) return code;
  // Copying an object onto its own id would end with take_id freeing or orphaning the source. A
  // missing source is reported before this test.
  if (object_ref_equal(source, requested)) return ERR_WRONGUSAGE;
  if (ErrorCode code = check_reusable(requested)) return code;
  ObjectRef made = automatic_ref();
  TextObjectRecord* c = nullptr;
  if (ErrorCode code = textobject_copy(s, t, &made, &c)) return code;
  if (ErrorCode code = take_id(s, c, requested)) {
    textobject_free(s, c);
    return code;
  }
  return created(s, requested, c->header.ref);
}

int cmd_scale_text_object(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  TextObjectRecord* t = nullptr;
  // A plain lookup, for the base size only. The modifying lookup follows once the sizes have been
  // accepted, so a bad size never makes a private copy for the layers.
  if (ErrorCode code = textobject_find(s, ref, &t, 0)) return code;
  // Percentages refer to the base size: with a base width of 200, 50 percent gives 100 even if the
  // object is now 400 wide.
  int width = number_to_i32(arg_number_or_percent(s, 2, t->base_width, 1, nullptr));
  int height = number_to_i32(arg_number_or_percent(s, 3, t->base_height, 1, nullptr));
  // The aspect rule refuses any side at or below 0 before anything renders.
  if (ErrorCode code = resolve_keep_aspect(t->base_width, t->base_height, &width, &height)) return code;
  if (ErrorCode code = textobject_find(s, ref, &t, LOOKUP_MODIFY)) return code;
  // Starting from the stored transform keeps an earlier rotation; only the target size is
  // replaced.
  TransformRecord transform = t->transform;
  transform.width = width;
  transform.height = height;
  return rerender(s, t, transform);
}

int cmd_rotate_text_object(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  const double angle = arg_check_number(s, 2);
  TextObjectRecord* t = nullptr;
  if (ErrorCode code = textobject_find(s, ref, &t, LOOKUP_MODIFY)) return code;
  TransformRecord transform = t->transform;
  // The angle replaces the earlier one and is not added to it, while the stored target size stays.
  // fmod keeps the sign: 450 gives 90, -450 gives -90, and -360 gives the negative zero handled
  // next.
  transform.rotate = std::fmod(angle, 360.0);
  if (transform.rotate == 0) transform.rotate = 0;  // no negative zero
  return rerender(s, t, transform);
}
