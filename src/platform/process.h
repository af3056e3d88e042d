// Starting other programs: an argument vector split from a command text and
// handed to the program directly (never to a shell), a wait for its end, and
// a watcher thread that reports the end of a program started in the
// background.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Starts program with the argument text (may be NULL or empty), split into
// words: blanks separate, double quotes group (and are removed). A name with
// a '/' is a path; a bare name is taken from the current folder when it is
// there, else searched in PATH. A target that exists but cannot be executed
// (a document) is handed to "xdg-open". Names are in the system encoding.
// The child's id (> 0), or -1 when nothing could be started.
long process_start(const char* program, const char* arguments);
// Hands text (a URL or a file name, system encoding) to the desktop's
// opener "xdg-open" as its one argument, without a shell, and does not wait
// (the child is reaped in the background). 1 when the opener started.
int process_open_with_desktop(const char* text);
// Waits for the child to end; its exit status, or -1.
int process_wait(long pid);

// Starts the program file (a path) with argv (argv[0] included) and env
// ("NAME=value" entries; NULL: the player's own), with the default signal
// handling. stdin_fd and stdout_fd become its standard input and output (-1:
// the player's own); own_group puts it in a process group of its own (a
// Ctrl+C in the terminal then reaches the player alone). Its id, or -1.
long process_spawn(const std::string& file, const std::vector<std::string>& argv,
                   const std::vector<std::string>* env, int stdin_fd, int stdout_fd, bool own_group);
// The executable file a program name stands for in PATH (never the current
// folder unless PATH names it); "" when there is none.
std::string process_find_in_path(const std::string& name);

// Starts a watcher thread ("External program thread") that starts the program
// and calls on_end(context) on that thread once it has ended. NULL when the
// program could not be started (nothing is called then).
struct ProcessWatch;
ProcessWatch* process_watch_start(const char* program, const char* arguments,
                                  void (*on_end)(void* context), void* context);
// Stops and joins the watcher; a program that still runs keeps running and
// on_end is not called any more.
void process_watch_stop(ProcessWatch* watch);

// The process environment (names and values in UTF-8). env_get: the value,
// or NULL when unset (valid until the environment changes). env_set and
// env_unset: non-zero on success.
const char* env_get(const char* name);
int env_set(const char* name, const char* value);
int env_unset(const char* name);
