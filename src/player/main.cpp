// The entry point hands the command line to start-up, nothing else.
#include "player/startup.h"
#include "player/startup_services.h"

int main(int argc, char** argv)
{
  startup_keep_command_line(argc, argv);
  return portable_main(0, nullptr);
}
