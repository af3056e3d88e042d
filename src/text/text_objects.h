// Text objects (TEXTOBJECT 8): a text rendered once into bitmaps and kept,
// so that it can be displayed, scaled and turned like a picture, shown as a
// layer, made a brush or an anim frame. The record keeps the job it was
// made of, so that every rescale renders the text again at the new size
// (scalable fonts stay sharp) with the line breaks of its first rescale.
//
// An object a layer shows is only orphaned when the script frees it (it
// takes an automatic reference to itself, so that its id is free at once)
// and goes with its last layer; one modified while shown first gives the
// layers a private copy. A locked object (a transition, a move, an
// asynchronous draw uses it) refuses every change with ERR_LOCKEDOBJ.
#pragma once

#include <cstdint>

#include "base/error_codes.h"
#include "core/events/draw_attrs.h"
#include "core/objects/object_registry.h"
#include "text/layout/text_job.h"

struct VmState;
struct BitmapHandle;
struct ObjectAttributes;

extern ObjectHeader* text_object_list;

// Zero-filled when allocated; appended at the tail of text_object_list.
struct TextObjectRecord {
  ObjectHeader header;  // OBJ_TEXTOBJECT
  BitmapHandle* bitmap;
  BitmapHandle* mask;   // 1-bit mask of opaque text, or NULL
  BitmapHandle* alpha;  // alpha plane of anti-aliased or transparent text, or NULL
  int32_t width, height;            // of the bitmaps now
  int32_t base_width, base_height;  // when created: the base of scaling
  int32_t left_offset, top_offset;  // where the bitmaps start from the text's origin (<= 0)
  int32_t lock_count;
  int32_t deleted;  // freed by the script while layers show it
  TextJob saved;    // owns its text and recorded tables
  TransformRecord transform;  // the object's own target size and rotation
};

// Both parts of ref must match; deleted objects only with LOOKUP_ORPHANS.
// LOOKUP_MODIFY: a locked object gives ERR_LOCKEDOBJ and, unless
// LOOKUP_NO_COPY, layers that show it get a private copy first (marked
// deleted, so it goes with its last layer). ERR_FINDTEXTOBJECT (the id
// stored) or ERR_FINDARRAY when none.
ErrorCode textobject_find(VmState* s, ObjectRef ref, TextObjectRecord** out, int flags);
// FreeTextObject (report 1) and the creating commands (report 0: a missing
// object is no error): a locked one gives ERR_LOCKEDOBJ, one a layer shows
// is orphaned, any other freed.
ErrorCode textobject_free_or_orphan(VmState* s, ObjectRef ref, int report);
// Unlinks and frees the record with its planes, saved text and object data.
void textobject_free(VmState* s, TextObjectRecord* record);
// Frees every deleted object no layer shows any more (the layers' purge).
void textobject_purge_freed(VmState* s);
// A new record at the tail with copies of the planes, the saved text, the
// object data, every size, offset and the transform. An automatic *ref
// takes the record's address, written back. ERR_BITMAP, ERR_ALLOCMASK,
// ERR_ALLOCALPHA, ERR_MEM (nothing is left then).
ErrorCode textobject_copy(VmState* s, const TextObjectRecord* source, ObjectRef* ref, TextObjectRecord** out);
// The lock a transition, a move or an asynchronous draw holds; it never
// drops below 0.
void textobject_lock(TextObjectRecord* record);
void textobject_unlock(TextObjectRecord* record);

// TEXTOBJECT layer item: shows the object at (x, y) (the position asked
// for, before the anchor) with its planes starting at (x, y) plus its
// offsets, at its current size. transform and attrs may be NULL (the
// defaults). insert_position and options as add_layer takes them.
// add_layer's errors.
ErrorCode textobject_layer_add(VmState* s, ObjectRef ref, int x, int y, const TransformRecord* transform,
                               const ObjectAttributes* attrs, int insert_position, int options, void** layer_out);

// DisplayTextObject without its arguments: x and y may be special
// positions (resolved against the object's size with the transform's
// anchor). With layers on the object becomes a layer (one that needs no
// transform is then shown at once); without, its planes are blitted with
// the attributes' filters and transparency. The transform is not applied
// without layers.
ErrorCode textobject_display(VmState* s, ObjectRef ref, int x, int y, const TransformRecord* transform,
                             const ObjectAttributes* attrs);

// Frees every text object (the library's close).
void textobject_free_all(VmState* s);
// Registers the purge, the anim builder's frame source and GetAttribute's
// TEXTOBJECT row (library open).
void text_objects_install();

int cmd_create_text_object(VmState* s);
int cmd_display_text_object(VmState* s);
int cmd_free_text_object(VmState* s);
int cmd_copy_text_object(VmState* s);
int cmd_scale_text_object(VmState* s);
int cmd_rotate_text_object(VmState* s);
