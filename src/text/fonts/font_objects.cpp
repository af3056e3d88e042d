/*
 * Keeps the FONT objects on one linked list and finds, appends and frees them there. An object
 * only points at its font handle, so freeing the object leaves the handle alone.
 */
#include "text/fonts/font_objects.h"

#include "base/mem.h"
#include "core/objects/object_data.h"
#include "text/fonts/bitmap_font.h"

ObjectHeader* font_list = nullptr;

ErrorCode font_find(ObjectRef ref, FontObject** out)
{
  *out = reinterpret_cast<FontObject*>(object_list_find(font_list, ref));
  return *out ? ERR_NONE : object_not_found(ref, ERR_FINDFONT2);
}

ErrorCode font_object_add(int id, bool automatic, FontHandle* font, FontObject** out)
{
  auto* object = static_cast<FontObject*>(mem_alloc(sizeof(FontObject), 1));
  if (!object) return ERR_MEM;
  object->header.type = OBJ_FONT;
  object->header.ref = automatic ? ObjectRef{0, object} : ObjectRef{id, nullptr};
  object->font = font;
  object_list_append(&font_list, &object->header);
  *out = object;
  return ERR_NONE;
}

void font_object_free(VmState* vm, FontObject* object)
{
  // Unlinking also moves font_list on, which is what lets the loop in font_objects_free_all end.
  object_list_unlink(&font_list, &object->header);
  if (vm) objdata_free_all(vm, &object->header.data);
  mem_free(object);
}

void font_objects_free_all(VmState* vm)
{
  while (font_list) font_object_free(vm, reinterpret_cast<FontObject*>(font_list));
}

ErrorCode fonts_convert_pending()
{
  for (ObjectHeader* h = font_list; h; h = h->next) {
    FontHandle* font = reinterpret_cast<FontObject*>(h)->font;
    // A failure ends the walk, so fonts further down the list stay unconverted.
    if (ErrorCode code = bitmap_font_convert_pending(font)) return code;
  }
  return ERR_NONE;
}
