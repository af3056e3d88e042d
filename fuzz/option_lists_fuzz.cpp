// Feeds arbitrary text to the parsers of the option lists: the SETCONSTANTS
// list (defined as user constants of a fresh machine) when the first byte is
// even, the REQUIRETAGS groups when it is odd.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/applet/applet_reader.h"
#include "core/applet/declared_objects.h"
#include "base/text_encoding.h"
#include "core/vm/vm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) return 0;
  set_text_mode(TEXTMODE_UTF8);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  text = text.c_str();  // the options are C texts
  if (data[0] & 1) {
    check_require_tags(text);
    return 0;
  }
  VmState* vm = vm_open();
  if (!vm) return 0;
  define_user_constants(vm, text.c_str());
  vm_close(vm);
  return 0;
}
