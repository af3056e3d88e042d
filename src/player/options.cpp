/*
 * Turns the command line and the ini file beside the script into settings for one run. Both
 * sources fill the same array of slots, where a slot is null or points to text, and unknown names
 * become user arguments in a linked list. The command line is parsed first and the ini file
 * second, so an ini entry replaces what the command line put in the same slot. apply_options then
 * reads the finished slots once, checks the values and writes them into the run options, the
 * display request and the kept options. The slots point into the two text buffers, so the caller
 * may free those only after apply_options has returned.
 */
#include "player/options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/applet/applet_state.h"
#include "core/applet/parse_number.h"
#include "core/args/number_convert.h"
#include "core/error/error.h"
#include "core/runtime/run_records.h"
#include "player/startup_services.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"

// apply_options tests switches for non-null only, so the text itself does not matter there. An ini
// entry that turns a switch off stores null instead of some other text.
const char kOptionSwitchOn[] = "1";

// The name and the slot come from the same token, so an entry cannot carry the name of one option
// and the slot of another.
#define SW(n, g, h) {#n, OPT_##n, 0, g, h, nullptr, nullptr}
#define AR(n, g, h, t, c) {#n, OPT_##n, 1, g, h, t, c}
// OPT_SCRIPT has no entry, so no option name reaches its slot: "-SCRIPT x" becomes a user
// argument. The last entry's null name is what stops option_find.
const OptionEntry kOptionTable[] = {
    SW(WINDOW, 584, "open script in a window (default)"),
    SW(BORDERLESS, 0, "make window borderless"),
    SW(SIZEABLE, 0, "allow window resizing"),
    SW(FIXED, 0, "forbid window dragging"),
    SW(NOHIDE, 0, "forbid window minimizing"),
    SW(DISABLEBLANKER, 0, "disable screen blanker while Pantomime is running"),
    SW(ALLDISPLAYS, 0, "apply command line options to all displays"),
    SW(OVERRIDEPLACEMENT, 0, "override restoration of previous display placements"),
    SW(MAXIMIZED, 0, "open display in maximized state"),
    AR(WINWIDTH, 0, "set initial display width", "<width>", nullptr),
    AR(WINHEIGHT, 0, "set initial display height", "<height>", nullptr),
    SW(NATIVEUNITS, 0, "use native screen units instead of pixels"),
    SW(NOLIVERESIZE, 0, "do not use live resizing for display"),
    SW(ALWAYSONTOP, 0, "open display on top of all other windows"),
    SW(FULLSCREEN, 585, "open script in best available full screen mode"),
    SW(FULLSCREENSCALE, 0, "scale script to current monitor's full resolution"),
    SW(FAKEFULLSCREEN, 0, "open script in fake full screen mode"),
    SW(MODEREQUESTER, 0, "prompt the user for full screen resolution"),
    SW(ASKDISPLAYMODE, 0, "allow the user to select between full screen and window mode"),
    AR(SCRWIDTH, 0, "set width for custom full screen mode", "<width>", nullptr),
    AR(SCRHEIGHT, 0, "set height for custom full screen mode", "<height>", nullptr),
    AR(SCRDEPTH, 0, "set depth for custom full screen mode", "<depth>", nullptr),
    AR(MONITOR, 0, "set monitor to use for display", "<num>", nullptr),
    SW(HIDEPOINTER, 0, "automatically hide pointer when in full screen mode"),
    SW(NOMODESWITCH, 0, "forbid hotkey switching between windowed and full screen modes"),
    AR(BACKFILL, 586, "enable backfill decoration", "<mode>", "color|gradient|texture|picture"),
    AR(STARTCOLOR, 0, "set start color to use for backfilling", "<color>", "$RRGGBB"),
    AR(ENDCOLOR, 0, "set end color to use for backfilling", "<color>", "$RRGGBB"),
    AR(BRUSHFILE, 0, "set image to be used for backfilling", "<image file>", nullptr),
    AR(BRUSH, 0, "alternative way of specifying backfill image", "<brush id>", nullptr),
    SW(SCALEPICTURE, 0, "scale backfill image to fit display size"),
    AR(PICXPOS, 0, "set x-position of backfill image (defaults to center)", "<pos>", nullptr),
    AR(PICYPOS, 0, "set y-position of backfill image (defaults to center)", "<pos>", nullptr),
    AR(PICTRANS, 0, "set transparent color for backfill image (defaults to no transparency)",
       "<color>", "$RRGGBB"),
    SW(HIDETITLEBAR, 0, "position backfill above desktop title bar"),
    SW(AUTOSCALE, 589, "enable auto scaling engine"),
    SW(LAYERSCALE, 0, "enable layer scaling engine"),
    AR(SCALEWIDTH, 0, "set scaling engine output width", "<width>", nullptr),
    AR(SCALEHEIGHT, 0, "set scaling engine output height", "<height>", nullptr),
    SW(SMOOTHSCALE, 0, "enable antialiased interpolation (slower)"),
    SW(KEEPPROPORTIONS, 0, "do not allow distorted scaling"),
    SW(FITSCALE, 0, "choose scaling resolution automatically from current desktop size"),
    SW(NOSCALEENGINE, 0, "do not use any scale engine for full screen scale"),
    SW(NOSOUND, 767, "disable sound output"),
    AR(NUMCHANNELS, 0, "set number of available audio channels", "<count>", nullptr),
    AR(REQUIREPLUGINS, 768, "initialize the specified plugins", "<list>", nullptr),
    AR(REQUIRETAGS, 0, "specify tags to pass to plugin require functions", "<list>", nullptr),
    AR(SKIPPLUGINS, 0, "skip loading specified plugins", "<list>", nullptr),
    AR(DEBUGDEVICE, 769, "set device for debug output", "<name>", nullptr),
    SW(DEBUGOUTPUT, 0, "enable debug output"),
    SW(FORCEFLUSH, 0, "force buffer flushing after every write to stdout"),
    SW(NODEBUG, 0, "do not call any debug functions"),
    SW(HELP, 590, "show this help information"),
    SW(QUIET, 0, "suppress Pantomime's startup output"),
    AR(ENCODING, 0, "specify script's encoding (default: utf8)", "<name>", "utf8|iso8859_1"),
    AR(TEMPDIR, 0, "store temporary files in this directory", "<path>", nullptr),
    SW(NOCHDIR, 0, "do not change directory to script's directory"),
    AR(SETCONSTANTS, 0, "list of constants to define", "<list>", nullptr),
    SW(SOFTTIMER, 0, "use low resolution software timer"),
    {nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};
#undef SW
#undef AR

namespace {

// Shared by the parse buffer and the buffer for the platform's command line, and it includes the
// terminating NUL: 4095 characters of text fit.
constexpr size_t kLineSize = 4096;

// Plain ASCII ranges, so the locale has no influence on where a name ends. A dot, a hyphen, '=' or
// a byte of a multi-byte character ends it.
bool is_name_char(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

// The copy belongs to the caller, who releases it with mem_free; null means out of memory. s must
// not be null.
char* copy_text(const char* s)
{
  size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(mem_alloc(n, 0));
  if (p) std::memcpy(p, s, n);
  return p;
}

// Call it once per record at most, since an earlier value would not be freed. The command line
// parser keeps to this by forgetting the record as soon as it has taken a value.
ErrorCode user_argument_set_value(UserArgument* u, const char* value)
{
  u->value = copy_text(value);
  return u->value ? ERR_NONE : ERR_MEM;
}

// Appends a user argument; NULL when out of memory.
UserArgument* user_argument_add(RunOptions* o, const char* name, const char* value)
{
  // Neither next nor value is assigned here, so the record has to come zeroed: the walk to the
  // tail and user_arguments_free both rely on null there.
  auto* u = static_cast<UserArgument*>(mem_alloc(sizeof(UserArgument), 1));
  if (!u) return nullptr;
  u->name = copy_text(name);
  if (!u->name) {
    // The record is not in the list yet, so nobody else would free it.
    mem_free(u);
    return nullptr;
  }
  // Appending at the tail keeps the arguments in the order they were given, those of the command
  // line before those of the ini file. A repeated name gets a second record.
  UserArgument** tail = &o->user_arguments;
  while (*tail) tail = &(*tail)->next;
  *tail = u;
  // On failure here the record is already linked, so it must not be freed at this point;
  // user_arguments_free releases it later.
  if (value && user_argument_set_value(u, value) != ERR_NONE) return nullptr;
  return u;
}

bool same_name(const char* a, const char* b) { return text_compare_nocase(a, b) == 0; }

// Decides ini switches: "yes" and "2" turn one on, "0" turns it off, and so does a word that is
// neither listed here nor a number.
bool switch_on(const char* value)
{
  if (same_name(value, "true") || same_name(value, "yes") || same_name(value, "on")) return true;
  int used = 0, err = 0;
  double v = parse_number(value, &used, &err);
  return err == 0 && used > 0 && v != 0;
}

// The number of an option within [low, high] ('%' right behind it negates it
// first when percent is set: a share of the desktop); out_of_range for any
// other value, infinities and NaN included, so that no value of the text
// decides by what a conversion happens to give.
ErrorCode ranged_number(const char* text, bool percent, double low, double high,
                        ErrorCode out_of_range, double* value)
{
  int used = 0, err = 0;
  double v = parse_number(text, &used, &err);
  if (err) return err;
  // The sign changes before the range check, so the limits apply to the stored form: "50%" is
  // checked and returned as -50, while a plain "50" stays 50.
  if (percent && text[used] == '%') v = -v;
  // Comparisons with NaN are false, so this negated form refuses it; testing v < low || v > high
  // would let it through.
  if (!(v >= low && v <= high)) return out_of_range;
  *value = v;
  return ERR_NONE;
}

// The check comes before truncation, so 2147483647.5 is refused although its whole part would fit.
constexpr double kIntLow = -2147483648.0, kIntHigh = 2147483647.0;

// A number option into a 32-bit field, truncated toward zero. An option not
// given (NULL) leaves out as it is.
ErrorCode number_option(const char* text, bool percent, int32_t* out,
                        ErrorCode out_of_range = ERR_CONSOLEARG)
{
  if (!text) return ERR_NONE;
  double v = 0;
  ErrorCode code = ranged_number(text, percent, kIntLow, kIntHigh, out_of_range, &v);
  // The field is written only on success, so a failed option leaves its earlier value in place.
  if (!code) *out = number_to_i32(v);
  return code;
}

// A colour option: any 32-bit pattern, written as a signed or an unsigned
// number ($FFFFFFFF and -1 alike); likewise NULL leaves out as it is.
ErrorCode color_option(const char* text, int32_t* out, ErrorCode out_of_range = ERR_CONSOLEARG)
{
  if (!text) return ERR_NONE;
  double v = 0;
  ErrorCode code = ranged_number(text, false, kIntLow, 4294967295.0, out_of_range, &v);
  if (!code) *out = number_to_i32(v);
  return code;
}

}  // namespace

// The name is matched without regard to case and needs no terminator, because the length is passed
// along. The lengths must be equal, otherwise "WIN" would match WINDOW.
const OptionEntry* option_find(const char* name, int length)
{
  for (const OptionEntry* e = kOptionTable; e->name; e++) {
    if (static_cast<int>(std::strlen(e->name)) != length) continue;
    if (text_compare_nocase_n(e->name, name, static_cast<size_t>(length)) == 0) return e;
  }
  return nullptr;
}

// Splits a private copy of the text in place, writing a NUL after each name and value, so slots
// can point straight into it. The copy is handed out through line_out before parsing starts; the
// caller therefore frees it after a parse error too.
ErrorCode parse_command_text(const char* text, RunOptions* o, OptionSlots* slots, char** line_out)
{
  char* line = static_cast<char*>(mem_alloc(kLineSize, 1));
  if (!line) return ERR_MEM;
  *line_out = line;
  text_copy_bounded(line, kLineSize, text);

  // At most one of waiting and fresh is set at a time. An option that is waiting must get a value,
  // while a user argument may do without one.
  int waiting = -1;                // argument option waiting for its value
  UserArgument* fresh = nullptr;   // user argument that may take the next value
  char* p = line;
  while (true) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) break;
    if (*p == '-') {
      // An unquoted word that starts with '-' is read as an option, never as a value: "-PICXPOS
      // -5" fails here, while -5 in double quotes is taken as the value.
      if (waiting >= 0) return ERR_ARGS;
      char* name = ++p;
      while (is_name_char(*p)) p++;
      int len = static_cast<int>(p - name);
      // Whatever ends the name is skipped, so "-WINWIDTH=640" and "-WINWIDTH 640" read the same.
      // At the end of the text p stays on the NUL, which stops the loop.
      if (*p) *p++ = '\0';  // the character that ends the name is consumed
      fresh = nullptr;
      const OptionEntry* e = option_find(name, len);
      if (e) {
        if (e->takes_argument) waiting = e->slot;
        else slots->slot[e->slot] = kOptionSwitchOn;
      } else {
        // A user argument takes the next word that is not an option. In "-level 3 game.pma" level
        // gets 3 and game.pma is the script, but in "-level game.pma" the file name becomes the
        // value and no script is left.
        fresh = user_argument_add(o, name, nullptr);
        if (!fresh) return ERR_MEM;
      }
      continue;
    }
    char* value;
    if (*p == '"') {
      value = ++p;
      while (*p && *p != '"') p++;
      // A quoted value needs its closing quote; without it the rest of the text would be swallowed
      // silently.
      if (!*p) return ERR_ARGS;
      *p++ = '\0';
    } else {
      value = p;
      while (*p && *p != ' ' && *p != '\t') p++;
      if (*p) *p++ = '\0';
    }
    if (waiting >= 0) {
      slots->slot[waiting] = value;
      waiting = -1;
    } else if (fresh) {
      if (user_argument_set_value(fresh, value) != ERR_NONE) return ERR_MEM;
      fresh = nullptr;
    } else if (!slots->slot[OPT_SCRIPT]) {
      // The first word that nothing else claims is the script. The test looks at the pointer, so
      // an empty quoted word fills the slot as well.
      slots->slot[OPT_SCRIPT] = value;
    } else {
      return ERR_ARGS;
    }
  }
  if (waiting >= 0) return ERR_ARGS;
  // Tested last, so that ERR_CONFIG means the text was well formed and merely names no script.
  // parse_arguments relies on this: it clears the code and asks for an applet, or runs the linked
  // one, with the other slots already filled.
  if (!slots->slot[OPT_SCRIPT]) return ERR_CONFIG;
  // Whole or not at all: a cut name names another applet.
  if (!text_copy_bounded(o->script_path, sizeof o->script_path, slots->slot[OPT_SCRIPT])) {
    set_error_arg_string(slots->slot[OPT_SCRIPT]);
    return ERR_FILEEXIST;
  }
  text_copy_bounded(o->script_argument, sizeof o->script_argument, slots->slot[OPT_SCRIPT]);
  return ERR_NONE;
}

