// OpenFont, SetFont, UseFont, CloseFont, AddFontPath and FreeGlyphCache.
#include "text/fonts/font_commands.h"

#include <string>

#include "base/error_text.h"
#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/files/linked_names.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/font_objects.h"
#include "text/fonts/font_paths.h"
#include "text/fonts/font_registry.h"
#include "text/text_style.h"

namespace {

// What OpenFont and SetFont share: the name (a font linked into the applet
// takes its LinkedFile name), the size and the options table that may stand
// as the last argument.
struct FontRequest {
  std::string name;
  int linked = 0;
  int size = 0;
  int engine = FONTENGINE_NATIVE;
  int cache = 1;
  int usepoints = 0;
};

// The size follows the name, and the options may follow the size. For OpenFont, name_index is 2,
// so the size is argument 3 and the options are argument 4.
FontRequest read_request(VmState* s, int name_index)
{
  FontRequest r;
  r.name = arg_check_file_name(s, name_index, 1, &r.linked);
  r.size = arg_check_int(s, name_index + 1);
  const int options = name_index + 2;
  // The table counts only as the very last argument; otherwise the defaults of FontRequest stand.
  if (vm_get_top(s) == options && vm_type(s, options) == VM_TTABLE) {
    opt_get_int(s, options, "engine", &r.engine, nullptr);
    opt_get_int(s, options, "cache", &r.cache, nullptr);
    opt_get_int(s, options, "usepoints", &r.usepoints, nullptr);
  }
  return r;
}

ErrorCode open_request(const FontRequest& r, FontHandle** out)
{
  if (!runtime_quiet()) console_status(message_text(MSG_OPENING_FONT), file_part(r.name.c_str()), 1);
  return font_open_cached(r.name.c_str(), r.size, r.engine, r.cache, r.usepoints, r.linked, out);
}

// Flags go back to normal too, so styles set for the previous font do not carry over to the new
// one.
void make_current(FontHandle* font)
{
  TextStyle* style = text_current_style();
  style->font = font;
  style->flags = TEXTSTYLE_NORMAL;
}

// Raises the error itself instead of returning a code, which is why the commands use the result
// without a check.
FontObject* arg_font(VmState* s, int index)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  FontObject* object = nullptr;
  if (ErrorCode code = font_find(ref, &object)) vm_raise_error(s, code);
  return object;
}

}  // namespace

int cmd_open_font(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  IntOrNil id;
  arg_int_or_nil(&id, s, 1);
  // The whole request is read before the old object is touched, so the arguments are checked while
  // that object still exists.
  const FontRequest r = read_request(s, 2);
  if (!id.was_nil) {
    FontObject* old = nullptr;
    // An id that is not in use is no error here; there is simply nothing to free. The old object
    // goes before the new font is opened, so a failed open does not bring it back.
    if (font_find(ObjectRef{id.value, nullptr}, &old) == ERR_NONE) font_object_free(s, old);
  }
  FontHandle* font = nullptr;
  if (ErrorCode code = open_request(r, &font)) return code;
  FontObject* object = nullptr;
  if (ErrorCode code = font_object_add(id.value, id.was_nil != 0, font, &object)) return code;
  if (!runtime_quiet()) print_done();
  // A caller that chose the id already knows it and gets no result. With a nil id the object's
  // address is returned as the handle.
  if (!id.was_nil) return 0;
  vm_push_light_userdata(s, object);
  return 1;
}

// Makes no font object: the handle goes from the cache straight into the current text style.
int cmd_set_font(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  const FontRequest r = read_request(s, 1);
  FontHandle* font = nullptr;
  if (ErrorCode code = open_request(r, &font)) return code;
  make_current(font);
  return 0;
}

int cmd_use_font(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  make_current(arg_font(s, 1)->font);
  return 0;
}

int cmd_close_font(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  font_object_free(s, arg_font(s, 1));
  return 0;
}

int cmd_add_font_path(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  if (ErrorCode code = font_path_add(arg_check_string(s, 1, nullptr))) return code;
  font_registry_free();  // the next listing scans the new folder too
  return 0;
}

int cmd_free_glyph_cache(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  // Zero as the first argument flushes every cached font, and the second argument is then not
  // read. Any other number flushes just the font named by the second argument.
  if (arg_check_int(s, 1) == 0) {
    for (FontCacheEntry* e = font_cache_first(); e; e = e->next) font_flush_glyph_cache(e->font);
    return 0;
  }
  FontHandle* font = arg_font(s, 2)->font;
  // The handle is looked up among the cached ones, so a font without an entry is left alone. Fonts
  // other than TrueType pass through the flush unchanged.
  for (FontCacheEntry* e = font_cache_first(); e; e = e->next)
    if (e->font == font) font_flush_glyph_cache(e->font);
  return 0;
}

int cmd_get_available_fonts(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  // Listed from a fresh scan, each face once, and dropped again.
  font_registry_free();
  font_registry_build(1);
  vm_new_table(s);
  // Faces are numbered from 0 in the returned table, as are the sizes inside each face.
  int i = 0;
  for (const FontFileEntry* e = font_registry_first(); e; e = e->next) {
    vm_new_table(s);
    table_set_string(s, "name", e->full_name);
    table_set_string(s, "family", e->family);
    table_set_int(s, "bitmap", e->bitmap);
    table_set_int(s, "weight", e->weight);
    table_set_int(s, "slant", e->slant);
    // The key goes on the stack before its table. Once the sizes are filled in, the table is on
    // top, the key below it and the face's table at -3, where vm_raw_set expects it.
    vm_push_string(s, "sizes");
    vm_new_table(s);
    for (int k = 0; k < e->size_count; k++) {
      vm_push_number(s, e->sizes[k]);
      vm_raw_set_index(s, -2, k);
    }
    vm_raw_set(s, -3);
    // The finished face is on top here, with the outer table just below it at -2.
    vm_raw_set_index(s, -2, i++);
  }
  font_registry_free();
  return 1;
}
