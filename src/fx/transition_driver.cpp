/*
 * Runs a transition from request to cleanup. run_transition copies the caller's block to the heap,
 * set_up checks the output, settles the effect number and prepares the pictures or the layer, and
 * then the frames are either stepped here or handed to an AsyncDraw object. Objects shown while
 * layers are on are first added as hidden layers and then treated like any other layer. The state
 * records what it owns and locks as it goes, so transition_free can clean up after a failure at
 * any stage. When a run ends normally, transition_finish settles the layer before transition_free
 * releases the rest.
 */
#include "fx/transition_driver.h"

#include <cstring>

#include "base/mem.h"
#include "core/args/command_args.h"
#include "core/events/event_dispatcher.h"
#include "display/async_draw.h"
#include "display/coordinates.h"
#include "display/display_list.h"
#include "display/display_present.h"
#include "display/display_record.h"
#include "display/safe_blit.h"
#include "display/screen_record.h"
#include "display/vwait.h"
#include "fx/effect_table.h"
#include "fx/transition_async.h"
#include "fx/transition_helpers.h"
#include "fx/transition_layers.h"
#include "layers/bgpic_store.h"
#include "layers/bgpic_transition.h"
#include "layers/blit_object.h"
#include "layers/brush_store.h"
#include "layers/compositor.h"
#include "layers/filter_chain.h"
#include "layers/double_buffer.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/output_select.h"
#include "media/video/video_ops.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_planes.h"
#include "text/text_objects.h"

// Is 1 while run_frames steps a whole-picture transition. run_frames clears it when its loop ends;
// its error returns leave that to run_transition.
int bgpic_transition_running = 0;

