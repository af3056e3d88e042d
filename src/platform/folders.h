// The user's folders, following the freedesktop (XDG) conventions: the
// configuration folder ($XDG_CONFIG_HOME, else ~/.config) serves as the
// application-data folder, and the player keeps its preferences and its
// registry store below it, in CorvaneWorks/Pantomime.
#pragma once

#include <string>

// Kinds of the system information table.
enum : int {
  FOLDER_PROGRAM = 0,
  FOLDER_WINDOWS = 1,
  FOLDER_PROGRAMFILES = 2,
  FOLDER_APPDATA = 3,
  FOLDER_COMMONAPPDATA = 4,
  FOLDER_DOCUMENTS = 5,
  FOLDER_USERHOME = 6,
  FOLDER_USERNAME = 7,
  FOLDER_PREFERENCES = 12,
  FOLDER_TEMP = 13,
};

// The folder of a kind (the user's name for FOLDER_USERNAME) in the current
// TextMode; "" when the kind has none here (FOLDER_WINDOWS, and the kinds the
// caller serves itself: the program and the preferences).
std::string special_folder(int kind);
// The folder a numbered special folder of the other platform's shell stands
// for here (documents, desktop, music, pictures, videos, application data,
// home, ...); "" for every number without a counterpart.
std::string special_folder_by_number(int number);
// The preferences folder, its levels created (owner-only) when missing; ""
// when it cannot be made. In the current TextMode.
std::string prefs_dir_path();
// The folder the player keeps its own per-user files in (the preferences
// folder's parent), created when missing; "" when it cannot be made. UTF-8.
std::string player_config_dir();
