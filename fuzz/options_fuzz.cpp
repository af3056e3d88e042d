// Feeds arbitrary text to the option parsers: the bytes before the first zero
// byte as a command line, the rest as an ".ini" file, then applies the
// options. No debug file is opened (DEBUGDEVICE is dropped before applying).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/applet/applet_state.h"
#include "core/runtime/run_records.h"
#include "core/startup/options.h"
#include "core/util/mem.h"
#include "core/util/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  startup_state_reset();
  set_text_mode(TEXTMODE_UTF8);
  auto* options = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
  auto* applet = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
  if (!options || !applet) {
    mem_free(options);
    mem_free(applet);
    return 0;
  }
  display_request_reset(applet);
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t zero = all.find('\0');
  std::string line = all.substr(0, zero);
  std::vector<char> ini;
  if (zero != std::string::npos) ini.assign(all.begin() + static_cast<long>(zero) + 1, all.end());
  ini.push_back('\0');

  OptionSlots slots{};
  char* text = nullptr;
  ErrorCode code = parse_command_text(line.c_str(), options, &slots, &text);
  if (code == ERR_NONE || code == ERR_CONFIG) code = parse_ini_text(ini.data(), options, &slots);
  slots.slot[OPT_DEBUGDEVICE] = nullptr;
  if (code == ERR_NONE) apply_options(nullptr, &slots, options, applet);

  mem_free(text);
  user_arguments_free(options);
  mem_free(applet);
  mem_free(options);
  return 0;
}
