/*
 * Answers font attribute queries by pushing one value for the font in question. Queries arrive by
 * two paths, a row for font objects and a hook placed in front of the display client's own
 * attribute function, and both end in font_attribute. The hook keeps the function it displaced and
 * passes on every code outside the font range, so installation has to come before such queries.
 */
#include "text/fonts/font_attribute.h"

#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/display_client.h"
#include "text/fonts/font_front_end.h"
#include "text/fonts/font_objects.h"
#include "text/text_style.h"

namespace {

using DisplayAttribute = int (*)(VmState* vm, DisplayRecord* d, int attribute);
// The display client's earlier attribute function, or null if it had none; display_attribute then
// answers -1 for codes that are not its own.
DisplayAttribute g_next = nullptr;

int push(VmState* vm, double value)
{
  vm_push_number(vm, value);
  return 1;
}

int font_row(VmState* s, int attr)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  FontObject* object = nullptr;
  // An error code goes back in place of the result count.
  if (ErrorCode code = font_find(ref, &object)) return code;
  return font_attribute(s, object->font, attr);
}

int display_attribute(VmState* vm, DisplayRecord* d, int attr)
{
  if (is_font_attribute(attr)) return font_attribute(vm, text_current_font(), attr);
  return g_next ? g_next(vm, d, attr) : -1;
}

}  // namespace

// A plain range test, so it relies on the font codes lying together, with ATTR_FONTASCENDER lowest
// and ATTR_FONTAA highest.
bool is_font_attribute(int attr) { return attr >= ATTR_FONTASCENDER && attr <= ATTR_FONTAA; }

int font_attribute(VmState* vm, const FontHandle* font, int attr)
{
  if (!font) {
    FontHandle* builtin = nullptr;
    if (ErrorCode code = font_default(&builtin)) return code;
    font = builtin;
  }
  switch (attr) {
    case ATTR_FONTASCENDER: return push(vm, font->baseline);
    // With a height of 20 and a baseline of 15 this pushes 5.
    case ATTR_FONTDESCENDER: return push(vm, font->height - font->baseline);
    case ATTR_FONTNAME: vm_push_string(vm, font->name); return 1;
    case ATTR_FONTSIZE: return push(vm, font->size);
    case ATTR_FONTSCALABLE: return push(vm, font->scalable);
    case ATTR_FONTAA: return push(vm, font->antialias);
    default: return ERR_UNKNOWNATTR;
  }
}

void font_attributes_install()
{
  attribute_row_add(OBJ_FONT, font_row);
  DisplayClient& c = display_client();
  // A second install must not save the hook as its own successor, or display_attribute would call
  // itself without end for any other code.
  if (c.display_attribute != display_attribute) {
    g_next = c.display_attribute;
    c.display_attribute = display_attribute;
  }
}
