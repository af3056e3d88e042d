// Start-up and shutdown: records, machine, options, libraries, applet,
// code, declared objects, main loop, and shutdown in one fixed order.
#pragma once

#include "base/error_codes.h"

struct VmState;
struct RunOptions;
struct AppletRecord;

// The process exit code: End's value after End or a quit request, 1 after
// an error report, else 0.
int portable_main(int count, char** vector);
ErrorCode parse_arguments(VmState* vm, RunOptions* options, AppletRecord* applet, int count,
                          char** vector);
ErrorCode open_script_libraries(VmState* vm, RunOptions* options, AppletRecord* applet);
// Reports code (unless 0 or ERR_USERABORT) after every library is closed and
// frees everything; returns 0.
int shutdown(ErrorCode code, VmState* vm, RunOptions* options, AppletRecord* applet);
// The first line of the banner.
const char* startup_banner_line();
