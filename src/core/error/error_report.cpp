// The final error report, the error requester and the console helpers.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/error/error.h"
#include "base/text_util.h"
#include "platform/console.h"
#include "platform/headless/headless.h"

namespace {

ReportOptionsHook g_report_options = nullptr;
int g_quiet = 0;
int g_force_flush = 0;

// Falls back to the given English word when the catalog has no text for the id.
const char* text_or(int id, const char* fallback) {
  const char* t = message_text(id);
  return t ? t : fallback;
}

}  // namespace

void set_report_options_hook(ReportOptionsHook hook) { g_report_options = hook; }

void report_error(VmState* vm, RunOptions* options, ErrorCode code) {
  ErrorReportOptions opts = {};
  // Without a hook or options, opts stays zeroed, which selects the local buffer and the
  // requester.
  if (g_report_options && options) opts = g_report_options(options);
  report_error_with(vm, opts, code);
}

void report_error_with(VmState* vm, const ErrorReportOptions& opts, ErrorCode code) {
  // Success and a user abort produce no report.
  if (code == ERR_NONE || code == ERR_USERABORT) return;
  char local[2048];
  // A caller's buffer is used only with a positive size, and then still holds the message after
  // the call; otherwise the stack buffer serves for this call alone.
  char* text = opts.error_text && opts.error_text_size > 0 ? opts.error_text : local;
  int size = opts.error_text && opts.error_text_size > 0 ? opts.error_text_size : static_cast<int>(sizeof local);
  const char* file = nullptr;
  int line = 0;
  error_text_with_pos(vm, code, text, size, &file, &line);
  // A non-empty debug device gets the message on the console in a fixed layout, and no requester
  // opens.
  if (opts.debug_device && opts.debug_device[0]) {
    if (file) console_printf("@_pmerror%d:%s*%s", line, file, text);
    else console_printf("@_pmerror0:\"\"*%s", text);
    return;
  }
  show_error_requester(vm, text, 0, 2);
}

void show_error_requester(VmState* vm, const char* text, int as_is, int icon) {
  char shown[1024];
  const ErrorHooks& h = error_hooks();
  bool positions = h.positions_valid && h.positions_valid(vm);
  // Text is shown without a position when the caller asks for that or no valid one exists.
  if (as_is || !positions) {
    text_copy_bounded(shown, sizeof shown, text);
  } else {
    const char* file = path_file_part(err_current_file(vm));
    int line = err_current_line(vm);
    const char* command = err_command_name();
    // Catalog texts only ever go in as arguments, never as the format.
    if (std::strcmp(command, "----") == 0) {
      std::snprintf(shown, sizeof shown, "%s\n%s: %s (%s: %d)", text, text_or(MSG_FILE, "File"), file,
                    text_or(MSG_CURRENT_LINE, "current line"), line);
    } else {
      std::snprintf(shown, sizeof shown, "%s\n%s: %s (%s: %d - %s: %s)", text, text_or(MSG_FILE, "File"), file,
                    text_or(MSG_CURRENT_LINE, "current line"), line, text_or(MSG_IN_FUNCTION, "In function"),
                    command);
    }
  }
  // Evaluation stops early: headless mode never calls the window hook, and a missing or failing
  // hook leads to the headless requester below.
  bool shown_in_window = !platform_headless() && h.system_requester &&
                         h.system_requester("PantomimePlayer", shown, icon);
  if (!shown_in_window) headless_requester("PantomimePlayer", shown);
}

void console_set_quiet(int quiet) { g_quiet = quiet; }
int console_quiet() { return g_quiet; }
void console_set_force_flush(int on) { g_force_flush = on; }

// Ignores g_quiet; the status helpers below test it themselves before calling.
void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  debug_vprint(format, args);
  va_end(args);
  if (g_force_flush) debug_flush_stdout();
}

void console_status(const char* format, const char* name, int dots) {
  if (g_quiet || !format) return;
  char line[2048];
  // With a name, the format is expanded with the file part of the path. Without one it is copied
  // as it is, so percent signs in it stay literal.
  if (name) error_format(line, sizeof line, format, path_file_part(name), nullptr);
  else text_copy_bounded(line, sizeof line, format);
  console_printf("%s%s", line, dots ? "..." : "");
}

void print_done() {
  if (!g_quiet) console_printf("%s\n", text_or(MSG_DONE, "done"));
}

void print_failed() {
  if (!g_quiet) console_printf("%s\n", text_or(MSG_FAILED, "failed"));
}
