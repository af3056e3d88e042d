// Error arguments, message texts and the turning of a code into text: what
// every floor may report with, the platform included. The position of a
// failure and the final report need the script machine (core/error/error.h).
#pragma once

#include "base/error_codes.h"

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
constexpr int MSG_CTRL = 740;            // "Ctrl"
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
