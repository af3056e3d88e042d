// The layer list commands: layer mode on and off, InsertLayer, ShowLayer,
// HideLayer, RemoveLayer, SwapLayers, Undo, FreeLayers, SetLayerName,
// DumpLayers, and move_layer, which they and the style commands share.
#include "layers/layer_commands.h"

#include <vector>

#include "core/args/command_args.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "core/vm/vm.h"
#include "base/mem.h"
#include "display/async_draw.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_record.h"
#include "display/output_state.h"
#include "layers/blit_object.h"
#include "layers/brush_commands.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/dirty_rects.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_seams.h"
#include "media/anim/anim_record.h"
#include "pixel/bitmap/bitmap_blit.h"

namespace {

// Guard, then the current display (the layer commands act on its output).
ErrorCode guarded(DisplayRecord** out)
{
  // The output is checked before the display, so a selected brush or switched-off layer mode is
  // what gets reported first.
  if (ErrorCode code = layer_guard(output_current())) return code;
  return display_current_required(out);
}

// The ops and the hook are tested for null, so a video layer without them is passed over, as are
// layers of other kinds.
void detach_video(VmState* s, pmLayer* l)
{
  const LayerKindOps* ops = layer_kind_ops(OBJ_VIDEO);
  if (l->kind == OBJ_VIDEO && ops && ops->detach) ops->detach(s, l);
}

// The layers an argument names, in list order: one, or a group's members.
ErrorCode collect(VmState* s, int arg, BgPicRecord* p, std::vector<pmLayer*>* out)
{
  // running is the cursor that layer_arg_lookup moves on: 0 starts at the back of the list, and
  // what it leaves is the index of the next group member, or -1 after the last. The commands
  // gather the pointers before they change anything, because removing a layer would shift the
  // indexes still to come.
  int running = 0, is_group = 0;
  do {
    pmLayer* l = nullptr;
    if (ErrorCode code = layer_arg_lookup(s, arg, p, &l, &running, &is_group)) return code;
    out->push_back(l);
  } while (running >= 0);
  return ERR_NONE;
}

// The node before l: the list's head sentinel for the back-most layer.
ListNode* before(pmLayer* l) { return l->links.pred; }
// The layer before l, NULL for the back-most (the sentinel has no pred).
pmLayer* layer_prev(pmLayer* l) { return before(l)->pred ? as_layer(before(l)) : nullptr; }

// The damage list of an operation on many layers: its own, unless a picture
// is the output (the display's refresh list takes the areas then).
DirtyRectList* damage_list(const OutputState* o, LocalDirtyRects* local)
{
  // With a list the caller has to finish with dirty_rects_redraw, since pushing an area draws
  // nothing. With nullptr, move_layer and remove_layer_record hand their areas to refresh_rect at
  // once.
  return o->device.kind == OBJ_BGPIC ? nullptr : &local->list;
}

}  // namespace

ErrorCode layer_guard(const OutputState* o)
{
  switch (o->device.kind) {
    case OBJ_BRUSH:
      // Both cases arrive as OBJ_BRUSH; the current picture's proxy_kind tells an anim frame from
      // a plain brush. A missing picture counts as a brush.
      return o->current_bgpic && o->current_bgpic->proxy_kind == OBJ_ANIM ? ERR_SELECTANIM : ERR_SELECTBRUSH;
    case OBJ_MASK: return ERR_SELECTMASK;
    case OBJ_ALPHACHANNEL: return ERR_SELECTALPHACHANNEL;
    default: return o->layers_on ? ERR_NONE : ERR_NOLAYERS;
  }
}