namespace {

// One hook serves every transition, synchronous or asynchronous, and is called after each
// successful step.
TransitionFrameHook g_frame_hook = nullptr;
void* g_frame_hook_user = nullptr;

bool layer_mode(int mode) { return mode == OBJ_LAYER || mode == OBJ_HIDELAYER || mode == OBJ_REMOVELAYER; }
bool hiding(const TransitionState* t) { return t->mode == OBJ_HIDELAYER || t->mode == OBJ_REMOVELAYER; }

bool has_transparency(const BgPicRecord* p)
{
  return p && (p->transparent_color != NOTRANSPARENCY || p->cur_mask || p->cur_alpha);
}

bool layer_decorated(const pmLayer* l)
{
  return l->shadow_on || l->border_on || filters_any_enabled(l->filters);
}

// A visible layer in front of l overlaps its box.
bool covered_in_front(VmState* s, const pmLayer* l)
{
  const LayerRect box = layer_bounds(s, l, l->current);
  // The walk starts behind l in the list, so later entries count as lying in front. Hidden,
  // pending and OBJ_NOOBJECT layers cover nothing.
  for (const pmLayer* f = layer_next(l); f; f = layer_next(f))
    if (f->kind != OBJ_NOOBJECT && !f->hidden && !f->pending && rects_overlap(box, layer_bounds(s, f, f->current)))
      return true;
  return false;
}

void lower_use_counter(TransitionState* t)
{
  if (t->use_counter && *t->use_counter > 0) (*t->use_counter)--;
  // Forgetting the pointer makes a second call harmless: transition_finish and transition_free
  // both come here, but the object is unlocked once.
  t->use_counter = nullptr;
}

// Step 3: may the transition run with this output? 1 yes, 0 keep quiet (the
// command does nothing), else the error. *keep: the selection stays.
int check_output(VmState* s, DisplayRecord* d, const TransitionState* t, bool* keep)
{
  *keep = false;
  const OutputState& o = d->output;
  const int kind = o.device.kind;
  const BgPicRecord* selected = o.current_bgpic;
  if (kind == OBJ_DISPLAY) return 1;
  if (kind == OBJ_BGPIC) {
    BgPicRecord* wanted = nullptr;
    // A selected background picture is no obstacle when it is the very picture the transition is
    // about to show.
    if (t->mode == OBJ_BGPIC && bgpic_find(s, t->object, &wanted, 0) == ERR_NONE && wanted == selected) return 1;
    // Drawing into the display's own picture with layers on may go on beside an asynchronous
    // transition, so the selection is kept and set_up does not end it.
    if (t->async && o.layers_on && selected == o.bgpic) {
      *keep = true;
      return 1;
    }
    return ERR_SELECTBG;
  }
  if (output_kind_is_selection(kind)) {
    // A selected brush appears as a proxy picture, so the object to show is compared with the
    // proxy's target and not with the selected record.
    BrushRecord* b = nullptr;
    if (t->mode == OBJ_BRUSH && selected && selected->proxy_kind == OBJ_BRUSH &&
        brush_find(s, t->object, &b, 0) == ERR_NONE && selected->proxy_target == b)
      return 1;
    if (kind == OBJ_MASK) return ERR_SELECTMASK;
    if (kind == OBJ_ALPHACHANNEL) return ERR_SELECTALPHACHANNEL;
    if (o.dbuf_active) return ERR_ENDDOUBLEBUFFER;
    if (selected && selected->proxy_kind == OBJ_ANIM) return ERR_SELECTANIM;
    return ERR_SELECTBRUSH;
  }
  return d->refresh_held ? ERR_BEGINREFRESH : 0;
}

// Step 8 for an object shown as a new front layer: the transition goes on
// as for a layer.
void became_layer(TransitionState* t, const BgPicRecord* p)
{
  t->mode = OBJ_LAYER;
  // The new layer is the front one, so its number equals the layer count: added to two existing
  // layers, it becomes number 3. prepare_layer_mode looks it up by this number.
  t->object = ObjectRef{layer_count(p), nullptr};
  t->added_layer = 1;
}

ErrorCode prepare_bgpic(TransitionState* t, DisplayRecord* d)
{
  BgPicRecord* next = nullptr;
  if (ErrorCode code = bgpic_find(t->vm, t->object, &next, 0)) return code;
  // Tested before the switch, so a refused transition leaves the displayed picture as it was.
  if (has_transparency(next) || has_transparency(d->output.bgpic)) return ERR_WRONGUSAGE;
  // Must be noted now, because the switch below replaces output.bgpic. The sizes further down are
  // read after it for the same reason: they have to be those of the new picture.
  t->old_bgpic = d->output.bgpic;
  if (ErrorCode code = bgpic_switch_for_transition(t->vm, t->object, t->bgpic_x, t->bgpic_y, 1, &t->new_picture,
                                                   &t->old_display_picture))
    return code;
  t->owns_new_picture = 1;
  const BgPicRecord* shown = d->output.bgpic;
  t->width = shown->cur_width;
  t->height = shown->cur_height;
  // Both buffers hold the old picture until the effect draws.
  const BitmapHandle* old = t->old_display_picture;
  if (old) {
    if (d->base_buffer) bitmap_blit(old, 0, 0, d->base_buffer, 0, 0, old->width, old->height);
    if (d->work_buffer) bitmap_blit(old, 0, 0, d->work_buffer, 0, 0, old->width, old->height);
  }
  return ERR_NONE;
}

ErrorCode prepare_brush(TransitionState* t, DisplayRecord* d)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(t->vm, t->object, &b, 0)) return code;
  b->locked++;
  // Keeping the counter's address lets finish and free unlock the brush without looking it up
  // again, also when a later preparation step fails.
  t->use_counter = &b->locked;
  t->x = resolve_x_coordinate(t->x, b->width, 0, 0);
  t->y = resolve_y_coordinate(t->y, b->height, 0, 0);
  if (d->output.layers_on) {
    pmLayer* added = nullptr;
    // Added with LAYER_HIDDEN so that the complete picture does not appear before the first frame;
    // the effect reveals it.
    if (ErrorCode code = add_bitmap_layer(t->vm, OBJ_BRUSH, t->object, 0, 0, t->x, t->y, b->width, b->height, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, -1, LAYER_HIDDEN, &added))
      return code;
    became_layer(t, d->output.bgpic);
    return ERR_NONE;
  }
  // The planes are borrowed from the brush, so the owns flags are not set here and transition_free
  // leaves the planes alone. The lock taken above covers the time they are in use.
  t->new_picture = b->bitmap;
  t->new_mask = b->mask;
  t->new_alpha = b->alpha;
  t->width = b->width;
  t->height = b->height;
  return ERR_NONE;
}

