// The requester dispatch: the seven routines between those who ask (the
// requester commands of the system library, start-up's applet requester,
// the error report) and those who answer (an installed requester-adapter
// plug-in, or the platform's dialogs, platform/requesters.h).
//
// Each routine checks the adapter's RequesterFlags bit of its kind; without
// an adapter or with the bit clear the platform's dialog gets the arguments
// unchanged. With it the routine builds the adapter's tag list, calls the
// entry point, copies the answer into its own outputs and hands the
// adapter's own memory back through FreeRequest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "pantomime/plugin.h"
#include "platform/requesters.h"

struct VmState;
struct DisplayRecord;

// RequesterFlags: the kinds an adapter takes over (0x1 marks an exclusive
// adapter, which no later one may replace).
enum : uint32_t {
  REQFLAG_EXCLUSIVE = 0x1,
  REQFLAG_SYSTEM = 0x2,
  REQFLAG_FILE = 0x4,
  REQFLAG_PATH = 0x8,
  REQFLAG_STRING = 0x10,
  REQFLAG_LIST = 0x20,
  REQFLAG_FONT = 0x40,
  REQFLAG_COLOR = 0x80,
};

// The tag list of every entry point, ended by tag 0. Tag 1 comes first: 1
// when a script asked, 0 for the player's own requesters. Strings are
// passed as their address.
struct RequesterTag {
  uint32_t tag;
  uint64_t value;
};

// FreeRequest kinds: what the adapter's result was.
enum : int { FREEREQ_FILE = 0, FREEREQ_PATH = 1, FREEREQ_STRING = 2, FREEREQ_FONT = 3 };

// The entry points, in their RequesterAdapter order; each returns 0 on
// success, else an ErrorCode. A text result of NULL is a cancel.
struct RequesterAdapterEntries {
  // style: the button set (1 OK, 2 OK|Cancel, 4 Yes|No, 8 Yes|No|Cancel,
  // 16 the custom texts of tag 2) plus the icon bit (0x20 none, 0x40
  // information, 0x80 error, 0x100 warning, 0x200 question).
  int (*SystemRequest)(void* window, const char* title, const char* body, uint32_t style, int* result,
                       const RequesterTag* tags);
  // mode 1 several files (the paths one after another, each ended by a zero
  // byte, and an empty one last), 2 save, 0 open. Tags 2 pattern, 3 folder,
  // 4 file.
  int (*FileRequest)(void* window, const char* title, int mode, char** paths, const RequesterTag* tags);
  // Tag 2: the start.
  int (*PathRequest)(void* window, const char* title, int save, char** path, const RequesterTag* tags);
  // flags: the type bit (1, 2, 4, 8 for types 1 to 4) and 0x10 for a
  // password. Tags 2 default text, 3 maximum length.
  int (*StringRequest)(void* window, const char* title, const char* body, uint32_t flags, char** text,
                       const RequesterTag* tags);
  // choices: the items, each ended by a zero byte, and an empty one last.
  // Tag 2: the active entry.
  int (*ListRequest)(void* window, const char* title, const char* body, const char* choices, int reserved,
                     int* index, const RequesterTag* tags);
  // text: "name|size|colour"; flags: the weight (lowest bit of 0x1..0x400),
  // slant (0x800 roman, 0x1000 italic, 0x2000 oblique), 0x4000 underline,
  // 0x8000 strikeout, 0x10000 bold, 0x20000 italic. Tags 2 name, 3 size.
  int (*FontRequest)(void* window, const char* title, int reserved, char** text, uint32_t* flags,
                     const RequesterTag* tags);
  // Tag 2: the start colour.
  int (*ColorRequest)(void* window, const char* title, int reserved, int* colour, const RequesterTag* tags);
  void (*FreeRequest)(int kind, void* result);
};

// What the installer reads of a plug-in (the plug-in host fills it).
struct RequesterPlugin {
  uint32_t capabilities;  // PluginCaps
  int32_t foreign;        // code kind: entry points that are never called (each answers 0)
  RequesterAdapterEntries entries;
};

// The plug-in API's set_requester_adapter: needs an applet of 6.0 or later
// (ERR_OLDAPPLET), PLUGINCAPS_REQUESTERADAPTER (ERR_WRONGUSAGE), the
// plug-in initialisation phase and no exclusive adapter installed
// (ERR_SETADAPTER). The plug-in's record is copied.
ErrorCode set_requester_adapter(VmState* vm, const RequesterPlugin* plugin, uint32_t flags);
// No adapter any more (shutdown, tests).
void requester_adapter_remove();

// ---- The seven routines ----------------------------------------------------------------
// display: whose window the requester belongs to (NULL: none). from_script:
// tag 1. Outputs and codes as the platform's table gives them.
// buttons NULL or "": a single OK button.
ErrorCode req_system(DisplayRecord* display, const char* title, const char* body, const char* buttons, int icon,
                     int from_script, int* choice);
// mode 0 open, 1 several, 2 save.
ErrorCode req_file(DisplayRecord* display, const char* title, const char* pattern, int mode, const char* folder,
                   const char* file, int from_script, std::string* chosen_folder, std::vector<std::string>* names);
ErrorCode req_path(DisplayRecord* display, const char* title, int mode, const char* start, int from_script,
                   std::string* out, int* chosen);
ErrorCode req_string(DisplayRecord* display, const char* title, const char* body, const char* start, int type,
                     int maxlen, int password, int from_script, std::string* out, int* entered);
ErrorCode req_list(DisplayRecord* display, const char* title, const char* body, const std::vector<std::string>& items,
                   int active, int from_script, int* chosen);
// choice holds the start (family and size) and receives the answer.
ErrorCode req_font(DisplayRecord* display, const char* title, int from_script, FontChoice* choice);
ErrorCode req_color(DisplayRecord* display, const char* title, int start, int from_script, int* out);

// Start-up: the system library's requester commands (over the current
// display, from script) and the error report's requester go through the
// routines; the commands set the current display's requester flag.
void requester_dispatch_install();
