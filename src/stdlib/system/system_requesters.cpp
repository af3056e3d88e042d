// The requesters and the clipboard: argument checks and results here, the
// dialogs themselves behind the display floor's requester dispatch (or,
// without it, the platform's requester table).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/args/command_args.h"
#include "core/events/event_commands.h"
#include "core/events/event_display.h"
#include "core/runtime/run_records.h"
#include "base/mem.h"
#include "platform/clipboard.h"
#include "platform/requesters.h"
#include "stdlib/dos/dos_commands.h"
#include "stdlib/system/system_commands.h"
#include "stdlib/system/system_hooks.h"

namespace {

std::string g_last_file;    // folder and first name of the last FileRequest
std::string g_last_folder;  // the last folder of PathRequest

// While a requester is open the current display says so; afterwards its key
// and button states start afresh (the requester took those events).
struct RequesterOpen {
  VmState* s;
  explicit RequesterOpen(VmState* vm) : s(vm)
  {
    if (system_hooks().requester_active) system_hooks().requester_active(s, 1);
  }
  ~RequesterOpen()
  {
    if (system_hooks().requester_active) system_hooks().requester_active(s, 0);
    event_display_reset_input(event_display_current());
  }
};

// An empty title stands for the applet's title.
std::string title_arg(VmState* s, int index)
{
  std::string title = arg_check_string(s, index, nullptr);
  if (title.empty()) {
    AppletRecord* a = get_applet_record(s);
    if (a) title = a->title;
  }
  return title;
}

const RequesterOps& requesters()
{
  const RequesterOps* dispatch = system_hooks().requesters;
  return dispatch ? *dispatch : requester_ops();
}

// The requester's quit request is no failure of the command: the next line
// ends the script anyway.
ErrorCode requester_result(ErrorCode code) { return code == ERR_USERABORT ? ERR_NONE : code; }

bool number_in_full(const char* text)
{
  char* end = nullptr;
  std::strtod(text, &end);
  return end != text && *end == 0;
}

// The style names FontRequest adds to the family: kind 0 weights, 1 slants.
struct StyleName {
  const char* name;
  int kind;
  int value;
};
const StyleName kStyleNames[] = {
    {"Thin", 0, 0},          {"Extralight", 0, 40},  {"Extra-light", 0, 40}, {"Ultralight", 0, 40},
    {"Ultra-light", 0, 40},  {"Light", 0, 50},       {"Book", 0, 75},        {"Normal", 0, 80},
    {"Regular", 0, 80},      {"Medium", 0, 100},     {"Semibold", 0, 180},   {"Semi-bold", 0, 180},
    {"Semi", 0, 180},        {"Demibold", 0, 180},   {"Demi-bold", 0, 180},  {"Demi", 0, 180},
    {"Bold", 0, 200},        {"Extrabold", 0, 205},  {"Extra-bold", 0, 205}, {"Ultrabold", 0, 205},
    {"Ultra-bold", 0, 205},  {"Heavy", 0, 210},      {"Black", 0, 210},      {"Extrablack", 0, 215},
    {"Extra-black", 0, 215}, {"Ultrablack", 0, 215}, {"Ultra-black", 0, 215}, {"Roman", 1, 0},
    {"Italic", 1, 100},      {"Oblique", 1, 110},
};

std::string font_name(const FontChoice& c)
{
  std::string name = c.family;
  for (const StyleName& row : kStyleNames) {
    bool take = row.kind == 0 ? c.weight != 80 && row.value == c.weight : c.slant != 0 && row.value == c.slant;
    if (take && name.size() + 1 + std::strlen(row.name) < 1024) name += std::string(" ") + row.name;
  }
  return name;
}

}  // namespace

void system_requesters_free()
{
  g_last_file.clear();
  g_last_folder.clear();
}

int cmd_system_request(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  std::string title = title_arg(s, 1);
  std::string body = arg_check_string(s, 2, nullptr);
  std::string buttons = arg_check_string(s, 3, nullptr);
  int icon = arg_opt_int(s, 4, 0);
  int choice = 0;
  ErrorCode code;
  {
    RequesterOpen open(s);
    code = requesters().system(title.c_str(), body.c_str(), buttons.c_str(), icon, &choice);
  }
  if ((code = requester_result(code)) != ERR_NONE) return code;
  vm_push_number(s, choice);
  return 1;
}