void move_layer(VmState* s, pmLayer* l, int new_width, int new_height, int x, int y, int no_draw, int relative,
                DirtyRectList* dirty)
{
  const bool styled = l->shadow_on || l->border_on;
  // Border and shadow reach beyond the drawn rectangle, so their old extent is measured before the
  // coordinates change; afterwards the layer no longer tells where it was.
  const LayerRect old_bounds = styled ? layer_bounds(s, l, l->current) : LayerRect{};
  LayerState* cur = l->current;
  // A copy, because the moves below overwrite the drawn position in cur.
  const LayerRect old{cur->drawn_x, cur->drawn_y, cur->drawn_width, cur->drawn_height};
  if (x != USELAYERPOSITION || y != USELAYERPOSITION) {
    LayerState* b = l->base;
    // A relative value adds to the base state's x, not to the drawn one: base x 40 with x 15 gives
    // 55 with MOVE_RELATIVE_X and 15 without it. The sum is made in 64 bits and clamped, so a huge
    // offset stops at the int limit instead of wrapping.
    const int nx = x == USELAYERPOSITION ? b->x : (relative & MOVE_RELATIVE_X) ? clamp_i32(int64_t{b->x} + x) : x;
    const int ny = y == USELAYERPOSITION ? b->y : (relative & MOVE_RELATIVE_Y) ? clamp_i32(int64_t{b->y} + y) : y;
    layer_item_move(l, b, nx, ny);
    // The transformed state may be the base state itself; the comparison keeps a shared one from
    // being moved twice.
    if (l->transformed != b) layer_item_move(l, l->transformed, nx, ny);
    // A current state of its own follows the transformed state at the display's scale, so the
    // transformed one has to be moved first: drawn_x 100 at scale_x 1.5 gives 150. Without a
    // display the scale counts as 1.
    if (cur != l->transformed && cur != b) {
      const DisplayRecord* d = display_current();
      const double fx = d ? d->ev.scale_x : 1.0, fy = d ? d->ev.scale_y : 1.0;
      cur->drawn_x = number_to_i32(l->transformed->drawn_x * fx);
      cur->drawn_y = number_to_i32(l->transformed->drawn_y * fy);
    }
  }
  // The larger of the present and the coming size counts. A layer 50 wide that is about to be 80
  // marks 80, one about to be 30 still marks 50, and -1 has no effect.
  const LayerRect moved{cur->drawn_x, cur->drawn_y, std::max(cur->drawn_width, new_width),
                        std::max(cur->drawn_height, new_height)};
  LayerRect area = rect_union(old, moved);
  // The states have been moved by now; no_draw leaves out the damage alone, and the caller has to
  // see to the redraw.
  if (no_draw) return;
  if (styled) area = rect_union(rect_union(area, old_bounds), layer_bounds(s, l, l->current));
  if (dirty)
    dirty_rects_push(dirty, area.x, area.y, area.width, area.height, 1);
  else
    refresh_rect(s, area.x, area.y, area.width, area.height);
}

// Layer mode is a flag on the display's output. The refusals all come before the flag is set, so a
// failed call changes nothing.
int cmd_enable_layers(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  OutputState& o = d->output;
  // Already on counts as success, even in a situation that would be refused below, such as active
  // double buffering.
  if (o.layers_on) return 0;
  if (display_has_async_draw(d)) return ERR_LAYERSWITCH;
  // A suspended double buffer blocks the switch just as an active one does.
  if (o.dbuf_active || o.dbuf_suspended) return ERR_ENDDOUBLEBUFFER;
  if (o.device.kind != OBJ_DISPLAY) return ERR_LAYERSON;
  if (o.bgpic && o.bgpic->sprites) return ERR_NOSPRITES;
  // What the display shows stays; objects drawn from now on become layers.
  o.layers_on = 1;
  return 0;
}

// There is no early return when layers are off already: the checks run, the videos are detached
// again and the flag stays 0.
int cmd_disable_layers(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = display_current_required(&d)) return code;
  OutputState& o = d->output;
  if (display_has_async_draw(d)) return ERR_LAYERSWITCH;
  if (o.device.kind != OBJ_DISPLAY) return ERR_LAYERSON;
  // Layer mode can't be left while the display has layerscale set.
  if (d->layerscale) return ERR_NODISLAYERS;
  // The layers stay listed; only their videos stop.
  if (BgPicRecord* p = o.current_bgpic)
    for (pmLayer* l = layer_first(p); l; l = layer_next(l)) detach_video(s, l);
  o.layers_on = 0;
  return 0;
}

