// The test player: the real player with the window test library in the
// display library's place.
#include "base/error_codes.h"
#include "player/library_table.h"
#include "player/startup.h"
#include "player/startup_services.h"

ErrorCode harness_library_open(VmState* vm);

int main(int argc, char** argv)
{
  library_table_override("display", harness_library_open);
  startup_keep_command_line(argc, argv);
  return portable_main(0, nullptr);
}
