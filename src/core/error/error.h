// Error arguments, message texts, the script position of a failure, the
// handling of a failed command and the final error report.
#pragma once

#include <atomic>
#include <cstddef>

#include "base/error_codes.h"

struct VmState;
struct RunOptions;

// ---- Error arguments (process-wide, kept until overwritten) ---------------
void set_error_arg_index(int n);           // inserted for "%d"
void set_error_arg_string(const char* s);  // inserted for "%s"; truncated to 1023 characters
int error_arg_index();
const char* error_arg_string();

// ---- Message texts -----------------------------------------------------------
constexpr int MSG_NO_ERROR = 0;
constexpr int MSG_UNKNOWN_ERROR = 91;    // "Unknown error code!"
constexpr int MSG_CURRENT_LINE = 92;     // "current line"
constexpr int MSG_OK = 94;               // "OK"
constexpr int MSG_DONE = 95;             // "done"
constexpr int MSG_OPENING_SCRIPT = 97;   // "Opening script %s"
constexpr int MSG_LOADING_ANIM = 98;     // "Loading animation %s"
constexpr int MSG_PREPARING_DISPLAY = 99;
constexpr int MSG_LOADING_BGPIC = 100;   // "Loading background picture %s"
constexpr int MSG_LOADING_PLUGIN = 107;  // "Loading plugin %s"
constexpr int MSG_FAILED = 108;          // "failed"
constexpr int MSG_LOADING_SAMPLE = 109;  // "Loading sample %s"
constexpr int MSG_OPEN_FONT_FAILED = 116;  // "Cannot open font %s with size %d!"
constexpr int MSG_FILE = 194;            // "File"
constexpr int MSG_OK_CANCEL = 217;       // "OK|Cancel"
constexpr int MSG_LOADING_SPRITE = 262;  // "Loading sprite %s"
constexpr int MSG_LOADING_MUSIC = 278;   // "Loading music %s"
constexpr int MSG_IN_FUNCTION = 280;     // "In function"
constexpr int MSG_LOADING_APPLET = 287;  // "Loading applet %s"
constexpr int MSG_CANCEL = 307;
constexpr int MSG_YES = 338;
constexpr int MSG_NO = 339;
constexpr int MSG_OPENING_FONT = 410;    // "Opening font %s"
// The help text of the n-th entry (from 0) of the option table.
constexpr int MSG_OPTION_HELP_FIRST = 520;
constexpr int MSG_PLUGIN_REASON = 616;   // "(Reason: %s)\n"
constexpr int MSG_LOADING_ICON = 698;    // "Loading icon %s"
constexpr int MSG_UNNAMED = 738;
constexpr int MSG_SELECT_APPLET = 781;   // "Select Pantomime applet to run"
constexpr int MSG_LOADING_BRUSH = 830;   // "Loading brush %s"
constexpr int MSG_LOADING_VIDEO = 831;   // "Loading video %s"
constexpr int MSG_OPENING_FILE = 832;    // "Opening file %s"
constexpr int MSG_COUNT = 838;           // ids 0..837

// The catalog's text for id (through the catalog hook), else the built-in
// text; NULL for an id that has no built-in text.
const char* message_text(int id);
// The built-in English text of id, NULL when there is none.
const char* message_builtin(int id);
// The message id a built-in code maps to, -1 when it has none (1064, 1239,
// 1265, codes outside 1000..1606).
int error_message_id(ErrorCode code);

// A translation source consulted before the built-in texts (the program's
// message catalog). Returns NULL to fall back to builtin.
using MessageCatalogHook = const char* (*)(int id, const char* builtin);
void set_message_catalog_hook(MessageCatalogHook hook);

// The message of code with its argument, into buf (always terminated when
// size > 0). Never fails: a code without text gives "Unknown error code!".
void error_text(ErrorCode code, char* buf, int size);
// error_text, then the failing file and line when positions are valid
// (RuntimeTag 22): file := err_current_file, line := err_current_line;
// otherwise file := NULL and line := 0. Either out-pointer may be NULL.
void error_text_with_pos(VmState* vm, ErrorCode code, char* buf, int size, const char** file, int* line);

// Our own formatter for texts that may come from outside (catalogs, plug-ins):
// substitutes the first "%s" with s when s is not NULL, the first "%d" with
// *n when n is not NULL, and "%%" with '%'; every other '%' sequence (and a
// second "%s" or "%d") is copied as it stands. Never hand such texts to printf.
void error_format(char* buf, int size, const char* fmt, const char* s, const int* n);

// ---- Plug-in error texts -----------------------------------------------------
// Appends a copy of text and returns its code (1607 + number registered
// before), or ERR_MEM when out of memory (nothing registered).
int plugin_error_text_add(const char* text);
const char* plugin_error_text(int index);  // NULL when there is none
void plugin_error_texts_free();            // shutdown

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
