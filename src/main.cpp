// The entry point hands the command line to start-up, nothing else.
#include "core/startup/startup.h"
#include "core/startup/startup_services.h"

int main(int argc, char** argv)
{
  startup_keep_command_line(argc, argv);
  return portable_main(0, nullptr);
}