ErrorCode prepare_text_object(TransitionState* t, DisplayRecord* d)
{
  TextObjectRecord* o = nullptr;
  if (ErrorCode code = textobject_find(t->vm, t->object, &o, 0)) return code;
  textobject_lock(o);
  t->use_counter = &o->lock_count;
  // The offsets lead from the object's position to the corner of its bitmap. A resolved x of 100
  // with a left offset of -4 puts the bitmap at 96, while the layer call below subtracts the
  // offset and gets 100 again.
  t->x = resolve_x_coordinate(t->x, o->width, 0, 0) + o->left_offset;
  t->y = resolve_y_coordinate(t->y, o->height, 0, 0) + o->top_offset;
  if (d->output.layers_on) {
    void* added = nullptr;
    if (ErrorCode code = textobject_layer_add(t->vm, t->object, t->x - o->left_offset, t->y - o->top_offset, nullptr,
                                              nullptr, -1, LAYER_HIDDEN, &added))
      return code;
    became_layer(t, d->output.bgpic);
    return ERR_NONE;
  }
  t->new_picture = o->bitmap;
  t->new_mask = o->mask;
  t->new_alpha = o->alpha;
  t->width = o->width;
  t->height = o->height;
  return ERR_NONE;
}

ErrorCode prepare_bgpic_part(TransitionState* t, DisplayRecord* d)
{
  BgPicRecord* source = nullptr;
  if (ErrorCode code = bgpic_find(t->vm, t->object, &source, LOOKUP_ORPHANS)) return code;
  source->lock_count++;
  t->use_counter = &source->lock_count;
  BlitRequest r;
  r.kind = OBJ_BGPICPART;
  r.ref = t->object;
  r.src_x = t->part_x;
  r.src_y = t->part_y;
  r.width = t->width;
  r.height = t->height;
  r.x = t->x;
  r.y = t->y;
  r.compose = t->as_layer;
  // The request is used just to obtain a layer or a bitmap; drawing it at once would show the end
  // result before the effect runs.
  r.flags = BLIT_NO_DRAW;
  pmLayer* added = nullptr;
  if (d->output.layers_on) {
    r.layer_out = &added;
    if (ErrorCode code = blit_object(t->vm, r)) return code;
    became_layer(t, d->output.bgpic);
    return ERR_NONE;
  }
  r.bitmap_out = &t->new_picture;
  // blit_object reports through this flag whether the state has to free the bitmap it receives.
  r.owned_out = &t->owns_new_picture;
  if (ErrorCode code = blit_object(t->vm, r)) return code;
  t->x = resolve_x_coordinate(t->x, t->width, 0, 0);
  t->y = resolve_y_coordinate(t->y, t->height, 0, 0);
  return ERR_NONE;
}

// A picture of the layer's rectangle without the layer: what hiding leaves.
ErrorCode layer_background(TransitionState* t, DisplayRecord* d, pmLayer* l)
{
  BitmapHandle* b = bitmap_new(t->width, t->height, 0, nullptr);
  if (!b) return ERR_BITMAP;
  // Stored before the capture, so that transition_free releases the bitmap if the capture fails.
  t->new_picture = b;
  t->owns_new_picture = 1;
  const uint32_t kind = l->kind;
  // Under this kind the layer is left out of the capture. The real kind is put back before the
  // result is examined, so an error cannot leave the layer disabled.
  l->kind = OBJ_NOOBJECT;
  ErrorCode code = transition_capture_display(t, b, t->x, t->y, t->width, t->height);
  l->kind = kind;
  (void)d;
  return code;
}

