// Process-wide state of one run, one record per concern: what the link
// marker tells, the option strings kept after parsing, where the applet came
// from and what reading it found, and the run's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/runtime/run_records.h"

// The screen settings of old applets (sections 7, 16, 17, 21-23), handed to
// display 1 once the code is loaded.
struct LegacyScreenRecord {
  int32_t display_mode;   // 0 none
  int32_t screen_width;   // -1 none
  int32_t screen_height;  // -1 none
  int32_t screen_depth;   // -1 none
  int32_t desktop;        // -1 none
  BackfillRecord backfill;  // type -1 none
  int32_t hide_title_bar;
};

// The link marker and the linked plug-ins block.
struct LinkState {
  uint32_t linked_offset = 0;  // 0: not linked
  bool linked = false;
  std::string temp_plugin_folder;  // empty until created
};

// Option strings and switches that steps after option parsing read.
struct KeptOptions {
  bool debug_device_set = false;
  std::string skip_plugins;  // '|'-separated as given
  std::string require_plugins;
  std::string require_tags;
  std::string set_constants;
  bool have_set_constants = false;
  bool soft_timer = false;
};
// The names of a '|'-separated option list (SKIPPLUGINS, REQUIREPLUGINS),
// empty ones dropped.
std::vector<std::string> option_list_items(const std::string& list);

// Where the applet came from, and what reading it found.
struct AppletSource {
  // The applet as the user named it, when the script path became a
  // temporary file (a packed applet, or one read from a pipe); empty else.
  std::string user_path;
  bool from_stream = false;  // read once from a pipe or device into a file
  // Where the applet that was read starts in its container (0 for the
  // unpacked form of a packed applet).
  uint64_t applet_offset = 0;
  std::string saved_current_dir;  // empty: none kept
  bool have_saved_dir = false;
  bool applet_read = false;         // require_version compares from now on
  bool no_display_request = false;  // section 29
  LegacyScreenRecord legacy_screen{};
  // Packed applets: the file that held the pack stream and the first byte after it.
  std::string packed_origin_path;
  uint64_t packed_origin_offset = 0;
  // Window icons: LinkedFile names of the 20 slots, and which are marked.
  std::string icon_names[20];
  bool icon_marked[20] = {};
};

// The end of the run.
struct RunState {
  int32_t end_value = 0;
  bool shutting_down = false;
};

LinkState& link_state();
KeptOptions& kept_options();
AppletSource& applet_source();
RunState& run_state();
// Back to the state of a fresh process (tests run several start-ups).
void startup_state_reset();
void legacy_screen_reset(LegacyScreenRecord* record);
void backfill_reset(BackfillRecord* record);