namespace {

// An anim's first frame as a layer at the insert position, through the blit
// engine (which takes the position from the attributes).
ErrorCode insert_anim(VmState* s, ObjectRef ref, int x, int y, int position, int hidden, pmLayer** out)
{
  // The record is needed for its size, which the coordinate resolver takes, and an unknown anim
  // fails here before the blit starts.
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(s, ref, &a, 0)) return code;
  ObjectAttributes attrs;
  copy_default_attrs(&attrs);
  attrs.insert_position = position;
  attrs.hidden = hidden;
  BlitRequest r;
  r.kind = OBJ_ANIM;
  r.ref = ref;
  r.x = resolve_x_coordinate(x, a->width, 0, 0);
  r.y = resolve_y_coordinate(y, a->height, 0, 0);
  r.attrs = &attrs;
  r.flags = BLIT_LAYER_DRAWS;
  r.layer_out = out;
  return blit_object(s, r);
}

ErrorCode insert_brush(VmState* s, ObjectRef ref, int x, int y, int position, int options, pmLayer** out)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(s, ref, &b, 0)) return code;
  x = resolve_x_coordinate(x, b->width, 0, 0);
  y = resolve_y_coordinate(y, b->height, 0, 0);
  // No pixel handles are passed, so the new state owns no bitmap, mask or alpha of its own. The
  // ref comes from the record that was found, not from the argument.
  return add_bitmap_layer(s, OBJ_BRUSH, b->header.ref, 0, 0, x, y, b->width, b->height, nullptr, nullptr, nullptr,
                          nullptr, nullptr, position, options, out);
}

}  // namespace

// Settles the position, lets the inserter for the type build the layer, then checks where it
// landed before drawing it. The guard runs after the argument checks, so a bad argument is
// reported before a wrong output.
int cmd_insert_layer(VmState* s)
{
  arg_check_count(s, 5, 6, 0, 0);
  int position = arg_check_int(s, 1);
  const int type = arg_check_int(s, 2);
  const ObjectRef ref = arg_ref(s, 3);
  const int x = arg_check_int(s, 4), y = arg_check_int(s, 5);
  const int hidden = arg_opt_int(s, 6, 0) ? 1 : 0;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  if (position < 0) return ERR_INVINSERT;
  BgPicRecord* p = current_bgpic();
  // A position past the front means the front, also on an empty picture
  // (which would otherwise report a layer it added as out of range).
  const int n = layer_count(p);
  // Zero means the front too. With three layers 0, 5 and 900 become 4, and 4 stays 4. The exact
  // number matters because it is compared with layer_position further down.
  if (position == 0 || position > n + 1) position = n + 1;
  // LAYER_CALLER_DRAWS keeps add_layer from asking for a redraw on account of a transform, as this
  // command draws at its end. Anims don't get these options: insert_anim passes hidden through its
  // attributes.
  const int options = LAYER_DISPLAY_SCALE | LAYER_CALLER_DRAWS | (hidden ? LAYER_HIDDEN : 0);
  const LayerSeams& seams = layer_seams();
  pmLayer* layer = nullptr;
  ErrorCode code = ERR_NONE;
  switch (type) {
    case OBJ_BRUSH: code = insert_brush(s, ref, x, y, position, options, &layer); break;
    case OBJ_ANIM: code = insert_anim(s, ref, x, y, position, hidden, &layer); break;
    case OBJ_TEXTOBJECT:
      // The inserters for text objects and videos are function pointers that may be null; the
      // command then answers ERR_UNIMPLCMD.
      code = seams.textobject_insert ? seams.textobject_insert(s, ref, x, y, position, options, &layer)
                                     : ERR_UNIMPLCMD;
      break;
    case OBJ_VIDEO:
      // The version test comes before the null test, so ERR_OLDAPPLET wins when both would fail.
      if (!runtime_require_version(s, 6, 0)) return ERR_OLDAPPLET;
      code = seams.video_insert ? seams.video_insert(s, ref, x, y, position, options, &layer) : ERR_UNIMPLCMD;
      break;
    default: return ERR_WRONGUSAGE;
  }
  if (code) return code;
  // layer_position answers -1 for a layer that is not in the current picture, so that case ends
  // here as well.
  if (!layer || layer_position(layer) != position) {
    // Not where it was asked for: it goes again rather than stay unreported.
    if (layer) remove_layer_record(s, layer, 0, nullptr, nullptr, 1);
    return ERR_LAYERRANGE;
  }
  if (!layer->hidden) draw_layer(s, layer, 0);
  return 0;
}

