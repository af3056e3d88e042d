// The error texts, with the script position of a failure, the handling of a
// failed command and the final error report.
#pragma once

#include <atomic>
#include <cstddef>

#include "base/error_text.h"

struct VmState;
struct RunOptions;

// ---- Error texts with the failure's position ---------------------------------
// error_text, then the failing file and line when positions are valid
// (RuntimeTag 22): file := err_current_file, line := err_current_line;
// otherwise file := NULL and line := 0. Either out-pointer may be NULL.
void error_text_with_pos(VmState* vm, ErrorCode code, char* buf, int size, const char** file, int* line);

// ---- Script position of a failure ------------------------------------------
// Asks the capture hook (the debug interface) to record where the script is.
void err_capture_position(VmState* vm);
// Command name := "----", current line := -1.
void err_clear_position();
// The line in the applet's source file, -1 when the source map has no entry.
int err_current_line(VmState* vm);
// The source file name, "---" when the source map has no entry.
const char* err_current_file(VmState* vm);
// The raw ScriptPosition, read and written by the capture hook.
const char* err_source_name();   // "?" until captured
const char* err_command_name();  // "----" when none
int err_raw_line();              // -1 when none
void err_set_source_name(const char* source);   // keeps 1023 characters
void err_set_command_name(const char* command); // keeps 127 characters
void err_set_raw_line(int line);

// Hooks the layers above install at start-up (debug interface, runtime tags,
// source map, the machine's unwinding, the display's requester). Any hook may
// be NULL; the defaults are given with each.
struct ErrorHooks {
  // Walks the call stack and records the position with the err_set_*
  // functions. after_command: a native command has just returned its error
  // code, so the calling script level's call instruction names it. Default:
  // nothing is captured.
  void (*capture_position)(VmState* vm, int after_command);
  // RuntimeTag 22: file and line go into error texts. Default: off.
  int (*positions_valid)(VmState* vm);
  // RuntimeTag 10: number of error handlers running. Default: 0.
  int (*error_handler_depth)(VmState* vm);
  // The exit-on-error switch. Default: on.
  int (*exit_on_error)(VmState* vm);
  // Looks (chunk name, raw line) up in the applet's source map; returns 1
  // and sets *file and *line (the line within that file) when an entry
  // covers it. The chunk name is "" for sources beginning with '?'.
  int (*map_source_line)(VmState* vm, const char* chunk, int raw_line, const char** file, int* line);
  // Unwinds the machine with code (vm_throw); does not return.
  void (*throw_error)(VmState* vm, ErrorCode code);
  // The system requester; returns 0 when it could not be shown, in which
  // case the text goes to standard error.
  int (*system_requester)(const char* title, const char* text, int icon);
};
void set_error_hooks(const ErrorHooks& hooks);
const ErrorHooks& error_hooks();

// ---- Failed commands ---------------------------------------------------------
// The code GetLastError returns.
int err_last_error();
void err_set_last_error(ErrorCode code);
// The player's one stop flag: set when a failure is about to unwind the
// machine, by End and by a quit request (any thread); tested by the
// interpreter before each instruction.
// Bit 0 is the flag; bit 1 is the machine's hook request (vm_hook_request),
// kept in the same word so that one load per instruction sees both.
extern std::atomic<int> g_stop_flag;
inline int err_stop_flag() { return g_stop_flag.load(std::memory_order_relaxed) & 1; }
inline void err_set_stop_flag(int on) {
  if (on) g_stop_flag.fetch_or(1, std::memory_order_relaxed);
  else g_stop_flag.fetch_and(~1, std::memory_order_relaxed);
}

// Called by the interpreter after a native call that failed: records the code,
// then with exit-on-error on captures the position and unwinds the machine
// (setting the stop flag outside error handlers); with it off the script goes
// on (the position is cleared outside error handlers).
void command_failure(VmState* vm, ErrorCode code);

// ---- Final report --------------------------------------------------------------
// What report_error needs of the run options. The runtime owns RunOptions and
// installs set_report_options_hook to fill this from it.
struct ErrorReportOptions {
  const char* debug_device;  // NULL or "" when none
  char* error_text;          // receives the report text, may be NULL
  int error_text_size;       // 2048 for the run options' buffer
};
using ReportOptionsHook = ErrorReportOptions (*)(RunOptions* options);
void set_report_options_hook(ReportOptionsHook hook);

// The final report: nothing for 0 or ERR_USERABORT; a negative code is
// reported as "Unknown error code!". With a debug device the one line
// "@_pmerror<line>:<file>*<text>" (or "@_pmerror0:\"\"*<text>" without a file)
// goes to it through console_printf, else the error requester is shown.
void report_error(VmState* vm, RunOptions* options, ErrorCode code);
void report_error_with(VmState* vm, const ErrorReportOptions& opts, ErrorCode code);

// Shows text (with file, line and command unless as_is or positions are off)
// in the system requester titled "PantomimePlayer"; without a window system
// (no display, or under CI) the same text goes to standard error followed by
// a newline.
void show_error_requester(VmState* vm, const char* text, int as_is, int icon);

// ---- Console helpers ---------------------------------------------------------
void console_set_quiet(int quiet);      // QUIET
int console_quiet();
void console_set_force_flush(int on);   // FORCEFLUSH
// Prints through the platform's debug output; flushes standard output
// afterwards when FORCEFLUSH is on.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Nothing when quiet; else format with the file part of name put in for its
// "%s" (format printed literally without a name), then "..." when dots is
// set, without a line end. The format may be a catalog text.
void console_status(const char* format, const char* name, int dots);
// "done" / "failed" and a line end; nothing when quiet.
void print_done();
void print_failed();
