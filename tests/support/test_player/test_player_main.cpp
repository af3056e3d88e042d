// The test player: the real player, every library as it is, and the test
// library (test_library.h) opened after the last of them.
#include <cstring>

#include "base/error_codes.h"
#include "player/library_table.h"
#include "player/startup.h"
#include "player/startup_services.h"
#include "support/test_player/test_library.h"

namespace {

ErrorCode (*g_last_open)(VmState*) = nullptr;

ErrorCode open_last_then_tests(VmState* vm)
{
  if (ErrorCode code = g_last_open(vm)) return code;
  return test_library_open(vm);
}

}  // namespace

int main(int argc, char** argv)
{
  int last = 0;
  while (kLibraryTable[last + 1].name) last++;
  g_last_open = library_open_function(last);
  library_table_override(kLibraryTable[last].name, open_last_then_tests);
  startup_keep_command_line(argc, argv);
  const int status = portable_main(0, nullptr);
  hook_commands_shutdown();
  return status;
}