namespace {

// ShowLayer and HideLayer: the layers named, moved to (x, y) when given
// (a group keeps its members' offsets to the corner of their union), their
// areas redrawn once at the end.
int show_hide(VmState* s, int hidden, int x, int y)
{
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  BgPicRecord* p = current_bgpic();
  std::vector<pmLayer*> layers;
  if (ErrorCode code = collect(s, 1, p, &layers)) return code;
  // USELAYERPOSITION as the start value makes move_layer keep the coordinate. A call without a
  // position thus runs through the same loop and merely marks the areas.
  std::vector<std::pair<int, int>> places(layers.size(), {USELAYERPOSITION, USELAYERPOSITION});
  if (x != USELAYERPOSITION || y != USELAYERPOSITION) {
    if (layers.size() == 1) {
      const pmLayer* l = layers[0];
      // The two axes are handled apart, so giving x alone leaves y where it is. The layer's own
      // anchor goes into the resolver, which the group case below leaves at 0.
      places[0] = {x == USELAYERPOSITION ? x : resolve_x_coordinate(x, l->base->width, 0, l->anchor_x),
                   y == USELAYERPOSITION ? y : resolve_y_coordinate(y, l->base->height, 0, l->anchor_y)};
    } else {
      // The box is made of the base states with their anchors applied. It has to be complete
      // before the first place is worked out.
      LayerRect box;
      for (const pmLayer* l : layers)
        box = rect_union(box, LayerRect{l->base->anchored_x, l->base->anchored_y, l->base->width, l->base->height});
      const int ux = x == USELAYERPOSITION ? box.x : resolve_x_coordinate(x, box.width, 0, 0);
      const int uy = y == USELAYERPOSITION ? box.y : resolve_y_coordinate(y, box.height, 0, 0);
      for (size_t i = 0; i < layers.size(); i++) {
        const LayerState* b = layers[i]->base;
        // Members keep their distance from the box: with box.x 30 and ux 100, layers at x 30 and
        // 50 go to 100 and 120. b->x is the coordinate before the anchor shift, which is the one
        // move_layer sets.
        places[i] = {x == USELAYERPOSITION ? x : clamp_i32(int64_t{ux} + b->x - box.x),
                     y == USELAYERPOSITION ? y : clamp_i32(int64_t{uy} + b->y - box.y)};
      }
    }
  }
  p->layers_changed = 1;
  const OutputState* o = output_current();
  LocalDirtyRects local;
  DirtyRectList* dirty = damage_list(o, &local);
  for (size_t i = 0; i < layers.size(); i++) {
    // Set before move_layer, which may redraw at once when there is no list and would then still
    // use the old visibility.
    layers[i]->hidden = hidden;
    move_layer(s, layers[i], -1, -1, places[i].first, places[i].second, 0, 0, dirty);
  }
  if (dirty) dirty_rects_redraw(s, dirty);
  return 0;
}

}  // namespace

// An absent coordinate and one given as USELAYERPOSITION look the same from here on: that axis
// stays put.
int cmd_show_layer(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  const int x = arg_opt_int(s, 2, USELAYERPOSITION), y = arg_opt_int(s, 3, USELAYERPOSITION);
  return show_hide(s, 0, x, y);
}

int cmd_hide_layer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  return show_hide(s, 1, USELAYERPOSITION, USELAYERPOSITION);
}