ErrorCode prepare_layer_mode(TransitionState* t, DisplayRecord* d)
{
  if (!d->output.layers_on) return ERR_NOLAYERS;
  BgPicRecord* p = d->output.bgpic;
  pmLayer* l = layer_by_index(p, t->object.id);
  if (!l) return ERR_LAYERRANGE;
  if (is_async_draw_target(l)) return ERR_ALREADYASYNC;
  t->layer = l;
  // A playing video must keep running during the effect, so the transition becomes asynchronous.
  // async_wait makes run_async loop until it is finished, and the command still returns only
  // afterwards.
  if (l->kind == OBJ_VIDEO && video_layer_is_playing(t->vm, l) && !t->async) t->async = t->async_wait = 1;
  if (t->emulate_bgpic) {
    if (ErrorCode code = transition_emulate_bgpic(t)) return code;
  }
  if (fx_type_classes(t->type) & FXC_SCROLL) return transition_prepare_scroll(t);
  if (!t->realtime) {
    if (d->adapter_buffered_fx) t->force_realtime = 1;
    const bool own_clip = l->current && l->current->clip_region;
    // Any one of these conditions rules out drawing the effect straight over the display: the
    // layer then has to be composed with its decorations, its clip region, the scaling or the
    // layers in front of it.
    t->realtime = t->force_realtime || t->async || l->transparency || layer_decorated(l) || own_clip ||
                  display_scaled(d) || (t->reverse && (fx_type_classes(t->type) & FXC_REALTIME_HIDING)) ||
                  covered_in_front(t->vm, l);
  }
  t->x = l->current->drawn_x;
  t->y = l->current->drawn_y;
  // Without real-time drawing, hiding means revealing what lies behind the layer, so the
  // background becomes the new picture. Otherwise the effect works on the layer's own planes.
  if (t->reverse && !t->realtime) {
    t->width = l->current->drawn_width;
    t->height = l->current->drawn_height;
    if (ErrorCode code = layer_background(t, d, l)) return code;
  } else {
    if (ErrorCode code = transition_layer_pictures(t, l, &t->new_picture, &t->new_mask, &t->new_alpha, &t->width,
                                                   &t->height, &t->owns_new_picture, &t->owns_new_mask,
                                                   &t->owns_new_alpha))
      return code;
  }
  if (!t->realtime) return ERR_NONE;
  t->present_layer_box = layer_decorated(l);
  // Set before the preparation, so that transition_free also restores a layer whose preparation
  // stopped halfway.
  t->layer_prepared = 1;
  if (ErrorCode code = transition_prepare_layer(t)) return code;
  // A layer that is already visible is redrawn in its prepared starting state; one still hidden
  // stays out of sight until the effect draws it.
  if (d->output.device.kind == OBJ_DISPLAY && !l->hidden && !l->pending) draw_layer(t->vm, l, 0);
  if (t->emulate_bgpic && t->emulation_bgpic) {
    t->emulation_bgpic->layers_changed = 1;
    transition_refresh_pictures(t, 2);
  }
  return ERR_NONE;
}

bool rect_visible(const TransitionState* t, const DisplayRecord* d)
{
  const BgPicRecord* p = d->output.bgpic;
  // The sums are 64-bit because x near the int limit plus the width could overflow. Touching an
  // edge does not count: x = -100 with width 100 gives 0 and is not visible.
  return p && int64_t{t->x} + t->width > 0 && int64_t{t->y} + t->height > 0 && t->x < p->cur_width &&
         t->y < p->cur_height;
}

