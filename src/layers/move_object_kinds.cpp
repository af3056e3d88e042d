// What each moved kind contributes to a move: finding and locking the
// object, its size and frames, and the release of the lock.
#include "layers/move_object_kinds.h"

#include "display/display_list.h"
#include "display/display_record.h"
#include "layers/brush_record.h"
#include "layers/brush_store.h"
#include "layers/layer_commands.h"
#include "layers/layer_list.h"
#include "layers/sprite_record.h"
#include "media/anim/anim_record.h"
#include "text/text_objects.h"

namespace {

// Supplies the per-kind half of a move through a table that move_kind_ops searches. An acquire
// function finds the object, raises its lock where the kind has one, and copies size, pixels or
// record into the MoveState; the matching release lowers the lock and clears the pointer it went
// by, so a second call or one after a failed acquire does nothing. Brushes and anims share one
// release that works through lock_counter, while text objects and sprites use their own lock
// functions.
void lower(MoveState* m)
{
  if (m->lock_counter && *m->lock_counter > 0) (*m->lock_counter)--;
  m->lock_counter = nullptr;
}

ErrorCode brush_acquire(MoveState* m)
{
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(m->vm, m->object, &b, 0)) return code;
  b->locked++;
  m->lock_counter = &b->locked;
  // Borrowed for the whole move: owns_frame stays 0, so drop_frame leaves these planes alone.
  m->bitmap = b->bitmap;
  m->mask = b->mask;
  m->alpha = b->alpha;
  m->width = b->width;
  m->height = b->height;
  return ERR_NONE;
}

ErrorCode anim_acquire(MoveState* m)
{
  AnimRecord* a = nullptr;
  if (ErrorCode code = find_anim(m->vm, m->object, &a, 0)) return code;
  a->use_count++;
  m->lock_counter = &a->use_count;
  m->anim = a;
  m->width = a->width;
  m->height = a->height;
  // No pixels are taken here; frame_pixels fetches them frame by frame when a step draws without
  // layers.
  m->frame_count = a->frame_count;
  return ERR_NONE;
}

ErrorCode text_acquire(MoveState* m)
{
  TextObjectRecord* o = nullptr;
  if (ErrorCode code = textobject_find(m->vm, m->object, &o, 0)) return code;
  textobject_lock(o);
  m->text = o;
  m->bitmap = o->bitmap;
  m->mask = o->mask;
  m->alpha = o->alpha;
  m->width = o->width;
  m->height = o->height;
  // Added to the position in draw_bare: with an offset of -3, a text object at x 100 is drawn from
  // 97.
  m->offset_x = o->left_offset;
  m->offset_y = o->top_offset;
  return ERR_NONE;
}

void text_release(MoveState* m)
{
  if (m->text) textobject_unlock(static_cast<TextObjectRecord*>(m->text));
  m->text = nullptr;
}

ErrorCode layer_acquire(MoveState* m)
{
  DisplayRecord* d = display_current();
  if (!d || !d->output.layers_on) return ERR_NOLAYERS;
  pmLayer* l = layer_by_index(d->output.bgpic, m->object.id);
  if (!l) return ERR_LAYERRANGE;
  m->layer = l;
  m->layer_position = m->object.id;
  m->width = l->base->width;
  m->height = l->base->height;
  // Must happen before resolve_positions, which expects real coordinates. Each value is replaced
  // on its own, so a move can keep y and change x. If all four are given this way, start equals
  // end and the move finishes at once.
  if (m->x1 == USELAYERPOSITION) m->x1 = l->base->x;
  if (m->y1 == USELAYERPOSITION) m->y1 = l->base->y;
  if (m->x2 == USELAYERPOSITION) m->x2 = l->base->x;
  if (m->y2 == USELAYERPOSITION) m->y2 = l->base->y;
  return ERR_NONE;
}

ErrorCode sprite_acquire(MoveState* m)
{
  SpriteRecord* r = nullptr;
  if (ErrorCode code = sprite_find(m->vm, m->object, &r, 0)) return code;
  sprite_lock(r);
  // Sprites are drawn by sprite_show, so the record is kept just for the unlock.
  m->sprite = r;
  m->width = r->width;
  m->height = r->height;
  m->frame_count = r->frame_count;
  return ERR_NONE;
}

void sprite_release(MoveState* m)
{
  if (m->sprite) sprite_unlock(static_cast<SpriteRecord*>(m->sprite));
  m->sprite = nullptr;
}

// The caller's planes or layer: nothing to find, nothing to lock.
ErrorCode bare_acquire(MoveState*) { return ERR_NONE; }

const MoveKindOps kKinds[] = {
    {OBJ_BRUSH, brush_acquire, lower},
    {OBJ_ANIM, anim_acquire, lower},
    {OBJ_TEXTOBJECT, text_acquire, text_release},
    {OBJ_LAYER, layer_acquire, nullptr},
    {OBJ_SPRITE, sprite_acquire, sprite_release},
    {OBJ_NOOBJECT, bare_acquire, nullptr},
};

}  // namespace

const MoveKindOps* move_kind_ops(int kind)
{
  for (const MoveKindOps& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}