int cmd_file_request(VmState* s)
{
  arg_check_count(s, 1, 5, 0, 0);
  std::string title = title_arg(s, 1);
  std::string pattern = arg_opt_string(s, 2, "", nullptr);
  int mode = arg_opt_int(s, 3, 0);
  std::string folder = arg_opt_string(s, 4, "", nullptr);
  std::string file = arg_opt_string(s, 5, "", nullptr);
  int base = mode & ~65536;
  if (mode < 0 || base > 2) return ERR_WRONGUSAGE;
  if (folder.empty() && file.empty() && !g_last_file.empty()) {
    size_t slash = g_last_file.rfind('/');
    folder = slash == std::string::npos ? "" : g_last_file.substr(0, slash);
    file = slash == std::string::npos ? g_last_file : g_last_file.substr(slash + 1);
  }
  std::string chosen;
  std::vector<std::string> names;
  ErrorCode code;
  {
    RequesterOpen open(s);
    code = requesters().file(title.c_str(), pattern.c_str(), base, folder.c_str(), file.c_str(), &chosen, &names);
  }
  if ((code = requester_result(code)) != ERR_NONE) return code;
  if (!names.empty()) g_last_file = dos_join(chosen, names[0]);
  if (base != 1) {
    vm_push_string(s, names.empty() ? "" : dos_join(chosen, names[0]).c_str());
    return 1;
  }
  vm_create_table(s, static_cast<int>(names.size()) + 1, 0);
  int i = 0;
  for (const std::string& name : names) {
    vm_push_string(s, dos_join(chosen, name).c_str());
    vm_raw_set_index(s, -2, i++);
  }
  vm_push_string(s, "");
  vm_raw_set_index(s, -2, i);
  return 1;
}

int cmd_path_request(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  std::string title = title_arg(s, 1);
  int mode = arg_opt_int(s, 2, 0);
  std::string start = arg_opt_string(s, 3, "", nullptr);
  if (mode != 0 && mode != 2) return ERR_WRONGUSAGE;
  if (start.empty()) start = g_last_folder;
  std::string out;
  int chosen = 0;
  ErrorCode code;
  {
    RequesterOpen open(s);
    code = requesters().path(title.c_str(), mode, start.c_str(), &out, &chosen);
  }
  if ((code = requester_result(code)) != ERR_NONE) return code;
  if (!chosen) out.clear();
  else g_last_folder = out;
  vm_push_string(s, out.c_str());
  return 1;
}

int cmd_string_request(VmState* s)
{
  arg_check_count(s, 2, 6, 0, 0);
  std::string title = title_arg(s, 1);
  std::string body = arg_check_string(s, 2, nullptr);
  std::string start = arg_opt_string(s, 3, "", nullptr);
  int type = arg_opt_int(s, 4, 0);
  int maxlen = arg_opt_int(s, 5, 0);
  int password = arg_opt_int(s, 6, 0);
  if ((type != 0 && type != 3) || maxlen < 0) return ERR_WRONGUSAGE;
  if (type == 3 && !start.empty() && !number_in_full(start.c_str())) return ERR_WRONGUSAGE;
  if (maxlen > 0 && start.size() > static_cast<size_t>(maxlen)) start.resize(static_cast<size_t>(maxlen));
  std::string out;
  int entered = 0;
  ErrorCode code;
  {
    RequesterOpen open(s);
    code = requesters().string(title.c_str(), body.c_str(), start.c_str(), type, maxlen, password, &out, &entered);
  }
  if ((code = requester_result(code)) != ERR_NONE) return code;
  if (!entered) out.clear();
  vm_push_lstring(s, out.data(), out.size());
  vm_push_number(s, entered ? 1 : 0);
  return 2;
}