// Removal is not all or nothing: if the third member of a group is an async draw target, the first
// two are gone when the command stops with ERR_REMADLAYER.
int cmd_remove_layer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  BgPicRecord* p = current_bgpic();
  std::vector<pmLayer*> layers;
  if (ErrorCode code = collect(s, 1, p, &layers)) return code;
  // Tested before the loop, so a group that is too large loses no layer.
  if (layers.size() > 256) return ERR_INTERNAL;
  LocalDirtyRects local;
  DirtyRectList* dirty = damage_list(output_current(), &local);
  ErrorCode code = ERR_NONE;
  for (pmLayer* l : layers) {
    if (is_async_draw_target(l)) {
      code = ERR_REMADLAYER;
      break;
    }
    // This frees the record, so l can't be used afterwards; the pointers still waiting in layers
    // belong to other records.
    remove_layer_record(s, l, 0, nullptr, dirty, 1);
  }
  // What went before a refusal is redrawn all the same.
  if (dirty) dirty_rects_redraw(s, dirty);
  p->layers_changed = 1;
  return code;
}

int cmd_swap_layers(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int first = 0, second = 0;
  // Both arguments are resolved before the guard, so an unknown name is reported even while a
  // brush is the output.
  if (ErrorCode code = layer_arg_index(s, 1, &first)) return code;
  if (ErrorCode code = layer_arg_index(s, 2, &second)) return code;
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  // The resolved positions are compared, so one layer given once by number and once by name is
  // caught too.
  if (first == second) return ERR_WRONGUSAGE;
  BgPicRecord* p = current_bgpic();
  pmLayer* a = layer_by_index(p, std::min(first, second));
  pmLayer* b = layer_by_index(p, std::max(first, second));
  // layer_arg_index passes numbers on without a range check, so a position past the front shows up
  // here as a null pointer.
  if (first < 1 || !a || !b) return ERR_LAYERRANGE;
  swap_layers(s, p, a, b);
  return 0;
}

void swap_layers(VmState* s, BgPicRecord* p, pmLayer* a, pmLayer* b)
{
  // The relinking below needs a to be the one further back. layer_position counts in the current
  // picture, so both layers have to be in it.
  if (layer_position(a) > layer_position(b)) std::swap(a, b);
  // b takes a's place, then a takes b's (behind b when they were neighbours).
  ListNode* before_a = before(a);
  // Both predecessors are read before relinking changes them. In 1 2 3 4 with a = 2 and b = 4 they
  // are 1 and 3: moving b gives 1 4 2 3, then a goes behind 3, which gives 1 4 3 2.
  ListNode* before_b = before(b);
  list_remove(&b->links);
  list_insert_after(before_a, &b->links);
  list_remove(&a->links);
  // For neighbours the predecessor of b is a itself, which has just been unlinked, so a is hung
  // behind b instead: 1 2 3 becomes 1 3 2.
  list_insert_after(before_b == &a->links ? &b->links : before_b, &a->links);
  p->layers_changed = 1;
  const LayerRect ra = layer_bounds(s, a, a->current), rb = layer_bounds(s, b, b->current);
  const int w = p->cur_width, h = p->cur_height;
  if (rect_clip_to(w, h, ra).empty() || rect_clip_to(w, h, rb).empty()) return;
  const LayerRect both = rect_union(ra, rb);
  refresh_rect(s, both.x, both.y, both.width, both.height);
}