// Starts at 1 to leave out the program's name. The arguments -quiet and my applet.pma become
// -quiet "my applet.pma", so the space does not split the file name when the text is parsed again.
std::string command_text_of_arguments(int count, char** vector)
{
  std::string text;
  for (int i = 1; i < count; i++) {
    if (i > 1) text += ' ';
    const char* a = vector[i] ? vector[i] : "";
    if (a[0] == '-') {
      text += a;
    } else {
      text += '"';
      text += a;
      text += '"';
    }
  }
  return text;
}

// main passes a null vector after storing its arguments with startup_keep_command_line, so a
// normal start takes the second branch. Both branches end in the same parser.
ErrorCode parse_command_line(int count, char** vector, RunOptions* o, OptionSlots* slots,
                             char** line)
{
  std::string text;
  if (vector) {
    text = command_text_of_arguments(count, vector);  // cut to the line's size when parsed
  } else {
    char buf[kLineSize];
    startup_command_line(buf, sizeof buf);
    text = buf;
  }
  return parse_command_text(text.c_str(), o, slots, line);
}

// Works in place like the command line parser: keys and values are cut with NULs inside t, which
// must outlive the slots. Entries before a syntax error have already taken effect in the slots and
// the list.
ErrorCode parse_ini_text(char* t, RunOptions* o, OptionSlots* slots)
{
  char* p = t;
  while (true) {
    while (*p == ' ' || *p == '\t' || is_line_end(*p)) p++;
    if (!*p) break;
    // Lines end in LF, CR LF or a lone CR.
    if (*p == '#' || *p == '[') {
      while (*p && !is_line_end(*p)) p++;
      continue;
    }
    bool letter = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z');
    if (!letter) return ERR_INISYNTAX;
    char* key = p;
    while (is_name_char(*p)) p++;
    int keylen = static_cast<int>(p - key);
    if (keylen > 127) return ERR_INISYNTAX;
    // The key is terminated only after the '=' has been checked and passed. In "Quiet=yes" key_end
    // is the '=' itself, so an earlier NUL would erase it.
    char* key_end = p;
    while (*p == ' ' || *p == '\t') p++;
    if (*p != '=') return ERR_INISYNTAX;
    p++;
    *key_end = '\0';
    while (*p == ' ' || *p == '\t') p++;
    char* value;
    // Quotes keep leading and trailing blanks, but the value must close on its own line. Without
    // quotes the value runs to the line's end, a '#' included, and loses its trailing blanks.
    if (*p == '"') {
      value = ++p;
      while (*p && *p != '"' && !is_line_end(*p)) p++;
      if (*p != '"') return ERR_INISYNTAX;
      *p++ = '\0';
      while (*p && !is_line_end(*p)) p++;  // the rest of the line is dropped
    } else {
      value = p;
      while (*p && !is_line_end(*p)) p++;
      char* end = p;
      while (end > value && (end[-1] == ' ' || end[-1] == '\t')) end--;
      // p moves past the line end before the NUL is written. Without trailing blanks end and p are
      // the same place, and the outer loop would take that NUL for the end of the text.
      if (*p) p++;
      *end = '\0';
    }
    // With -QUIET on the command line, "Quiet=no" clears the slot again. "TempDir=" stores an
    // empty text, which still counts as given because the slot is not null.
    const OptionEntry* e = option_find(key, keylen);
    if (e) {
      if (e->takes_argument) slots->slot[e->slot] = value;
      else slots->slot[e->slot] = switch_on(value) ? kOptionSwitchOn : nullptr;
    } else if (!user_argument_add(o, key, value)) {
      return ERR_MEM;
    }
  }
  return ERR_NONE;
}

