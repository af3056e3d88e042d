// Runs the dialog helper as a child process on the calling (script) thread:
// its rows go to its standard input, its answer comes from its standard
// output, and the quit descriptor (platform/quit_signal.h) ends the wait.
// The main loop runs on meanwhile.
#pragma once

#include <cstddef>
#include <string>

#include "platform/requester/dialog_call.h"

struct DialogRun {
  enum Outcome {
    EXITED,       // status: its exit status
    SIGNALLED,    // status: the signal that ended it
    TOO_LONG,     // it printed more than the limit (it was ended)
    NOT_STARTED,  // no pipe or no process
    QUIT,         // a quit request came first (it was ended)
  } outcome = NOT_STARTED;
  int status = 0;
  std::string output;
};

// Answers longer than this are no answers.
constexpr size_t DIALOG_OUTPUT_LIMIT = 16u << 20;

// Starts program (a path) with the call's arguments and input, waits for its
// end without a time-out and reaps it (that child only). A quit, or output
// over the limit, sends it SIGTERM (SIGKILL when it lingers) first.
DialogRun dialog_run(const std::string& program, const DialogCall& call, int quit_fd);