// Step 10: a transparent new picture laid onto what the display shows.
ErrorCode flatten_new_picture(TransitionState* t, DisplayRecord* d)
{
  // Real-time drawing handles transparency through the prepared planes, and a whole picture was
  // already refused if transparent, so neither needs flattening.
  if (t->realtime || t->mode == OBJ_BGPIC || !(t->new_mask || t->new_alpha)) return ERR_NONE;
  if ((fx_type_classes(t->type) & FXC_TAKES_TRANSPARENT) || !rect_visible(t, d)) return ERR_NONE;
  BitmapHandle* flat = bitmap_new(t->width, t->height, 0, nullptr);
  if (!flat) return ERR_BITMAP;
  uint32_t kind = 0;
  // The layer is taken out of the capture, or its own picture would already be part of the
  // background it is laid onto.
  if (t->layer) kind = t->layer->kind, t->layer->kind = OBJ_NOOBJECT;
  ErrorCode code = transition_capture_display(t, flat, t->x, t->y, t->width, t->height);
  if (t->layer) t->layer->kind = kind;
  if (!code)
    code = safe_blit(t->vm, t->new_picture, 0, 0, flat, 0, 0, t->width, t->height, t->width, t->height, t->width,
                     t->height, SBLIT_IGNORE_CLIP | SBLIT_NO_SPRITES | SBLIT_KEEP_PLANES, t->new_mask, t->new_alpha,
                     nullptr);
  // Until this point the state still holds its former pictures, so a failure has just the
  // temporary bitmap to give back.
  if (code) {
    bitmap_free(flat);
    return code;
  }
  if (t->owns_new_mask) plane_free(t->new_mask);
  if (t->owns_new_alpha) plane_free(t->new_alpha);
  if (t->owns_new_picture) bitmap_free(t->new_picture);
  t->new_picture = flat;
  // The result is opaque, so the planes go; the effect must no longer mask a picture that already
  // contains its background.
  t->new_mask = t->new_alpha = nullptr;
  t->owns_new_picture = 1;
  t->owns_new_mask = t->owns_new_alpha = 0;
  return ERR_NONE;
}

ErrorCode make_old_picture(TransitionState* t, DisplayRecord* d)
{
  if (!fx_needs_old_picture(t->type, t->realtime)) return ERR_NONE;
  if (t->mode == OBJ_BGPIC) {
    t->old_picture = t->old_display_picture;
    // The picture changes fields instead of being copied. Clearing the first one prevents a double
    // free, since transition_free releases both.
    t->old_display_picture = nullptr;
    return ERR_NONE;
  }
  const int c = fx_type_classes(t->type);
  // When hiding, this decides whether the layer itself is part of the old picture, for effects
  // that move or transform it away.
  const bool show = hiding(t) && ((c & FXC_OLD_SHOWS_LAYER) || (t->type == 115 && !t->realtime));
  return transition_new_old_picture(t, t->x, t->y, t->width, t->height, show, t->layer, rect_visible(t, d),
                                    &t->old_picture);
}

void set_drawing_options(TransitionState* t, DisplayRecord* d)
{
  t->target = nullptr;
  const BgPicRecord* p = d->output.bgpic;
  t->display_width = p ? p->cur_width : 0;
  t->display_height = p ? p->cur_height : 0;
  t->scaled = display_scaled(d);
  // A scaled display is not presented by the individual blits, so SBLIT_NO_PRESENT is added from
  // the start.
  t->blit_flags = t->scaled ? SBLIT_BACK_BUFFER | SBLIT_NO_PRESENT : SBLIT_BACK_BUFFER;
  // Buffered drawing takes precedence over the adapter path. Both suppress presentation by the
  // single blits and set draw_visible.
  if (d->adapter_buffered_fx) {
    t->blit_flags |= SBLIT_NO_PRESENT;
    t->draw_visible = 1;
  } else if ((fx_type_classes(t->type) & FXC_ADAPTER_PATH) && display_screen_record()) {
    t->adapter_path = 1;
    t->blit_flags |= SBLIT_NO_PRESENT;
    t->draw_visible = 1;
  }
  if (t->mode == OBJ_BGPIC && d->output.layers_on) t->blit_flags |= SBLIT_PRESENT;
}

