// Sprites: multi-frame pictures drawn over a background picture while
// layers are off. A SpriteRecord holds the frames (a sprite link holds
// none: it shows the frames of its sources in order); showing a sprite puts
// a SpriteListEntry into the on-screen list of the current picture, which
// the compositor draws over the picture and its layers.
//
// No layer ever shows a sprite, so sprites are never orphaned and never
// copied for layers: a freed sprite leaves every picture's list at once.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"
#include "pixel/bitmap/bitmap_handle.h"

struct AnimReader;
struct BgPicRecord;
struct ClipRegion;
struct VideoRecord;
struct VmState;

constexpr uint32_t SPRITE_NOCOLOR = 0xFFFFFFFFu;

// Zero-filled when allocated.
struct SpriteRecord {
  ObjectHeader header;  // OBJ_SPRITE; next links sprite_list
  int32_t width, height;  // of every frame
  int32_t frame_count;
  // Raised while a move uses the sprite or a link built on it: no change.
  int32_t lock_count;
  int32_t orphaned;  // always 0: no layer shows a sprite
  // A sprite link: its NULL-terminated sources (plain sprites), else NULL.
  SpriteRecord** sources;
  uint32_t transparent_color;  // SPRITE_NOCOLOR for none
  // The reader of frames read before a display existed, until realized.
  AnimReader* reader;
  // frame_count entries each (NULL arrays for a link); a mask or alpha
  // entry may be NULL, a raw frame is NULL once realized.
  BitmapHandle** bitmaps;
  BitmapHandle** masks;
  BitmapHandle** alphas;
  uint32_t** raw_frames;
};

// A node of a picture's on-screen list, back-most first; sprite entries
// always come before video entries.
struct SpriteListEntry {
  SpriteListEntry* next;
  ObjectRef ref;  // of the sprite or video
  int32_t x, y, width, height;  // the box on the picture
  int32_t frame;  // 1-based
  SpriteRecord* sprite;  // NULL for a video entry
  VideoRecord* video;    // a video entry's, drawn from its adapter frame
  const ClipRegion* clip;  // in force on the picture when the entry was made
  // 0 when made; the compositor skips -1 and, drawing marked entries
  // only, draws those that are not 0.
  int32_t draw_mark;
};

extern ObjectHeader* sprite_list;
inline SpriteRecord* sprite_first() { return reinterpret_cast<SpriteRecord*>(sprite_list); }
inline SpriteRecord* sprite_next(const SpriteRecord* r) { return reinterpret_cast<SpriteRecord*>(r->header.next); }

// ---- Records (sprite_store.cpp) ----
// Appends a record that takes over the reader and the four frame arrays,
// or a link to the sprites named by sources (plain sprites of one size).
// An automatic request gets the record's address as handle, written back.
// ERR_MEM leaves everything to the caller.
ErrorCode sprite_add_record(ObjectRef* ref, int width, int height, AnimReader* reader, uint32_t** raw_frames,
                            BitmapHandle** bitmaps, BitmapHandle** masks, BitmapHandle** alphas, int frame_count,
                            uint32_t transparent_color, SpriteRecord* const* sources, int source_count,
                            SpriteRecord** out);
// With the ObjectLookupFlags: LOOKUP_MODIFY refuses a locked sprite
// (ERR_LOCKEDOBJ). ERR_FINDSPRITE (id stored) or ERR_FINDARRAY when none.
ErrorCode sprite_find(VmState* s, ObjectRef ref, SpriteRecord** out, int flags);
// FreeSprite (report 1) and every reuse of an id (report 0: a missing
// sprite is no error). The sprite and every link listing it leave the
// lists of all pictures (redrawn where a display shows them) and are
// freed; ERR_LOCKEDOBJ when any of them is locked, with nothing freed.
ErrorCode sprite_free_by_id(VmState* s, ObjectRef ref, int report);
// Shutdown: every record with its frames.
void sprite_free_all(VmState* s);
// The planes of frame index (0-based, inside the count); a link walks its
// sources. ERR_LOADFRAME for a frame still waiting as raw pixels.
ErrorCode sprite_get_frame(const SpriteRecord* r, int index, const BitmapHandle** bitmap, const BitmapHandle** mask,
                           const BitmapHandle** alpha);
// 1 when the sprite is a source of some link.
int sprite_is_linked(const SpriteRecord* r);
// A deep copy under *ref (a link's copy lists the same sources); object
// data goes with it. Nothing is left on failure.
ErrorCode sprite_copy(VmState* s, const SpriteRecord* source, ObjectRef* ref);
// The lock a move holds on a sprite: a link's sources are locked with it.
void sprite_lock(SpriteRecord* r);
void sprite_unlock(SpriteRecord* r);
// Start-up: raw frames of sprites read before a display existed become
// bitmaps with masks of their transparent colour; readers are closed.
ErrorCode sprites_realize();
// The anim builder's sprite seam (CreateSprite and LoadSprite build
// through create_anim and load_anim).
void sprite_seam_install();
