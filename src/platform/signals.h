// Ctrl+C in the terminal (SIGINT) as a quit request.
//
// While the watch runs and is enabled, SIGINT only records the request and
// wakes a watcher thread, which calls the notify function (never from the
// signal handler, so notify may take locks). A further SIGINT while that
// request is still pending ends the process the default way, so a player that
// does not stop can still be interrupted. While disabled (CtrlCQuit off),
// SIGINT does nothing at all. A handler, not an ignored signal, does that, so
// programs the player starts get the default action again.
#pragma once

// Starts the watch: 1 on success, 0 when the pipe or the thread cannot be
// made. A SIGINT that was ignored when the watch started stays ignored.
int interrupt_watch_start(void (*notify)());
// Restores the old action, ends the watcher thread, forgets the request.
void interrupt_watch_stop();
// CtrlCQuit: with 0 SIGINT is ignored while the watch runs; with 1 it is a
// request again. Remembered when the watch is not running.
void interrupt_watch_enable(int on);
// 1 while a SIGINT request is pending.
int interrupt_pending();
