// Move lists: AddMove collects layer operations, ClearMove drops a list,
// DoMove performs a list in three passes (entries naming layers, entries
// matching the layers that show their object, entries that add layers) and
// redraws the merged areas once.
#include "layers/move_list.h"

#include <algorithm>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/vm/vm.h"
#include "display/async_draw.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/blit_object.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_style.h"
#include "layers/layers_library.h"
#include "media/anim/anim_record.h"
#include "text/text_objects.h"

namespace {

// The cast back from the header works only while the header is the first member of MoveList;
// move_lists_free_all relies on the same layout when it frees a list through its header.
MoveList* find_list(ObjectRef ref) { return reinterpret_cast<MoveList*>(object_list_find(movelist_list, ref)); }

ObjectRef arg_ref(VmState* s, int index)
{
  ObjectRef ref{};
  arg_check_object_ref(&ref, s, index);
  return ref;
}

// One run of DoMove over a list: the picture and the areas of the entries.
struct DoMoveRun {
  VmState* vm;
  BgPicRecord* picture;
  MoveList* list;
  // The four arrays run parallel to the list: index i in each of them belongs to entry i of the
  // MoveList.
  LayerRect area[MOVELIST_SIZE];
  bool has_area[MOVELIST_SIZE];
  bool absorbed[MOVELIST_SIZE];
  bool matched[MOVELIST_SIZE];  // the second pass applied the entry to a layer
};

// Records the rectangle for the entry when it meets the picture (a second
// rectangle widens the area: an entry may move several layers).
void note_rect(DoMoveRun* r, int entry, const LayerRect& rect)
{
  // Set before the picture test, so an entry whose rectangle lies outside the picture still counts
  // as done and the third pass does not add a layer for it.
  r->list->noted[entry] = 1;
  if (rect_clip_to(r->picture->cur_width, r->picture->cur_height, rect).empty()) return;
  // The whole rectangle is stored, not the part inside the picture. With x 0, width 10 already
  // noted, a second one at x 20, width 10 widens the area to x 0, width 30.
  r->area[entry] = r->has_area[entry] ? rect_union(r->area[entry], rect) : rect;
  r->has_area[entry] = true;
}

void note_layer_rect(DoMoveRun* r, pmLayer* l, int entry) { note_rect(r, entry, layer_bounds(r->vm, l, l->current)); }

bool meets_picture(const DoMoveRun* r, const LayerRect& rect)
{
  return !rect_clip_to(r->picture->cur_width, r->picture->cur_height, rect).empty();
}

// A layer entry: moved to the entry's place without drawing; visibility
// from extra when it applies (1 hides, 0 shows), else shown.
void move_list_layer(DoMoveRun* r, pmLayer* l, int entry, int x, int y, bool apply_visibility)
{
  MoveList* m = r->list;
  // The old bounds must be read before move_layer changes the layer; they are needed to redraw the
  // place it leaves.
  const LayerRect old = layer_bounds(r->vm, l, l->current);
  // USELAYERPOSITION is passed on unresolved, so each axis can keep its place independently of the
  // other.
  if (x != USELAYERPOSITION) x = resolve_x_coordinate(x, l->base->width, 0, l->anchor_x);
  if (y != USELAYERPOSITION) y = resolve_y_coordinate(y, l->base->height, 0, l->anchor_y);
  move_layer(r->vm, l, -1, -1, x, y, 1, 0, nullptr);
  const LayerRect now = layer_bounds(r->vm, l, l->current);
  // When extra applies, a value other than 0 or 1 leaves the visibility as it was.
  if (!apply_visibility) l->hidden = 0;
  else if (m->extra[entry] == 1) l->hidden = 1;
  else if (m->extra[entry] == 0) l->hidden = 0;
  m->noted[entry] = 1;
  // A layer visible at its new place needs both places redrawn. One that is now hidden or outside
  // the picture needs just the old one, and if that too was outside, no area is noted.
  if (meets_picture(r, now) && !l->hidden) note_rect(r, entry, rect_union(old, now));
  else if (meets_picture(r, old)) note_rect(r, entry, old);
}

// The position is looked up when the entry runs, not when it was added, so earlier entries shift
// it. With layers A, B and C, removing position 1 and then position 2 removes A and C.
ErrorCode layer_at(DoMoveRun* r, int entry, pmLayer** out)
{
  *out = layer_by_index(r->picture, r->list->object[entry].id);
  return *out ? ERR_NONE : ERR_LAYERRANGE;
}

ErrorCode remove_noted(DoMoveRun* r, pmLayer* l, int entry)
{
  // A layer that an asynchronous draw is still using as its target is refused before anything is
  // noted or changed.
  if (is_async_draw_target(l)) return ERR_REMADLAYER;
  // The bounds have to be taken while the record still exists.
  note_layer_rect(r, l, entry);
  remove_layer_record(r->vm, l, 1, nullptr, nullptr, 1);
  return ERR_NONE;
}

// Performs the entries that need no search by shown object. Each of them ends up noted, which
// keeps it out of the later passes; an error leaves the entries before it applied.
ErrorCode first_pass_entry(DoMoveRun* r, int i)
{
  MoveList* m = r->list;
  pmLayer* l = nullptr;
  switch (m->kind[i]) {
    case OBJ_UNDO: {
      // A level below 1 counts as 1, the last matching layer. The walk goes from the end of the
      // list backwards, so level 2 with three matches removes the middle one; too few matches is
      // no error.
      const int level = std::max(1, m->y[i]);
      int matches = 0;
      for (pmLayer* u = as_layer(list_tail_node(&r->picture->layers)); u; u = layer_prev_of(u)) {
        if (static_cast<int>(u->kind) != m->x[i] || !object_ref_equal(u->undo_object, m->object[i]) ||
            ++matches < level)
          continue;
        return remove_noted(r, u, i);
      }
      m->noted[i] = 1;
      return ERR_NONE;
    }
    case OBJ_LAYER:
      if (ErrorCode code = layer_at(r, i, &l)) return code;
      move_list_layer(r, l, i, m->x[i], m->y[i], true);
      return ERR_NONE;
    case OBJ_INSERTBRUSH: {
      BrushRecord* b = nullptr;
      if (ErrorCode code = brush_find(r->vm, m->object[i], &b, 0)) return code;
      const int x = resolve_x_coordinate(m->x[i], b->width, 0, 0), y = resolve_y_coordinate(m->y[i], b->height, 0, 0);
      pmLayer* added = nullptr;
      if (ErrorCode code = add_bitmap_layer(r->vm, OBJ_BRUSH, b->header.ref, 0, 0, x, y, b->width, b->height, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, m->extra[i],
                                            LAYER_DISPLAY_SCALE | LAYER_CALLER_DRAWS, &added))
        return code;
      // Noting the rectangle also marks the entry as done.
      note_layer_rect(r, added, i);
      return ERR_NONE;
    }
    case OBJ_HIDELAYER:
      if (ErrorCode code = layer_at(r, i, &l)) return code;
      note_layer_rect(r, l, i);
      l->hidden = 1;
      return ERR_NONE;
    case OBJ_REMOVELAYER:
      if (ErrorCode code = layer_at(r, i, &l)) return code;
      return remove_noted(r, l, i);
    case OBJ_NEXTFRAME2: {
      if (ErrorCode code = layer_at(r, i, &l)) return code;
      if (l->kind != OBJ_ANIM) return ERR_WRONGUSAGE;
      // The position is remembered because the layer is fetched again after the frame change
      // rather than through the old pointer.
      const int position = m->object[i].id;
      if (ErrorCode code = set_layer_pos_frame(r->vm, l, USELAYERPOSITION, USELAYERPOSITION, m->extra[i], 1))
        return code;
      l = layer_by_index(r->picture, position);
      if (l) move_list_layer(r, l, i, USELAYERPOSITION, USELAYERPOSITION, false);
      return ERR_NONE;
    }
    // Left for the later passes. The reset matters when the same list is performed again, as the
    // flag may still be 1 from the previous DoMove.
    default: m->noted[i] = 0; return ERR_NONE;
  }
}

// The second pass for one layer: every unnoted entry whose object the layer
// shows. Entries stay unnoted until the pass has seen every layer.
ErrorCode second_pass_layer(DoMoveRun* r, pmLayer* l)
{
  MoveList* m = r->list;
  const int kind = static_cast<int>(l->kind);
  for (int i = 0; i < m->count; i++) {
    // The object alone does not decide: the tests below also require the layer's kind to fit the
    // entry's kind.
    if (m->noted[i] || !object_ref_equal(l->undo_object, m->object[i])) continue;
    const int k = m->kind[i];
    if ((k == OBJ_BRUSH || k == OBJ_TEXTOBJECT) && kind == k) {
      move_list_layer(r, l, i, m->x[i], m->y[i], false);
    } else if (k == OBJ_HIDEBRUSH && kind == OBJ_BRUSH) {
      note_layer_rect(r, l, i);
      l->hidden = 1;
    } else if (k == OBJ_NEXTFRAME && kind == OBJ_ANIM) {
      const int position = layer_position(l);
      if (ErrorCode code = set_layer_pos_frame(r->vm, l, USELAYERPOSITION, USELAYERPOSITION, m->extra[i], 1))
        return code;
      l = layer_by_index(r->picture, position);
      move_list_layer(r, l, i, m->x[i], m->y[i], false);
    } else {
      continue;
    }
    // The helpers above have set noted, which would stop the entry from reaching further layers.
    // It is cleared so that a brush shown by two layers moves both, and matched remembers the hit
    // until run_passes notes it.
    m->noted[i] = 0;
    r->matched[i] = true;
  }
  return ERR_NONE;
}

// Adds a layer for an entry that no existing layer matched. Drawing is left to redraw_areas, so
// here just the new layer's area is noted.
ErrorCode third_pass_entry(DoMoveRun* r, int i)
{
  MoveList* m = r->list;
  const int front = LAYER_DISPLAY_SCALE | LAYER_CALLER_DRAWS;
  pmLayer* added = nullptr;
  switch (m->kind[i]) {
    case OBJ_BRUSH: {
      BrushRecord* b = nullptr;
      if (ErrorCode code = brush_find(r->vm, m->object[i], &b, 0)) return code;
      const int x = resolve_x_coordinate(m->x[i], b->width, 0, 0), y = resolve_y_coordinate(m->y[i], b->height, 0, 0);
      if (ErrorCode code = add_bitmap_layer(r->vm, OBJ_BRUSH, b->header.ref, 0, 0, x, y, b->width, b->height, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, -1, front, &added))
        return code;
      break;
    }
    case OBJ_TEXTOBJECT: {
      TextObjectRecord* o = nullptr;
      if (ErrorCode code = textobject_find(r->vm, m->object[i], &o, 0)) return code;
      const int x = resolve_x_coordinate(m->x[i], o->width, 0, 0), y = resolve_y_coordinate(m->y[i], o->height, 0, 0);
      void* out = nullptr;
      if (ErrorCode code = textobject_layer_add(r->vm, m->object[i], x, y, nullptr, nullptr, -1, front, &out))
        return code;
      added = static_cast<pmLayer*>(out);
      break;
    }
    case OBJ_NEXTFRAME: {
      AnimRecord* a = nullptr;
      if (ErrorCode code = find_anim(r->vm, m->object[i], &a, 0)) return code;
      int frame = m->extra[i];
      // Frames count from 1 here: 0 means the second frame, or the first if there is no other, and
      // -1 the last. With 5 frames, 0 gives 2, -1 gives 5 and 6 fails with ERR_ANIMFRAME.
      if (frame == 0) frame = a->frame_count > 1 ? 2 : 1;
      else if (frame == -1) frame = a->frame_count;
      else if (frame < 1 || frame > a->frame_count) return ERR_ANIMFRAME;
      BlitRequest req;
      req.kind = OBJ_ANIM;
      req.ref = m->object[i];
      req.x = resolve_x_coordinate(m->x[i], a->width, 0, 0);
      req.y = resolve_y_coordinate(m->y[i], a->height, 0, 0);
      // The request counts frames from 0, so frame 2 is passed as 1.
      req.frame = frame - 1;
      req.flags = BLIT_LAYER_DRAWS | BLIT_NO_DRAW;
      req.layer_out = &added;
      if (ErrorCode code = blit_object(r->vm, req)) return code;
      break;
    }
    // An OBJ_HIDEBRUSH entry without a matching layer ends here, as does a kind that no pass
    // handles, since AddMove accepts any number as kind.
    default: return ERR_WRONGUSAGE;
  }
  // Without a layer handed back, the last layer of the picture is taken as the new one.
  if (!added) added = layer_by_index(r->picture, layer_count(r->picture));
  if (added) note_layer_rect(r, added, i);
  return ERR_NONE;
}

// Overlapping areas (edges included) merge into the first; the other is
// absorbed.
void merge_areas(DoMoveRun* r)
{
  const int n = r->list->count;
  for (int i = 0; i < n; i++) {
    if (!r->has_area[i] || r->absorbed[i]) continue;
    // The inner loop starts at 0, so a later entry can absorb an earlier, grown one. Take spans
    // 0-9, 30-39 and 5-32: the first absorbs the third and becomes 0-39, then the second absorbs
    // the first.
    for (int j = 0; j < n; j++) {
      if (j == i || !r->has_area[j] || r->absorbed[j]) continue;
      const LayerRect& a = r->area[i];
      const LayerRect& b = r->area[j];
      if (!rect_overlap(a.x, a.y, a.x + a.width - 1, a.y + a.height - 1, b.x, b.y, b.x + b.width - 1,
                        b.y + b.height - 1))
        continue;
      r->area[i] = rect_union(a, b);
      r->absorbed[j] = true;
    }
  }
}

void redraw_areas(DoMoveRun* r)
{
  merge_areas(r);
  for (int i = 0; i < r->list->count; i++)
    if (r->has_area[i] && !r->absorbed[i])
      refresh_rect(r->vm, r->area[i].x, r->area[i].y, r->area[i].width, r->area[i].height);
}

ErrorCode run_passes(DoMoveRun* r)
{
  MoveList* m = r->list;
  for (int i = 0; i < m->count; i++)
    if (ErrorCode code = first_pass_entry(r, i)) return code;
  for (pmLayer* l = layer_first(r->picture); l; l = layer_next(l))
    if (ErrorCode code = second_pass_layer(r, l)) return code;
  // Done only after every layer was seen; without it the third pass would add a second layer for
  // an object that was just moved.
  for (int i = 0; i < m->count; i++)
    if (r->matched[i]) m->noted[i] = 1;
  for (int i = 0; i < m->count; i++)
    if (!m->noted[i])
      if (ErrorCode code = third_pass_entry(r, i)) return code;
  return ERR_NONE;
}

}  // namespace