// Step 16's presentation: the new picture in the window and both buffers.
void present_new_picture(TransitionState* t, DisplayRecord* d)
{
  if (!t->new_picture) return;
  const BgPicRecord* p = d->output.bgpic;
  display_present_rect(t->new_picture, 0, 0, d, 0, 0, t->width, t->height, DREFRESH_SCALE);
  // The two buffers take different sources: the base buffer gets the background picture's own
  // bitmap, the work buffer the picture the transition ended with.
  if (d->base_buffer && p && p->cur_bitmap) bitmap_blit(p->cur_bitmap, 0, 0, d->base_buffer, 0, 0, t->width, t->height);
  if (d->work_buffer) bitmap_blit(t->new_picture, 0, 0, d->work_buffer, 0, 0, t->width, t->height);
}

// Step 14b: the display's picture changed size during the run.
void undo_after_resize(TransitionState* t, DisplayRecord* d, TransitionState* block)
{
  t->resized = 1;
  if (t->mode == OBJ_BGPIC) return;
  // Written to the caller's block, because t is a private copy that is freed before run_transition
  // returns.
  block->restart = 1;
  if (!d->layerscale || !t->layer) return;
  pmLayer* l = t->layer;
  if (t->added_layer) {
    if (t->realtime) {
      t->remove_layer_at_end = 1;
    } else {
      remove_layer_record(t->vm, l, 0, nullptr, nullptr, 1);
      t->layer = nullptr;
    }
    return;
  }
  if (t->scroll_layer) move_layer(t->vm, l, -1, -1, t->scroll_origin_x, t->scroll_origin_y, 0, 0, nullptr);
  if (t->realtime) {
    t->redraw_layer_at_end = 1;
  } else {
    l->hidden = t->mode == OBJ_LAYER;
    move_layer(t->vm, l, -1, -1, USELAYERPOSITION, USELAYERPOSITION, 0, 0, nullptr);
  }
}

ErrorCode run_frames(TransitionState* t, DisplayRecord* d, TransitionState* block)
{
  if (t->mode == OBJ_BGPIC) bgpic_transition_running = 1;
  const BgPicRecord* p = d->output.bgpic;
  int noted_w = p->cur_width, noted_h = p->cur_height;
  int done = 0;
  for (;;) {
    ErrorCode stop = ERR_NONE;
    // A quit request stops without a code of its own: the command fails
    // with "User abort!" and the error exit redraws the layer it showed.
    if (poll_system_events(t->vm, 2, &stop)) return stop ? stop : ERR_USERABORT;
    // Handling events can replace or resize the display's picture, so the record is fetched again
    // before its size is compared.
    p = d->output.bgpic;
    if (p->cur_width != noted_w || p->cur_height != noted_h) {
      // The new size is noted so that one resize is handled once. With autoscale or layerscale on,
      // the run simply continues.
      noted_w = p->cur_width;
      noted_h = p->cur_height;
      if (!d->autoscale && !d->layerscale) {
        undo_after_resize(t, d, block);
        break;
      }
    }
    if (ErrorCode code = t->step(t, &done)) return code;
    // The hook sees the frame just drawn, and the wait comes after it, so the time spent in the
    // hook falls within the frame.
    transition_call_frame_hook(t);
    vwait_current_display(t->vm, 0);
    if (done) {
      transition_finish(t, 1);
      break;
    }
  }
  bgpic_transition_running = 0;
  return ERR_NONE;
}

