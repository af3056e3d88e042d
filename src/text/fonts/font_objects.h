// The script's FONT objects (OpenFont, CloseFont, UseFont): each names a
// cached handle, which it does not own.
#pragma once

#include "base/error_codes.h"
#include "text/fonts/font_handle.h"

struct VmState;

// The head of the FONT list (registered when the text library opens).
extern ObjectHeader* font_list;

// Both parts of the reference must match: ERR_FINDARRAY for a handle that
// is not found, ERR_FINDFONT2 ("Could not find font %d!") for a number.
ErrorCode font_find(ObjectRef ref, FontObject** out);
// Appends a FONT object for the font under the id, or with the record's own
// address as its handle when automatic.
ErrorCode font_object_add(int id, bool automatic, FontHandle* font, FontObject** out);
// Unlinks and frees the object with its object data (the font stays cached).
void font_object_free(VmState* vm, FontObject* object);
void font_objects_free_all(VmState* vm);
// Colour fonts preloaded before any display existed get their bitmaps;
// the first failure is returned.
ErrorCode fonts_convert_pending();
