// Error arguments, message texts, the script position of a failure, the
// handling of a failed command and the final error report.
#pragma once

#include <cstddef>

#include "core/error/error_codes.h"

struct VmState;
struct RunOptions;

// ---- Error arguments (process-wide, kept until overwritten) ---------------
void set_error_arg_index(int n);
void set_error_arg_string(const char* s);  // truncated to 1023 characters
int error_arg_index();
const char* error_arg_string();

// ---- Message texts -----------------------------------------------------------
constexpr int MSG_NO_ERROR = 0;
constexpr int MSG_UNKNOWN_ERROR = 91;   // "Unknown error code!"
constexpr int MSG_CURRENT_LINE = 92;    // "current line"
constexpr int MSG_DONE = 95;            // "done"
constexpr int MSG_OPENING_SCRIPT = 97;  // "Opening script %s"
constexpr int MSG_FAILED = 108;         // "failed"
constexpr int MSG_FILE = 194;           // "File"
constexpr int MSG_IN_FUNCTION = 280;    // "In function"
constexpr int MSG_LOADING_APPLET = 287; // "Loading applet %s"
constexpr int MSG_SELECT_APPLET = 781;  // "Select Pantomime applet to run"
constexpr int MSG_COUNT = 838;          // ids 0..837

// The catalog's text for id (through the catalog hook), else the built-in
// text; NULL for an id that has no built-in text.
const char* message_text(int id);
// The built-in English text of id, NULL when there is none.
const char* message_builtin(int id);
// The message id a built-in code maps to, -1 when it has none (1064, 1239,
// 1265, codes outside 1000..1606).
int error_message_id(ErrorCode code);

// A translation source consulted before the built-in texts (the program's
// message catalog). Returns NULL to fall back.
using MessageCatalogHook = const char* (*)(int id, const char* builtin);
void set_message_catalog_hook(MessageCatalogHook hook);

// The message of code with its argument, into buf (always terminated).
void error_text(ErrorCode code, char* buf, int size);
// error_text, plus the failing file and line when positions are valid
// (RuntimeTag 22); file := NULL and line := 0 otherwise. Out-pointers may be NULL.
void error_text_with_pos(VmState* vm, ErrorCode code, char* buf, int size,
                         const char** file, int* line);

// Formats fmt into buf substituting only "%s" (with s) and "%d" (with n) and
// "%%"; any other conversion is copied literally. Outside texts (catalogs,
// plug-in texts) go through this, never through printf.
void error_format(char* buf, int size, const char* fmt, const char* s, int n);

// ---- Plug-in error texts -----------------------------------------------------
// Appends a text and returns its code (1607 + number registered before), or
// ERR_MEM when out of memory.
int plugin_error_text_add(const char* text);
const char* plugin_error_text(int index);  // NULL when there is none
void plugin_error_texts_free();

// ---- Script position of a failure ------------------------------------------
void err_capture_position(VmState* vm);
void err_clear_position();
int err_current_line(VmState* vm);
const char* err_current_file(VmState* vm);
const char* err_source_name();   // "?" until captured
const char* err_command_name();  // "----" when none
int err_raw_line();              // -1 when none
void err_set_position(const char* source, const char* command, int line);

// Hooks the layers above install (debug interface, runtime tags, source map,
// the machine's unwinding). Every hook may be left NULL.
struct ErrorHooks {
  // Walks the call stack and fills the position (err_set_position).
  void (*capture_position)(VmState* vm);
  // RuntimeTag 22: positions are valid.
  int (*positions_valid)(VmState* vm);
  // RuntimeTag 10: depth of error handlers currently running.
  int (*in_error_handler)(VmState* vm);
  // Exit-on-error switch.
  int (*exit_on_error)(VmState* vm);
  // Maps (source name, raw line) to the applet file and its own line;
  // returns 0 when no source-map entry covers it.
  int (*map_source_line)(VmState* vm, const char* source, int raw_line,
                         const char** file, int* line);
  // Unwinds the machine with code (does not return when set).
  void (*throw_error)(VmState* vm, ErrorCode code);
  // The system requester; returns 0 when it could not be shown (headless).
  int (*system_requester)(const char* title, const char* text, int icon);
};
void set_error_hooks(const ErrorHooks& hooks);
const ErrorHooks& error_hooks();

// ---- Failed commands ---------------------------------------------------------
int err_last_error();
void err_set_last_error(ErrorCode code);
int err_stop_flag();
void err_set_stop_flag(int on);

// Called by the interpreter after a native call that failed.
void command_failure(VmState* vm, ErrorCode code);

// ---- Final report --------------------------------------------------------------
// What report_error needs of the run options. The runtime owns RunOptions and
// installs set_report_options_hook to fill this from it.
struct ErrorReportOptions {
  const char* debug_device;  // NULL or "" when none
  int quiet;
  char* error_text;          // receives the report text, may be NULL
  int error_text_size;       // 2048 for the run options' buffer
};
using ReportOptionsHook = ErrorReportOptions (*)(RunOptions* options);
void set_report_options_hook(ReportOptionsHook hook);

// The final report: nothing for code <= 0 or ERR_USERABORT; else the
// "@_pmerror" line to the debug device, or the error requester.
void report_error(VmState* vm, RunOptions* options, ErrorCode code);
// The same with the options given directly.
void report_error_with(VmState* vm, const ErrorReportOptions& opts, ErrorCode code);

// Without a window system (no display, or under CI) the requester text goes to
// standard error followed by a newline.
void show_error_requester(VmState* vm, const char* text, int as_is, int icon);

// ---- Console helpers ---------------------------------------------------------
void console_set_quiet(int quiet);
void console_set_force_flush(int on);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints nothing when quiet; else format with the file part of name inserted
// for its %s (or format literally without a name), "..." when dots is set.
void console_status(const char* format, const char* name, int dots);
void print_done();
void print_failed();
