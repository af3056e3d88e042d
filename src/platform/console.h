// Debug output: the console (standard output) by default, or a file chosen
// with the DEBUGDEVICE option. Every diagnostic of the system goes through
// debug_print.
#pragma once

#include <cstdarg>
#include <cstddef>

// "::file" followed by a path: that file, opened "wb" (falls back to the
// console when it cannot be opened). "::hwnd" followed by a number names a
// window link that this platform lacks: the console serves. Anything else
// (also NULL): the console.
void set_debug_output(const char* device);
// Closes a debug file (shutdown); output goes back to the console.
void debug_output_close();
// 1 when the debug output is a file.
int debug_output_is_file();

// Prints to the chosen device. On the console a Latin-1 text (TextMode 0) is
// converted to UTF-8 for the terminal; a debug file receives the bytes as
// they are and is flushed after each print. Safe from any thread.
void debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_vprint(const char* format, va_list args);
void debug_write(const char* text, size_t length);
// Flushes standard output (FORCEFLUSH).
void debug_flush_stdout();

// Reads one line (at most size - 1 bytes, without its line end) from standard
// input into buffer, in the current TextMode. Returns 0 at end of input.
int debug_prompt(char* buffer, size_t size);
// The same under the name the runtime's DebugPrompt uses.
int console_read_line(char* buffer, size_t size);

// Writes text and a newline to standard error (the headless requester).
void console_write_stderr_line(const char* text);

// Formats into buffer with truncation (always terminated when size > 0);
// returns the characters written, or the length the whole text needs when it
// did not fit or size is 0.
int bounded_sprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
