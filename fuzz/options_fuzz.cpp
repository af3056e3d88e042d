// Feeds arbitrary text to the option parsers: the bytes before the first zero
// byte as a command line, the rest as an ".ini" file, then applies the
// options. No debug file is opened (DEBUGDEVICE is dropped before applying).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/options.h"
#include "fuzz_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::RunRecords records;
  if (!records.ok()) return 0;
  RunOptions* options = records.options;
  AppletRecord* applet = records.applet;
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
  return 0;
}