// Replaces the script's extension or adds one: "game.pma" gives "game.ini". For a linked applet
// script_path is the program's own path by now, so the ini file is looked for beside the program.
ErrorCode read_ini_file(RunOptions* o, OptionSlots* slots, char** text_out)
{
  *text_out = nullptr;
  std::string path = o->script_path;
  size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "/apps.d/game" becomes "/apps.d/game.ini" and
  // is not cut at "/apps".
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    path += ".ini";
  else
    path.replace(dot, std::string::npos, ".ini");

  std::string data;
  if (!startup_read_file(path.c_str(), data)) return ERR_NONE;  // no file is no error
  // A byte order mark has to go, since the parser accepts only a letter at the start of a key and
  // would report a syntax error.
  if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
      static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF)
    data.erase(0, 3);
  // Text that is not valid UTF-8 is taken as Latin-1 and converted, so the slots hold UTF-8 either
  // way.
  if (!utf8_validate(data.data(), data.size(), nullptr)) {
    char* converted = latin1_to_utf8_dup(data.c_str());  // a NUL in the file ends the text
    if (!converted) return ERR_MEM;
    *text_out = converted;
    return parse_ini_text(converted, o, slots);
  }
  // data ends with this function while the slots go on pointing into the text, so the parser gets
  // a buffer that the caller owns.
  char* text = static_cast<char*>(mem_alloc(data.size() + 1, 0));
  if (!text) return ERR_MEM;
  std::memcpy(text, data.data(), data.size());
  text[data.size()] = '\0';
  *text_out = text;
  return parse_ini_text(text, o, slots);
}