// 1 with the object pushed, 0 when a waiting run ended, else the error;
// *registered: the object owns the state from then on.
int run_async(TransitionState* t, bool* registered)
{
  AsyncDraw* a = nullptr;
  *registered = false;
  // If registration fails, the caller still owns t and frees it. After success the object's free
  // callback does that.
  if (ErrorCode code = async_draw_register(ADF_FX, transition_async_draw_step, transition_async_finish,
                                           transition_async_free, transition_async_event_callback, t, &a))
    return code;
  *registered = true;
  if (!t->async_wait) return push_object_ref(t->vm, a->header.ref);
  const ObjectRef ref = a->header.ref;
  for (;;) {
    ErrorCode stop = ERR_NONE;
    if (poll_system_events(t->vm, 2, &stop)) {
      if (stop) async_draw_unregister(t->vm, ref, 0);
      return stop;
    }
    // Read before the step: the step that sets the flag is followed by one more call that passes
    // it in, and the loop ends after that call.
    const int finished = a->finished;
    if (ErrorCode code = async_draw_step(t->vm, a, finished)) return code;
    if (finished) return 0;
    vwait_current_display(t->vm, 0);
  }
}

// Steps 2 to 13: everything before the first frame.
ErrorCode set_up(TransitionState* t, DisplayRecord* d, int* quiet)
{
  *quiet = 0;
  // Ended before check_output looks at the output, so that the test sees the state without double
  // buffering.
  if (d->output.dbuf_active || d->output.dbuf_suspended) {
    if (ErrorCode code = end_double_buffer(t->vm, d)) return code;
  }
  bool keep = false;
  const int allowed = check_output(t->vm, d, t, &keep);
  // The permitted and quiet answers, 1 and 0, lie below ERR_MEM, so this comparison separates them
  // from errors.
  if (allowed >= ERR_MEM) return static_cast<ErrorCode>(allowed);
  if (allowed == 0) {
    *quiet = 1;
    return ERR_NONE;
  }
  // The order of these steps matters: a random choice is made first, then an effect for the whole
  // display is replaced by 0 where it does not apply, and the result is reversed for hiding. The
  // lookup sees the final number.
  if (t->type == FX_RANDOMEFFECT) t->type = transition_random_type(!(t->mode == OBJ_BGPIC || t->emulate_bgpic));
  const bool emulated_layer = t->mode == OBJ_LAYER && t->emulate_bgpic;
  if (t->mode != OBJ_BGPIC && fx_is_whole_display(t->type) && !emulated_layer) t->type = 0;
  if (t->reverse) t->type = transition_effect_reverse(t->type);
  // Checked before anything changes: a whole-picture run would otherwise
  // switch the picture unseen before an unknown type fails.
  TransitionEffect effect{};
  if (ErrorCode code = transition_effect_lookup(t->type, &effect)) return code;
  if (!keep && d->output.device.kind != OBJ_DISPLAY) {
    if (ErrorCode code = end_select(t->vm, &d->output, 0)) return code;
  }
  ErrorCode code = ERR_NONE;
  switch (t->mode) {
    case OBJ_BGPIC: code = prepare_bgpic(t, d); break;
    case OBJ_BRUSH: code = prepare_brush(t, d); break;
    case OBJ_TEXTOBJECT: code = prepare_text_object(t, d); break;
    case OBJ_BGPICPART: code = prepare_bgpic_part(t, d); break;
    default: break;
  }
  if (code) return code;
  // Tested after the switch, because the brush, text and picture-part cases may have changed the
  // mode to OBJ_LAYER.
  if (layer_mode(t->mode)) {
    if ((code = prepare_layer_mode(t, d))) return code;
  }
  if ((code = flatten_new_picture(t, d))) return code;
  if ((code = make_old_picture(t, d))) return code;
  set_drawing_options(t, d);
  t->step = effect.step;
  t->release = effect.release;
  t->phase = FX_PHASE_SETUP;
  // The setup phase passes no done pointer, so an effect's step function must not write through it
  // in this phase.
  if ((code = t->step(t, nullptr))) return code;
  t->phase = FX_PHASE_STEP;
  return ERR_NONE;
}

}  // namespace

int transition_running_flag() { return bgpic_transition_running; }

void transition_set_frame_hook(TransitionFrameHook hook, void* user)
{
  g_frame_hook = hook;
  g_frame_hook_user = user;
}

void transition_call_frame_hook(TransitionState* t)
{
  if (g_frame_hook) g_frame_hook(t, g_frame_hook_user);
}