int cmd_list_request(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  std::string title = title_arg(s, 1);
  std::string body = arg_check_string(s, 2, nullptr);
  arg_check_table(s, 3);
  int active = arg_opt_int(s, 4, -1);
  std::vector<std::string> items;
  for (int i = 0;; i++) {
    vm_raw_get_index(s, 3, i);
    int type = vm_type(s, -1);
    if (type == VM_TNIL) break;
    if (type != VM_TSTRING && type != VM_TNUMBER) return ERR_STRINGEXPECTED;
    std::string item(vm_to_string(s, -1), vm_strlen(s, -1));
    items.push_back(item.empty() ? " " : item);
    vm_set_top(s, -2);
  }
  if (items.empty()) return ERR_WRONGUSAGE;
  if (active < -1 || active >= static_cast<int>(items.size())) active = -1;
  int chosen = -1;
  ErrorCode code;
  {
    RequesterOpen open(s);
    code = requesters().list(title.c_str(), body.c_str(), items, active, &chosen);
  }
  if ((code = requester_result(code)) != ERR_NONE) return code;
  vm_push_number(s, chosen);
  return 1;
}

int cmd_font_request(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  std::string title = arg_check_string(s, 1, nullptr);
  FontChoice c{arg_opt_string(s, 2, "", nullptr), arg_opt_int(s, 3, 0), 80, 0, 0, 0, 0, 0, 0};
  ErrorCode code;
  {
    RequesterOpen open(s);
    code = requesters().font(title.c_str(), &c);
  }
  if ((code = requester_result(code)) != ERR_NONE) return code;
  vm_new_table(s);
  table_set_string(s, "name", font_name(c).c_str());
  table_set_string(s, "family", c.family.c_str());
  table_set_int(s, "size", c.size);
  table_set_int(s, "weight", c.weight);
  table_set_int(s, "slant", c.slant);
  table_set_int(s, "underline", c.underline);
  table_set_int(s, "strikeout", c.strikeout);
  table_set_int(s, "bold", c.bold);
  table_set_int(s, "italic", c.italic);
  table_set_int(s, "color", c.color);
  return 1;
}

int cmd_color_request(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  std::string title = title_arg(s, 1);
  int start = arg_opt_int(s, 2, -1);
  int out = -1;
  ErrorCode code;
  {
    RequesterOpen open(s);
    code = requesters().color(title.c_str(), start, &out);
  }
  if ((code = requester_result(code)) != ERR_NONE) return code;
  vm_push_number(s, out);
  return 1;
}

// ---- Clipboard ----

int cmd_set_clipboard(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  int kind = arg_check_int(s, 1);
  ClipboardContent content;
  if (kind == CLIP_TEXT) {
    size_t length = 0;
    const char* text = arg_check_string(s, 2, &length);
    content.text.assign(text, length);
    return clipboard_ops().set(CLIP_TEXT, content);
  }
  if (kind != CLIP_IMAGE) return ERR_WRONGUSAGE;
  ObjectRef brush;
  arg_check_object_ref(&brush, s, 2);
  if (!system_hooks().brush_pixels) return object_not_found(brush, ERR_FINDBRUSH);
  ArgbImage image{};
  ErrorCode code = system_hooks().brush_pixels(s, brush, &image);
  if (code) return code;
  size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  content.pixels.assign(image.pixels, image.pixels + count);
  content.width = image.width;
  content.height = image.height;
  content.has_alpha = image.has_alpha;
  mem_free(image.pixels);
  return clipboard_ops().set(CLIP_IMAGE, content);
}

int cmd_get_clipboard(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  ClipboardContent content;
  int kind = CLIP_EMPTY;
  ErrorCode code = clipboard_ops().get(&content, &kind);
  if (code) return code;
  vm_push_number(s, kind);
  if (kind == CLIP_TEXT) {
    vm_push_lstring(s, content.text.data(), content.text.size());
    return 2;
  }
  if (kind != CLIP_IMAGE) return 1;
  if (!system_hooks().brush_from_pixels) return ERR_CLIPREAD;
  ArgbImage image{content.pixels.data(), content.width, content.height, content.has_alpha};
  ObjectRef brush{0, nullptr};
  if ((code = system_hooks().brush_from_pixels(s, image, &brush)) != ERR_NONE) return code;
  push_object_ref(s, brush);
  return 2;
}

int cmd_peek_clipboard(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  vm_push_number(s, clipboard_ops().peek());
  return 1;
}

int cmd_clear_clipboard(VmState* s)
{
  arg_check_count(s, 0, 0, 0, 0);
  return clipboard_ops().clear();
}