void display_request_reset(AppletRecord* a)
{
  DisplayRequest& r = a->display_request;
  std::memset(&r, 0, sizeof r);
  // Options that are not given leave their fields alone, so these stay -1 in the finished request,
  // while window_width and the other fields not set here stay 0.
  r.screen_width = -1;
  r.screen_height = -1;
  r.screen_depth = -1;
  // Must follow the memset, which would wipe these defaults.
  backfill_reset(&r.backfill);
}

// Checks the combination first and the values after that. A colour needs start, a gradient start
// and end, a texture or picture either a brush or a file. Naming both brush and file is refused in
// every mode.
ErrorCode parse_backfill(const char* mode, const char* brush, const char* start, const char* end,
                         const char* file, BackfillRecord* b)
{
  int type;
  if (same_name(mode, "COLOR")) type = 1;
  else if (same_name(mode, "RAINBOW") || same_name(mode, "GRADIENT")) type = 2;
  else if (same_name(mode, "TEXTURE")) type = 3;
  else if (same_name(mode, "PICTURE")) type = 4;
  else return ERR_BACKFILL;
  if (brush && file) return ERR_BACKFILL;
  if ((type == 1 || type == 2) && !start) return ERR_BACKFILL;
  if (type == 2 && !end) return ERR_BACKFILL;
  if ((type == 3 || type == 4) && !brush && !file) return ERR_BACKFILL;
  // Set before the numbers are read, so after an error the record may be partly filled and must
  // not be used.
  b->type = type;
  ErrorCode code;
  if ((code = number_option(brush, false, &b->brush_id, ERR_BACKFILL))) return code;
  if (file) {
    // Too long a name is refused because a cut one could name another file.
    if (std::strlen(file) > 1023) return ERR_BACKFILL;
    text_copy_bounded(b->brush_file, sizeof b->brush_file, file);
  }
  // Colours are read in every mode, so a malformed start colour fails a picture backfill too.
  if ((code = color_option(start, &b->start_color, ERR_BACKFILL))) return code;
  if ((code = color_option(end, &b->end_color, ERR_BACKFILL))) return code;
  return ERR_NONE;
}

