#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system_text.h"
#include "platform/temp.h"

namespace {

std::string env(const char* name)
{
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool is_dir(const std::string& path)
{
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string passwd_field(bool name)
{
  struct passwd pw, *found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) != 0 || !found) return "";
  return name ? pw.pw_name : pw.pw_dir;
}

std::string home()
{
  std::string h = env("HOME");
  return h.empty() ? passwd_field(false) : h;
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below the home folder.
std::string xdg_base(const char* variable, const char* below_home)
{
  std::string v = env(variable);
  if (!v.empty() && v[0] == '/') return v;
  return home() + below_home;
}

std::string config_home() { return xdg_base("XDG_CONFIG_HOME", "/.config"); }

// A folder of user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents"), else the
// usual name below the home folder when it exists, else the home folder.
std::string user_dir(const char* key, const char* usual)
{
  std::string h = home();
  if (FILE* f = std::fopen((config_home() + "/user-dirs.dirs").c_str(), "r")) {
    char line[2048];
    std::string found;
    size_t klen = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, key, klen) != 0 || line[klen] != '=' || line[klen + 1] != '"') continue;
      const char* start = line + klen + 2;
      const char* end = std::strchr(start, '"');
      if (!end) continue;
      std::string v(start, end);
      if (v.compare(0, 5, "$HOME") == 0) v = h + v.substr(5);
      if (!v.empty() && v[0] == '/') found = v;
    }
    std::fclose(f);
    if (!found.empty()) return found;
  }
  std::string u = h + "/" + usual;
  return is_dir(u) ? u : h;
}

std::string first_of_list(const char* variable, const char* fallback)
{
  std::string v = env(variable);
  size_t colon = v.find(':');
  std::string first = v.substr(0, colon);
  return !first.empty() && first[0] == '/' ? first : fallback;
}

// Creates every missing level of path (owner-only); false when one cannot be made.
bool make_levels(const std::string& path)
{
  if (path.empty() || path[0] != '/') return false;
  for (size_t at = 1; at <= path.size(); at++) {
    if (at < path.size() && path[at] != '/') continue;
    std::string level = path.substr(0, at);
    if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return is_dir(path);
}

std::string shown(const std::string& system_text) { return text_from_system(system_text); }

}  // namespace

std::string special_folder(int kind)
{
  switch (kind) {
    case FOLDER_PROGRAMFILES: return "/opt";
    case FOLDER_APPDATA: return shown(config_home());
    case FOLDER_COMMONAPPDATA: return shown(first_of_list("XDG_CONFIG_DIRS", "/etc/xdg"));
    case FOLDER_DOCUMENTS: return shown(user_dir("XDG_DOCUMENTS_DIR", "Documents"));
    case FOLDER_USERHOME: return shown(home());
    case FOLDER_USERNAME: {
      std::string name = passwd_field(true);
      if (name.empty()) name = env("USER");
      return shown(name);
    }
    case FOLDER_TEMP: {
      char buf[4096];
      return temp_folder_get(buf, sizeof buf) ? shown(buf) : "";
    }
    default: return "";
  }
}

std::string special_folder_by_number(int number)
{
  switch (number) {
    case 0x00:  // the desktop, shown and as a folder
    case 0x10: return shown(user_dir("XDG_DESKTOP_DIR", "Desktop"));
    case 0x05: return special_folder(FOLDER_DOCUMENTS);
    case 0x0d: return shown(user_dir("XDG_MUSIC_DIR", "Music"));
    case 0x0e: return shown(user_dir("XDG_VIDEOS_DIR", "Videos"));
    case 0x27: return shown(user_dir("XDG_PICTURES_DIR", "Pictures"));
    case 0x1a: return special_folder(FOLDER_APPDATA);
    case 0x1c: return shown(xdg_base("XDG_DATA_HOME", "/.local/share"));
    case 0x23: return special_folder(FOLDER_COMMONAPPDATA);
    case 0x26: return special_folder(FOLDER_PROGRAMFILES);
    case 0x28: return special_folder(FOLDER_USERHOME);
    default: return "";
  }
}

std::string player_config_dir()
{
  std::string dir = config_home() + "/CorvaneWorks/Pantomime";
  return make_levels(dir) ? dir : "";
}

std::string prefs_dir_path()
{
  std::string parent = player_config_dir();
  if (parent.empty()) return "";
  std::string dir = parent + "/Preferences";
  return make_levels(dir) ? shown(dir) : "";
}