int run_transition(TransitionState* block)
{
  // The state lives on the heap because an asynchronous transition goes on after this call has
  // returned and the caller's block may be gone.
  auto* t = static_cast<TransitionState*>(mem_alloc(sizeof(TransitionState), 0));
  if (!t) return ERR_MEM;
  std::memcpy(t, block, sizeof *t);
  t->speed_given = t->speed;
  if (t->type == 113) t->type = FX_RANDOMEFFECT;
  DisplayRecord* d = display_current();
  int quiet = 0;
  ErrorCode code = d ? set_up(t, d, &quiet) : ERR_NONE;
  if (!d || quiet) {
    transition_free(t, 0);
    return 0;
  }
  if (!code && t->async) {
    bool registered = false;
    const int result = run_async(t, &registered);
    // Once registered, t belongs to the object and may already have been freed when a waiting run
    // ends, so it is not touched here.
    if (!registered) transition_free(t, 0);
    return result;
  }
  if (!code) code = run_frames(t, d, block);
  if (code) {
    bgpic_transition_running = 0;
    // A whole-picture run that fails after the switch shows the new picture.
    if (t->mode == OBJ_BGPIC && code != ERR_USERABORT && t->old_bgpic && !t->resized) present_new_picture(t, d);
    transition_free(t, 0);
    return code;
  }
  if (t->mode == OBJ_BGPIC && !t->resized) present_new_picture(t, d);
  transition_free(t, 1);
  return 0;
}

void transition_finish(TransitionState* t, int completed)
{
  // The flag is cleared along with the restore, so transition_free does not restore the layer a
  // second time.
  if (t->layer_prepared) {
    transition_restore_layer(t);
    t->layer_prepared = 0;
  }
  lower_use_counter(t);
  pmLayer* l = t->layer;
  if (l && t->mode == OBJ_HIDELAYER) {
    l->hidden = 1;
    if (completed && l->border_on) {
      // The border is drawn outside the effect's picture, so it is removed by a final redraw once
      // the fade is back at zero.
      l->border_fade = 0;
      draw_layer(t->vm, l, 0);
    }
  } else if (l && t->mode == OBJ_REMOVELAYER) {
    if (completed && l->border_on) {
      l->border_fade = 0;
      l->hidden = 1;
      draw_layer(t->vm, l, 0);
    }
    remove_layer_record(t->vm, l, 0, nullptr, nullptr, 1);
    // The record is gone, so the pointer is dropped before transition_free would use it.
    t->layer = nullptr;
  }
  t->finished = 1;
}

void transition_free(TransitionState* t, int completed)
{
  if (!t) return;
  lower_use_counter(t);
  if (t->layer_prepared) {
    transition_restore_layer(t);
    t->layer_prepared = 0;
  }
  if (t->private_data) {
    // The effect's release runs while its private data still exists, as it may need to free things
    // stored there.
    if (t->release) t->release(t, completed);
    mem_free(t->private_data);
    t->private_data = nullptr;
  }
  if (t->owns_new_picture) bitmap_free(t->new_picture);
  if (t->owns_new_mask) plane_free(t->new_mask);
  if (t->owns_new_alpha) plane_free(t->new_alpha);
  bitmap_free(t->old_picture);
  bitmap_free(t->old_display_picture);
  plane_free(t->progress_mask);
  plane_free(t->progress_alpha);
  if (pmLayer* l = t->layer) {
    if (t->reverse) {
      if (l->shadow_on) layer_free_shadows(l);
      else if (filters_any_enabled(l->filters)) layer_free_filtered(l);
    }
    l->shadow_fade = l->border_fade = 0;
    if (!completed) {
      // A show that broke off leaves its layer hidden, while an interrupted hide leaves it
      // visible. The redraw then brings the display in line with either outcome.
      if (t->mode == OBJ_LAYER && !t->finished) l->hidden = 1;
      draw_layer(t->vm, l, 0);
    }
  }
  mem_free(t);
}
