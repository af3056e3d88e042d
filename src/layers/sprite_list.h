// The on-screen sprite lists of background pictures: entries added,
// found, moved and removed, the redraws that go with them, and what the
// compositor, the blits, Plot and the clip regions ask of them.
#pragma once

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct BgPicRecord;
struct BitmapHandle;
struct ClipRegion;
struct DisplayRecord;
struct SpriteListEntry;
struct SpriteRecord;
struct VideoRecord;
struct VmState;

// A sprite entry goes before the first video entry, a video entry at the
// end; frame 0 is stored as 1. ERR_MEM.
ErrorCode sprite_list_add(BgPicRecord* p, int x, int y, int width, int height, int frame, SpriteRecord* sprite,
                          VideoRecord* video, const ClipRegion* clip, ObjectRef ref, SpriteListEntry** out);
// Takes the entry out of the list (it is not freed).
void sprite_list_unlink(BgPicRecord* p, SpriteListEntry* entry);
// Entries that are not videos.
int sprite_list_count(const BgPicRecord* p);
// Frees every entry, without redraw (a video's entry is let go of).
void sprite_list_clear(BgPicRecord* p);
// The entry of a sprite on the current picture and its 0-based place:
// ERR_SPRITEONSCREEN2 for a handle, ERR_SPRITEONSCREEN with the id.
ErrorCode sprite_find_on_display(ObjectRef ref, SpriteListEntry** entry, int* position);
// The entry of a sprite on picture p, or NULL.
SpriteListEntry* sprite_entry_on(const BgPicRecord* p, const SpriteRecord* sprite);
// DisplaySprite and the moves: shows the sprite at (x, y) (special
// positions resolved) with frame (0: the next one), or moves it there.
ErrorCode sprite_show(VmState* s, ObjectRef ref, int x, int y, int frame);
// The refusals of the commands that change the on-screen list: a picture
// or another target selected as output, layers on or on the picture.
ErrorCode sprite_output_refusal();
// The box redrawn on the displays that show picture p.
void sprite_redraw_picture_rect(VmState* s, BgPicRecord* p, int x, int y, int width, int height);
// Unlinks and frees the entry of picture p, then, with redraw, redraws its box.
void sprite_entry_remove(VmState* s, BgPicRecord* p, SpriteListEntry* entry, bool redraw);
// Every entry of the sprite leaves the lists of all pictures, redrawn
// where a display shows them when redraw is asked.
void sprite_remove_everywhere(VmState* s, const SpriteRecord* sprite, bool redraw);
// A freed clip region leaves the entries of every picture, whose boxes
// are redrawn.
void sprites_forget_clip_region(VmState* s, ClipRegion* region);
// Inclusive rectangles: 1 when (x, y, width, height) meets an entry's box.
int sprite_list_overlaps(const BgPicRecord* p, int x, int y, int width, int height);
// 1 when a sprite's current frame covers the pixel: a set mask bit, a
// non-zero alpha, or anywhere in the box of a frame without either.
int sprite_covers_point(const BgPicRecord* p, int x, int y);
// The compositor's last step: the entries of p over the rectangle.
void sprites_paint(VmState* s, DisplayRecord* d, BgPicRecord* p, BitmapHandle* target, int x, int y, int width,
                   int height, int marked_only);
// A video's entry leaves the list of the first picture that shows it.
void bgpic_forget_video(VideoRecord* video);
