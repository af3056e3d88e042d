/*
 * Readies a layer for a transition and puts it back afterwards. Preparing gives the layer's
 * current state private pictures, empty for showing or filled for hiding, which the steps then
 * change; restoring frees them, returns the crop offsets and removes or redraws the layer. The
 * saved offsets live in the transition state, so each preparation needs its restore before the
 * next one. Background-picture emulation and scrolling have their own setup here.
 */
#include "fx/transition_layers.h"

#include "display/display_record.h"
#include "fx/effect_table.h"
#include "fx/transition_helpers.h"
#include "layers/bgpic_store.h"
#include "layers/compositor.h"
#include "layers/filter_chain.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/layer_render.h"
#include "layers/layer_transform.h"
#include "pixel/bitmap/bitmap_blit.h"
#include "pixel/bitmap/bitmap_handle.h"
#include "pixel/bitmap/bitmap_planes.h"

namespace {

// These kinds keep a source offset, and the casts to BitmapLayerState below rely on this test.
bool cropped_kind(const pmLayer* l)
{
  return l->kind == OBJ_BRUSHPART || l->kind == OBJ_BGPICPART || l->kind == OBJ_VIDEO;
}

bool hiding(const TransitionState* t) { return t->mode == OBJ_HIDELAYER || t->mode == OBJ_REMOVELAYER; }

void free_state_prepared(LayerState* st)
{
  if (!st) return;
  bitmap_free(st->prepared_bitmap);
  plane_free(st->prepared_mask);
  plane_free(st->prepared_alpha);
  st->prepared_bitmap = st->prepared_mask = st->prepared_alpha = nullptr;
}

}  // namespace

void transition_release_prepared(pmLayer* l)
{
  if (!l) return;
  free_state_prepared(l->base);
  // The three state pointers may name the same record; the comparisons visit each distinct one
  // once.
  if (l->transformed != l->base) free_state_prepared(l->transformed);
  if (l->current != l->base && l->current != l->transformed) free_state_prepared(l->current);
  // Filtered copies made meanwhile were made from the prepared pictures.
  if (filters_any_enabled(l->filters)) layer_free_filtered(l);
  l->effect_copy = 0;
}

ErrorCode transition_prepare_layer(TransitionState* t)
{
  pmLayer* l = t->layer;
  LayerState* st = l->current;
  // The prepared bitmap holds just the visible part, so an offset of 50 would be applied a second
  // time. A repeated call without a restore would save the zeros.
  if (cropped_kind(l)) {
    auto* b = reinterpret_cast<BitmapLayerState*>(st);
    t->saved_crop_x = b->source_x;
    t->saved_crop_y = b->source_y;
    b->source_x = b->source_y = 0;
  }
  // Pictures left from an earlier transition are freed before their pointers are overwritten.
  // After an error below, whatever was already made stays in the state for
  // transition_release_prepared.
  free_state_prepared(st);
  st->prepared_bitmap = bitmap_new(t->width, t->height, 0, nullptr);
  if (!st->prepared_bitmap) return ERR_BITMAP;
  l->effect_copy = 1;
  const bool fading = fx_type_classes(t->type) & FXC_FADING;
  // A layer gets a mask or an alpha plane, not both. The mask is made even if the new picture has
  // none, so that areas not yet reached can stay invisible.
  if (!t->new_alpha && !fading && !fx_is_whole_display(t->type)) {
    st->prepared_mask = mask_new(st->prepared_bitmap, t->width, t->height, 1, nullptr, 0);
    if (!st->prepared_mask) return ERR_ALLOCMASK;
    if (t->async && t->new_mask) {
      t->progress_mask = mask_new(st->prepared_bitmap, t->width, t->height, 1, nullptr, 0);
      if (!t->progress_mask) return ERR_ALLOCMASK;
    }
  }
  if (t->new_alpha || fading) {
    st->prepared_alpha = alpha_plane_new(t->width, t->height, 1, nullptr, 0);
    if (!st->prepared_alpha) return ERR_ALLOCALPHA;
    if (t->async) {
      t->progress_alpha = alpha_plane_new(t->width, t->height, 1, nullptr, 0);
      if (!t->progress_alpha) return ERR_ALLOCALPHA;
    }
    // Fading out starts from the full picture; a mask is turned into alpha values because a fade
    // needs levels in between.
    if (fading && hiding(t)) {
      bitmap_blit(t->new_picture, 0, 0, st->prepared_bitmap, 0, 0, t->width, t->height);
      transition_fill_opaque(st->prepared_alpha, t->new_mask, t->new_alpha, t->width, t->height);
    }
  }
  if (fading) return ERR_NONE;
  // Hiding starts with everything in place. Nothing is presented, but the progress planes, if
  // made, are filled too.
  if (hiding(t))
    transition_layer_blit(t->new_picture, 0, 0, st->prepared_bitmap, st->prepared_mask, st->prepared_alpha, 0, 0,
                          t->width, t->height, t->width, t->height, t->width, t->height, t->new_mask, t->new_alpha, t,
                          FXB_NO_PRESENT);
  return ERR_NONE;
}

