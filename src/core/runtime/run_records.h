// The two run records of the player: the run options ("clargs" in the
// machine's registry) and the running applet ("applet"). Both are plain
// zero-filled records allocated by start-up; the option parser and the applet
// reader fill them, native code reads them through get_clargs_record and
// get_applet_record.
#pragma once

#include <cstddef>
#include <cstdint>

struct VmState;
struct DeclaredObject;  // preprocessor declarations, owned by the applet reader

// An option the option table does not know: handed to the script.
struct UserArgument {
  UserArgument* next;
  char* name;
  char* value;  // NULL when none followed
};

struct RunOptions {
  int32_t applet_magic_seen;  // 1 when the applet's magic is "PMA\0"
  char script_path[4096];  // every name the system opens (a cut one names another file)
  char program_path[1024];
  char script_argument[1024];
  UserArgument* user_arguments;
  int32_t quiet;
  int32_t no_sound;
  int32_t audio_setting;
  char error_text[2048];      // text of the final error report
  int32_t all_displays;
  int32_t channel_count;
  // Debug settings from the options.
  int32_t debug_device_set;
  char debug_device[1024];
  int32_t debug_output;       // trace every native call
  int32_t no_debug;           // debug commands do nothing
  int32_t force_flush;
  int32_t no_chdir;
  int32_t override_placement;
  int32_t encoding_given;     // ENCODING was given explicitly
  int32_t encoding;           // 1 UTF-8, 0 ISO-8859-1 when given
};

// Background decoration of a display.
struct BackfillRecord {
  int32_t type;          // 0 none, 1 colour, 2 gradient, 3 texture, 4 picture
  int32_t start_color;   // -1 none
  int32_t end_color;     // -1 none
  int32_t picture_x;     // -100000 centre
  int32_t picture_y;     // -100000 centre
  int32_t brush_id;
  int32_t scale_picture;
  int32_t trans_color;   // -1 none
  char brush_file[1024];
};

// What the command line asks of the displays.
struct DisplayRequest {
  int32_t window_width;
  int32_t window_height;
  int32_t scale_width;
  int32_t scale_height;
  int32_t monitor;        // 0-based
  int32_t display_mode;   // 0 none given
  int32_t screen_width;   // -1 none
  int32_t screen_height;  // -1 none
  int32_t screen_depth;   // -1 none
  uint32_t display_flags;
  int32_t hide_title_bar;
  BackfillRecord backfill;
};

// Maps global line ranges of the compiled code to source files.
struct SourceMapEntry {
  SourceMapEntry* next;
  int32_t first_line;
  int32_t last_line;
  int32_t file_start_line;
  char file_name[1024];
  char chunk_name[1024];
};

// A data file stored inside the applet or the executable.
struct AppletLinkedFile {
  AppletLinkedFile* next;
  char name[1024];            // names beginning "::font:" are fonts
  char container_path[1024];
  uint64_t offset;            // from the applet's start
  uint64_t size;
};

struct AppletRecord {
  uint8_t* code;
  size_t code_length;
  int32_t version_major;  // starts as 7
  int32_t version_minor;  // starts as 1
  char title[256];
  char version[256];
  char copyright[256];
  char author[256];
  char description[256];
  char identifier[256];
  DeclaredObject* declared_objects;
  AppletLinkedFile* linked_files;
  SourceMapEntry* source_map;
  DisplayRequest display_request;
  uint32_t applet_flags;
  int32_t applet_read;  // set once the applet reader has started on it
};

// The records of vm (NULL: the machine created at start-up), read from the
// registry; NULL when not published.
AppletRecord* get_applet_record(VmState* vm);
RunOptions* get_clargs_record(VmState* vm);

// Publishes the records in the registry ("applet", "clargs" as light
// userdata), sets "inclevels" to a table with count 0 and the global "_g" to
// the globals table, and makes vm the start-up machine.
void runtime_publish_records(VmState* vm, RunOptions* options, AppletRecord* applet);

// 1 when no applet has been read yet or the applet's version is at least
// major.minor; else 0 with "major.minor" stored as the message text.
int runtime_require_version(VmState* vm, int major, int minor);

// Maps a raw line of a chunk to the applet file and its own line through the
// applet's source map. Returns 0 when no entry covers it.
int source_map_lookup(const AppletRecord* applet, const char* source, int raw_line,
                      const char** file, int* line);
