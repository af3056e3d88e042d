// The quit request as a file descriptor: a requester that waits on another
// program (the dialog helper) polls it beside that program's output, so a
// quit ends the wait at once. The runtime raises it with every quit request
// and clears it when the request is taken.
#pragma once

// Any thread (not a signal handler): the descriptor becomes readable.
void quit_signal_raise();
// Readable no more.
void quit_signal_clear();
// The descriptor to poll for reading; -1 when none could be made.
int quit_signal_fd();