// Checks and applies in one pass, so an error return leaves the earlier settings in place;
// parse_arguments then gives up the start. It also frees the slots' texts right after this call,
// so a setting that must last needs its own copy of the text, not the slot's pointer.
ErrorCode apply_options(VmState* vm, OptionSlots* slots, RunOptions* o, AppletRecord* a)
{
  const char* const* s = slots->slot;
  DisplayRequest& r = a->display_request;
  ErrorCode code;

  if (s[OPT_ENCODING]) {
    if (same_name(s[OPT_ENCODING], "iso8859_1")) o->encoding = 0;
    else if (same_name(s[OPT_ENCODING], "utf8")) o->encoding = 1;
    else return ERR_BADENCODING;
    o->encoding_given = 1;
  }
  if (s[OPT_HIDETITLEBAR]) r.hide_title_bar = 1;

  static const struct {
    int slot;
    uint32_t flag;
  } kFlags[] = {
      {OPT_BORDERLESS, 0x1},          {OPT_SIZEABLE, 0x2},       {OPT_FIXED, 0x4},
      {OPT_NOMODESWITCH, 0x8},        {OPT_HIDEPOINTER, 0x10},   {OPT_NOHIDE, 0x20},
      {OPT_SMOOTHSCALE, 0x80},        {OPT_KEEPPROPORTIONS, 0x8000}, {OPT_FITSCALE, 0x10000},
      {OPT_NOLIVERESIZE, 0x20000},    {OPT_ALWAYSONTOP, 0x400000}, {OPT_DISABLEBLANKER, 0x1000000},
      {OPT_MAXIMIZED, 0x10000000},    {OPT_NATIVEUNITS, 0x80000000u},
  };
  for (const auto& f : kFlags)
    if (s[f.slot]) r.display_flags |= f.flag;

  // Window sizes accept a share of the desktop: "50%" is stored as -50. The screen sizes further
  // down are read without that rule.
  if ((code = number_option(s[OPT_WINWIDTH], true, &r.window_width))) return code;
  if ((code = number_option(s[OPT_WINHEIGHT], true, &r.window_height))) return code;
  if (s[OPT_AUTOSCALE] && s[OPT_LAYERSCALE]) return ERR_CONSOLEARG;
  if (s[OPT_AUTOSCALE]) r.display_flags |= 0x40;
  if (s[OPT_LAYERSCALE]) r.display_flags |= 0x100;
  if (s[OPT_NOSCALEENGINE]) r.display_flags |= 0x40000000;
  if (s[OPT_ALLDISPLAYS]) o->all_displays = 1;
  // Without one of the two scaling options the sizes are not even parsed, so a malformed one goes
  // unnoticed.
  if (s[OPT_AUTOSCALE] || s[OPT_LAYERSCALE]) {
    if ((code = number_option(s[OPT_SCALEWIDTH], true, &r.scale_width))) return code;
    if ((code = number_option(s[OPT_SCALEHEIGHT], true, &r.scale_height))) return code;
  }
  if ((code = number_option(s[OPT_SCRDEPTH], false, &r.screen_depth))) return code;
  if ((code = number_option(s[OPT_SCRWIDTH], false, &r.screen_width))) return code;
  if ((code = number_option(s[OPT_SCRHEIGHT], false, &r.screen_height))) return code;
  if (s[OPT_MONITOR]) {
    double m = 0;
    if ((code = ranged_number(s[OPT_MONITOR], false, 1, kIntHigh, ERR_MONITORRANGE, &m)))
      return code;
    // Monitors count from 1 for the user and from 0 in the request: "1" is stored as 0. The lower
    // limit of 1 keeps the result from going negative.
    r.monitor = number_to_i32(m) - 1;
  }
  // The picture options count only together with BACKFILL; alone they are ignored without an
  // error.
  if (s[OPT_BACKFILL]) {
    if ((code = parse_backfill(s[OPT_BACKFILL], s[OPT_BRUSH], s[OPT_STARTCOLOR], s[OPT_ENDCOLOR],
                               s[OPT_BRUSHFILE], &r.backfill)))
      return code;
    if (s[OPT_SCALEPICTURE]) r.backfill.scale_picture = 1;
    if ((code = number_option(s[OPT_PICXPOS], false, &r.backfill.picture_x))) return code;
    if ((code = number_option(s[OPT_PICYPOS], false, &r.backfill.picture_y))) return code;
    if ((code = color_option(s[OPT_PICTRANS], &r.backfill.trans_color))) return code;
  }
  if (s[OPT_QUIET]) o->quiet = 1;
  if (s[OPT_NOSOUND]) o->no_sound = 1;
  if (s[OPT_NUMCHANNELS]) {
    double n = 0;
    if ((code = ranged_number(s[OPT_NUMCHANNELS], false, 1, kIntHigh, ERR_CONSOLEARG, &n)))
      return code;
    o->channel_count = number_to_i32(n);
  }
  if (s[OPT_TEMPDIR]) {
    if (std::strlen(s[OPT_TEMPDIR]) > 1023) return ERR_CONSOLEARG;
    startup_set_temp_folder(s[OPT_TEMPDIR]);
  }
  if (s[OPT_NOCHDIR]) o->no_chdir = 1;
  if (s[OPT_SKIPPLUGINS]) kept_options().skip_plugins = s[OPT_SKIPPLUGINS];
  if (s[OPT_REQUIREPLUGINS]) kept_options().require_plugins = s[OPT_REQUIREPLUGINS];
  if (s[OPT_REQUIRETAGS]) kept_options().require_tags = s[OPT_REQUIRETAGS];
  if (s[OPT_SETCONSTANTS]) {
    kept_options().set_constants = s[OPT_SETCONSTANTS];
    kept_options().have_set_constants = true;
  }
  if (s[OPT_DEBUGDEVICE]) {
    // parse_arguments checks this flag next: without a debug device the run becomes quiet, even
    // when QUIET was not given.
    kept_options().debug_device_set = true;
    o->debug_device_set = 1;
    text_copy_bounded(o->debug_device, sizeof o->debug_device, s[OPT_DEBUGDEVICE]);
    startup_set_debug_output(s[OPT_DEBUGDEVICE]);
  }
  if (s[OPT_DEBUGOUTPUT]) o->debug_output = 1;
  if (s[OPT_NODEBUG]) o->no_debug = 1;
  if (s[OPT_FORCEFLUSH]) {
    o->force_flush = 1;
    console_set_force_flush(1);
  }
  if (s[OPT_OVERRIDEPLACEMENT]) o->override_placement = 1;
  if (s[OPT_SOFTTIMER]) {
    a->applet_flags |= 1;
    kept_options().soft_timer = true;
  }
  static const struct {
    int slot;
    int mode;
  } kModes[] = {{OPT_WINDOW, 1},        {OPT_FULLSCREEN, 2},     {OPT_ASKDISPLAYMODE, 3},
                {OPT_MODEREQUESTER, 4}, {OPT_FAKEFULLSCREEN, 6}, {OPT_FULLSCREENSCALE, 7}};
  // Modes are counted over both sources, so -WINDOW on the command line and "Fullscreen=1" in the
  // ini file add up to 2 and fail. With none given display_mode stays 0.
  int modes = 0;
  for (const auto& m : kModes) {
    if (!s[m.slot]) continue;
    modes++;
    r.display_mode = m.mode;
  }
  if (modes > 1) return ERR_CONSOLEARG;
  (void)vm;
  return ERR_NONE;
}

// value is null for an argument that came without one, so mem_free has to accept null. Clearing
// the head at the end makes a second call harmless.
void user_arguments_free(RunOptions* o)
{
  for (UserArgument* u = o->user_arguments; u;) {
    // Read before the record is freed, because u is gone afterwards.
    UserArgument* next = u->next;
    mem_free(u->name);
    mem_free(u->value);
    mem_free(u);
    u = next;
  }
  o->user_arguments = nullptr;
}