// Removes at most one layer; finding no match is a success, not an error.
int cmd_undo(VmState* s)
{
  arg_check_count(s, 1, 4, 0, 0);
  const int type = arg_check_int(s, 1);
  const ObjectRef ref = arg_is_absent(s, 2) ? ObjectRef{0, nullptr} : arg_ref(s, 2);
  // DoMove's UNDO counts a level below 1 as 1; so does this command.
  const int level = std::max(1, arg_opt_int(s, 3, 1));
  const int keep = arg_opt_int(s, 4, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  BgPicRecord* p = current_bgpic();
  p->layers_changed = 1;
  int matches = 0;
  // The walk goes from the front-most layer backwards, so level counts from the front.
  for (pmLayer* l = as_layer(list_tail_node(&p->layers)); l; l = layer_prev(l)) {
    // The order of the tests matters: ++matches is reached only when type and object fit. With
    // level 2 the first match raises the count to 1 and is passed over, the next makes it 2 and is
    // removed.
    if (static_cast<int>(l->kind) != type || !object_ref_equal(l->undo_object, ref) || ++matches < level) continue;
    if (is_async_draw_target(l)) return ERR_REMADLAYER;
    // keep goes in as no_refresh: the layer leaves the list, but its area is not redrawn.
    remove_layer_record(s, l, keep, nullptr, nullptr, 1);
    // l has been freed, so the loop must not go on to layer_prev(l).
    break;
  }
  return 0;
}

int cmd_free_layers(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  const int keep = arg_opt_int(s, 1, 1);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  OutputState& o = d->output;
  BgPicRecord* p = current_bgpic();
  // The whole list is checked before anything is freed, so a refusal leaves it complete, unlike in
  // RemoveLayer.
  for (pmLayer* l = layer_first(p); l; l = layer_next(l))
    if (is_async_draw_target(l)) return ERR_REMADLAYER;
  const bool own = p == o.bgpic;
  if (keep && o.device.kind == OBJ_BGPIC && !own) return ERR_WRONGUSAGE;
  p->layers_changed = 1;
  const int w = p->cur_width, h = p->cur_height;
  // This has to run before layers_free_all, while there are still layers to compose. The work
  // buffer is the scratch area; the copy into base_buffer is what lasts.
  if (keep && own && d->work_buffer && d->base_buffer) {
    // The layers' look becomes the display's background.
    layers_compose_rect(s, d, p, d->work_buffer, 0, 0, w, h, COMPOSE_NO_SPRITES);
    bitmap_blit(d->work_buffer, 0, 0, d->base_buffer, 0, 0, w, h);
  }
  layers_free_all(s, p, 1, 1);
  if (keep || !own) return 0;
  if (o.device.kind == OBJ_BGPIC) {
    // With a picture as output nothing is drawn now; the full area waits in the display's refresh
    // list.
    dirty_rects_push(o.dbuf_dirty, 0, 0, w, h, 1);
    return 0;
  }
  // The base buffer may hold layers that an earlier call with keep merged into it, so it is
  // refilled from the picture's bitmap before the redraw.
  if (d->base_buffer && p->cur_bitmap) bitmap_blit(p->cur_bitmap, 0, 0, d->base_buffer, 0, 0, w, h);
  redraw_rect(s, 0, 0, w, h, 0);
  return 0;
}

int cmd_set_layer_name(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  const int position = arg_check_int(s, 1);
  const char* name = arg_check_string(s, 2, nullptr);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  BgPicRecord* p = current_bgpic();
  // Zero and negative positions name the front-most layer.
  pmLayer* l = position > 0 ? layer_by_index(p, position) : as_layer(list_tail_node(&p->layers));
  if (!l) return ERR_LAYERRANGE;
  // An empty name takes the name away. The pointer becomes null, which the lookups by name pass
  // over.
  if (!*name) {
    mem_free(l->name);
    l->name = nullptr;
    return 0;
  }
  // A refused name leaves the old one in place.
  return layer_set_name(l, name);
}

int cmd_dump_layers(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  const int state = arg_opt_int(s, 1, 0);
  DisplayRecord* d = nullptr;
  if (ErrorCode code = guarded(&d)) return code;
  const BgPicRecord* p = current_bgpic();
  console_printf("LAYER SYSTEM INFO - BGPIC: %d (%p)\nsizeof(pmLayer): %d\nLayers: %d\n", p->header.ref.id,
                 p->header.ref.handle, static_cast<int>(sizeof(pmLayer)), layer_count(p));
  int n = 1;
  for (const pmLayer* l = layer_first(p); l; l = layer_next(l), n++) {
    // State 1 prints the transformed state, 2 the current one, other values the base. Where a
    // layer shares one state for all three, the output is the same.
    const LayerState* st = state == 1 ? l->transformed : state == 2 ? l->current : l->base;
    const char* kind = object_type_name(static_cast<int>(l->kind));
    // The number in brackets is the drawn value beside the logical one.
    console_printf(
        "(%d) %s #%d (%p / \"%s\") - X: %d (%d) - Y: %d (%d) - Width: %d (%d) - Height: %d (%d) - Visible: %d\n", n,
        kind ? kind : "", l->object.id, l->object.handle, l->name ? l->name : "", st->x, st->drawn_x, st->y,
        st->drawn_y, st->width, st->drawn_width, st->height, st->drawn_height, l->hidden ? 0 : 1);
  }
  return 0;
}