pmLayer* layer_prev_of(pmLayer* l)
{
  // A node without a predecessor is the list's head rather than a layer, so the walk ends with
  // null there.
  ListNode* before = l->links.pred;
  return before && before->pred ? as_layer(before) : nullptr;
}

int cmd_add_move(VmState* s)
{
  arg_check_count(s, 3, 6, 0, 0);
  const bool automatic = vm_type(s, 1) == VMAPI_TNIL;
  ObjectRef id = automatic ? ObjectRef{0, nullptr} : arg_ref(s, 1);
  const int kind = arg_check_int(s, 2);
  ObjectRef object{};
  int x = 0, y = 0, extra = 0;
  // An undo entry has its own argument order and reuses the fields: x holds the kind of the layer
  // to undo and y the level.
  if (kind == OBJ_UNDO) {
    x = arg_check_int(s, 3);
    object = arg_ref(s, 4);
    y = arg_opt_int(s, 5, 0);
    extra = arg_opt_int(s, 6, 0);
  } else {
    x = arg_opt_int(s, 4, 0);
    y = arg_opt_int(s, 5, 0);
    if (kind == OBJ_LAYER || kind == OBJ_HIDELAYER || kind == OBJ_REMOVELAYER || kind == OBJ_NEXTFRAME2) {
      int position = 0;
      if (ErrorCode code = layer_arg_index(s, 3, &position)) return code;
      // Layer entries keep a position in the id, with a null handle; layer_at reads it from there.
      object = ObjectRef{position, nullptr};
    } else {
      object = arg_ref(s, 3);
    }
    if (kind == OBJ_INSERTBRUSH && !arg_is_absent(s, 6)) {
      if (ErrorCode code = layer_arg_index(s, 6, &extra)) return code;
    } else {
      extra = arg_opt_int(s, 6, 0);
    }
  }
  // The list is looked up or created after all arguments are read, so a bad argument leaves no
  // empty list behind.
  MoveList* list = automatic ? nullptr : find_list(id);
  if (!list) {
    // Only a number names a new list: a handle no list has is a stale one.
    if (id.handle) return ERR_FINDARRAY;
    list = static_cast<MoveList*>(mem_alloc(sizeof(MoveList), 1));
    if (!list) return ERR_MEM;
    list->header.type = OBJ_MOVELIST;
    // An automatic list uses its own address as handle, which is unique for as long as the list
    // exists.
    list->header.ref = automatic ? ObjectRef{0, list} : id;
    object_list_append(&movelist_list, &list->header);
  }
  if (list->count == MOVELIST_SIZE) return ERR_INTERNAL;
  const int i = list->count++;
  list->kind[i] = kind;
  list->object[i] = object;
  list->x[i] = x;
  list->y[i] = y;
  list->extra[i] = extra;
  list->noted[i] = 0;
  if (automatic) return push_object_ref(s, list->header.ref);
  return 0;
}

