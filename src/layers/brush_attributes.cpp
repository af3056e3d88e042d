// The BRUSH row of GetAttribute: freed brushes that layers still show and
// hardware brushes answer too.
#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/files/loader_list.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "display/display_record.h"
#include "layers/brush_library.h"
#include "layers/brush_store.h"

namespace {

// Answers through the script stack: the return value is the number of results pushed, or an error
// code. Orphans and hardware brushes are looked up too, so a layer's brush can still be queried
// after it was freed.
int brush_row(VmState* s, int attr)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  BrushRecord* b = nullptr;
  if (ErrorCode code = brush_find(s, ref, &b, LOOKUP_ORPHANS | LOOKUP_HARDWARE)) return code;
  // A hardware brush keeps which planes it has in its flags.
  const bool mask = b->hardware ? (b->plane_flags & 1) != 0 : b->mask != nullptr;
  // Bit 1 of plane_flags stands for the mask and bit 2 for the alpha plane, so a value of 3
  // reports both.
  const bool alpha = b->hardware ? (b->plane_flags & 2) != 0 : b->alpha != nullptr;
  switch (attr) {
    case ATTR_WIDTH: return attribute_number(s, b->width);
    case ATTR_HEIGHT: return attribute_number(s, b->height);
    case ATTR_TRANSPARENTCOLOR: return attribute_number(s, b->transparent_color);
    case ATTR_TYPE: return attribute_number(s, b->image_type);
    case ATTR_HASMASK: return attribute_number(s, mask ? 1 : 0);
    case ATTR_HASALPHA: return attribute_number(s, alpha ? 1 : 0);
    case ATTR_HARDWARE: return attribute_number(s, b->hardware ? 1 : 0);
    // Only a hardware brush tied to a display answers with that display's id; every other brush
    // gives -1.
    case ATTR_DISPLAY: {
      const auto* d = static_cast<const DisplayRecord*>(b->display);
      return b->hardware && d ? push_object_ref(s, d->header.ref) : attribute_number(s, -1);
    }
    case ATTR_LOADER:
      vm_push_string(s, loader_name(b->loader));
      return 1;
    default: return ERR_UNKNOWNATTR;
  }
}

}  // namespace

// Until this has run, brush_row is not registered for OBJ_BRUSH.
void brush_attributes_install() { attribute_row_add(OBJ_BRUSH, brush_row); }
