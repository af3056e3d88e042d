/*
 * Reads the exit value out of the shared run state.
 */
#include "player/first_commands.h"

#include "core/applet/applet_state.h"

int end_value() { return run_state().end_value; }