int cmd_clear_move(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const ObjectRef id = arg_ref(s, 1);
  MoveList* list = find_list(id);
  if (!list) return object_not_found(id, ERR_FINDMOVE);
  object_list_unlink(&movelist_list, &list->header);
  mem_free(list);
  return 0;
}

int cmd_do_move(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  const ObjectRef id = arg_ref(s, 1);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  if (ErrorCode code = layer_guard(&d->output)) return code;
  MoveList* list = find_list(id);
  if (!list) return object_not_found(id, ERR_FINDMOVE);
  // Nothing sets the run's flags to false before the passes read them, so the memory must come
  // zeroed.
  auto* run = static_cast<DoMoveRun*>(mem_alloc(sizeof(DoMoveRun), 1));
  if (!run) return ERR_MEM;
  run->vm = s;
  run->picture = d->output.current_bgpic;
  run->list = list;
  // Set before the passes, so it holds even when an entry fails halfway.
  run->picture->layers_changed = 1;
  const ErrorCode code = run_passes(run);
  // What earlier entries changed is shown also when a later one fails.
  redraw_areas(run);
  mem_free(run);
  return code;
}

void move_lists_free_all()
{
  // Unlinking moves the list's head on, so the loop takes the first list each time until none is
  // left.
  while (movelist_list) {
    ObjectHeader* h = movelist_list;
    object_list_unlink(&movelist_list, h);
    mem_free(h);
  }
}
