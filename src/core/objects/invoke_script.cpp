/*
 * Looks up a global by its lowercased name, pushes the arguments above it in order, and calls it.
 * Each variadic argument is a kind tag followed by a value of exactly that type, since the tag
 * alone decides what is read next.
 */
#include "core/objects/invoke_script.h"

#include <cstdarg>
#include <cstring>

#include "core/auxlib/auxlib.h"
#include "base/text_encoding.h"

ErrorCode invoke_script_function(VmState* s, const char* name, int nresults, int nargs, ...)
{
  if (!s) return ERR_NONE;
  char lower[64] = {};
  // Copies at most 63 characters into a zeroed buffer, so the text always ends; longer names are
  // cut.
  std::strncpy(lower, name ? name : "", 63);
  lowercase_in_place(lower);
  vm_push_string(s, lower);
  vm_get_table(s, AUX_GLOBALS);
  va_list ap;
  va_start(ap, nargs);
  for (int i = 0; i < nargs; i++) {
    switch (va_arg(ap, int)) {
      case INVOKE_INT: vm_push_number(s, va_arg(ap, int)); break;
      case INVOKE_UINT: vm_push_number(s, va_arg(ap, unsigned int)); break;
      case INVOKE_STRING: vm_push_string(s, va_arg(ap, const char*)); break;
      case INVOKE_USERDATA: vm_push_light_userdata(s, va_arg(ap, void*)); break;
      case INVOKE_OBJECT_REF: {
        const auto* ref = va_arg(ap, const ObjectRef*);
        // An object without a handle is passed as its numeric id.
        if (ref->handle)
          vm_push_light_userdata(s, ref->handle);
        else
          vm_push_number(s, ref->id);
        break;
      }
      default: vm_push_nil(s); break;
    }
  }
  va_end(ap);
  return vm_call(s, nargs, nresults);
}