void transition_restore_layer(TransitionState* t)
{
  pmLayer* l = t->layer;
  if (!l) return;
  // This must come before the removal below, while the layer record still exists.
  transition_release_prepared(l);
  if (cropped_kind(l) && l->current) {
    auto* b = reinterpret_cast<BitmapLayerState*>(l->current);
    b->source_x = t->saved_crop_x;
    b->source_y = t->saved_crop_y;
  }
  if (t->remove_layer_at_end) {
    // The pointer is cleared after the removal, so a second call returns at once.
    remove_layer_record(t->vm, l, 0, nullptr, nullptr, 1);
    t->layer = nullptr;
  } else if (t->redraw_layer_at_end) {
    // The layer is rebuilt while hidden, then takes its final flag: shown for OBJ_LAYER, hidden
    // for other modes.
    l->hidden = 1;
    move_layer(t->vm, l, -1, -1, USELAYERPOSITION, USELAYERPOSITION, 0, 0, nullptr);
    rebuild_layer(t->vm, l);
    l->hidden = t->mode != OBJ_LAYER;
    move_layer(t->vm, l, -1, -1, USELAYERPOSITION, USELAYERPOSITION, 0, 0, nullptr);
  }
}

ErrorCode transition_emulate_bgpic(TransitionState* t)
{
  DisplayRecord* d = transition_display();
  // From here on, transition_refresh_pictures recaptures the old picture only for new changes.
  if (d && d->output.bgpic) d->output.bgpic->layers_changed = 0;
  if (fx_is_whole_display(t->type)) t->layer->effect_flag |= 1;
  // A display keeping its layers scaled shows the picture at its own size.
  BgPicRecord* e = t->emulation_bgpic;
  if (d && e && d->layerscale && d->scale_width && d->scale_height &&
      (e->cur_width != d->scale_width || e->cur_height != d->scale_height)) {
    if (ErrorCode code = bgpic_scale_to_display(t->vm, d, e, 0)) return code;
  }
  // Set last, so a failed scaling leaves real-time mode off.
  t->realtime = 1;
  return ERR_NONE;
}

ErrorCode transition_prepare_scroll(TransitionState* t)
{
  pmLayer* l = t->layer;
  t->scroll_layer = 1;
  // The position comes from the base state but the size from the current state's box; the origin
  // is stored apart from x and y.
  t->x = t->scroll_origin_x = l->base->x;
  t->y = t->scroll_origin_y = l->base->y;
  const LayerRect box = layer_bounds(t->vm, l, l->current);
  t->width = box.width;
  t->height = box.height;
  if (t->emulate_bgpic) l->effect_flag |= 2;
  return ERR_NONE;
}
