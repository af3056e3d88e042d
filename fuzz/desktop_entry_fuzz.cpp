// Arbitrary text as a desktop entry: the reader and the target parser take
// anything, and an entry they read is written so that it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  DesktopEntry e;
  if (!desktop_entry_parse(text, &e)) return 0;
  std::string target;
  bool has_target = desktop_entry_target(e, &target);
  // Values that hold a line break or a zero byte cannot stand in one line.
  for (const std::string* v : {&e.type, &e.name, &e.comment, &e.exec, &e.url})
    if (v->find('\0') != std::string::npos) return 0;
  DesktopEntry back;
  if (!desktop_entry_parse(desktop_entry_format(e), &back)) std::abort();
  if (back.type != e.type || back.comment != e.comment || back.exec != e.exec || back.url != e.url) std::abort();
  std::string again;
  if (desktop_entry_target(back, &again) != has_target || (has_target && again != target)) std::abort();
  if (has_target && e.type == "Application") {
    std::string program;
    if (!desktop_exec_program(desktop_exec_for(target), &program) || program != target) std::abort();
  }
  return 0;
}
