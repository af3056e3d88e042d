// The desktop's requesters: the message requester as SDL's message box where
// SDL draws one, every other requester (and a message requester SDL cannot
// show) through the dialog helper, run on the script thread while the main
// loop goes on. Where the session has no display or no helper, or the helper
// fails, the headless answers serve and one line on standard error says why.
#include <cstdio>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "platform/console.h"
#include "platform/posix/desktop_session.h"
#include "platform/posix/dialog_run.h"
#include "platform/quit_signal.h"
#include "platform/random.h"
#include "platform/requester/button_sets.h"
#include "platform/requester/dialog_answers.h"
#include "platform/requester/dialog_call.h"
#include "platform/requester/number_text.h"
#include "platform/requester/requester_text.h"
#include "platform/requesters.h"
#include "platform/sdl/message_box.h"

namespace {

constexpr size_t kFontFamilyBytes = 255;  // the font record's room
constexpr const char* kInputTitle = "Input requester";

bool latin1() { return text_mode() == TEXTMODE_LATIN1; }

void report(const char* command, const std::string& why)
{
  std::string line = std::string("pantomime: ") + command + ": " + why;
  console_write_stderr_line(line.c_str());
}

// Script texts for the dialog, converted in order; false for the first that
// is not valid UTF-8 in UTF-8 mode.
bool to_dialog(std::initializer_list<std::pair<const char*, std::string*>> texts)
{
  // The conversion stops at the first text that fails, so outputs later in the list keep their old
  // contents.
  for (const auto& [text, out] : texts)
    if (!text_to_dialog(text ? text : "", latin1(), out)) return false;
  return true;
}

// A file or folder name for the dialog: the file system's bytes in UTF-8
// mode (a name the system gave need not be UTF-8), converted in Latin-1 mode.
std::string name_to_dialog(const char* name)
{
  std::string out;
  if (!text_to_dialog(name ? name : "", latin1(), &out)) out = name;
  return out;
}

// The display and the helper; false (the line written) when either is missing.
bool find_helper(const char* command, DialogHelper* helper)
{
  std::string why;
  // The helper is looked for only when there is a display, so the line written names the first
  // thing that is missing.
  if (!session_displays(&why) || !session_dialog_helper(helper, &why)) {
    report(command, why);
    return false;
  }
  return true;
}

// How a helper run ended, as the requesters act on it: Quit becomes ERR_USERABORT, Cancel a normal
// return with the requester's "nothing chosen" result, and Failed sends them to the headless
// answers.
enum class Got { Answer, Cancel, Failed, Quit };

// Runs the helper; Answer with the printed text less its final line end.
// A failure is reported here.
Got run_helper(const char* command, const DialogHelper& helper, const DialogCall& call, std::string* text)
{
  DialogRun r = dialog_run(helper.path, call, quit_signal_fd());
  const std::string& name = call.argv[0];
  switch (r.outcome) {
    case DialogRun::QUIT: return Got::Quit;
    case DialogRun::NOT_STARTED: report(command, "cannot start " + helper.path); return Got::Failed;
    case DialogRun::TOO_LONG: report(command, name + " printed more than 16 MiB"); return Got::Failed;
    case DialogRun::SIGNALLED:
      report(command, name + " was ended by signal " + std::to_string(r.status));
      return Got::Failed;
    case DialogRun::EXITED: break;
  }
  // Only a helper that exited by itself gets here. What its status means depends on the tool, and
  // *text is written only for an answer.
  switch (dialog_end_of(helper.tool, r.status)) {
    case DialogEnd::Answer: *text = answer_text(r.output); return Got::Answer;
    case DialogEnd::Cancel: return Got::Cancel;
    case DialogEnd::Failed: break;
  }
  report(command, name + " exited with status " + std::to_string(r.status));
  return Got::Failed;
}

// For a helper that ended well but printed something the requester cannot read. The text is cut to
// 80 bytes to keep the line short.
void report_odd_answer(const char* command, const DialogCall& call, const std::string& text)
{
  report(command, call.argv[0] + " gave an answer that means nothing here: " + text.substr(0, 80));
}

// 16 hex digits, new for every call, between the names of a multiple choice.
std::string name_separator()
{
  // A file name may hold a line end, so a line end alone could not divide names. The random digits
  // after it make a clash with a real name very unlikely.
  unsigned char bytes[8] = {};
  // Without secure random bytes the ordinary generator fills in, as the separator only has to
  // differ from the names.
  if (!secure_random_bytes(bytes, sizeof bytes))
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(platform_random());
  std::string out = "\n";
  char buf[3];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// Gives the dialog its starting path: "/home" and "a.txt" make "/home/a.txt", while "/" gets no
// second slash. An empty file leaves "/home/", with the slash at its end.
std::string join_start(const std::string& folder, const std::string& file)
{
  if (folder.empty()) return file;
  return folder + (folder.back() == '/' ? "" : "/") + file;
}

// ---- The table's entries ----

ErrorCode system_request(const char* title, const char* body, const char* buttons, int icon, int* choice)
{
  const char* cmd = "SystemRequest";
  std::string t, b, labels;
  // Converted before the session is looked at, so text that is not valid gives the same error with
  // or without a display. The headless calls below get the caller's own strings, not these.
  if (!to_dialog({{title, &t}, {body, &b}, {buttons, &labels}})) return ERR_TEXTCONVERT;
  std::vector<RequesterButton> set = requester_buttons(labels);
  std::string why;
  int displays = session_displays(&why);
  if (!displays) {
    report(cmd, why);
    return requester_headless_ops().system(title, body, buttons, icon, choice);
  }
  std::string box_why;
  // The message box is tried only where the session has X11. When it fails, the request goes on to
  // the dialog helper.
  if ((displays & SESSION_X11) && sdl_message_box(t, b, set, icon, choice, &box_why)) return ERR_NONE;
  DialogHelper helper;
  if (!session_dialog_helper(&helper, &why)) {
    report(cmd, why);
    return requester_headless_ops().system(title, body, buttons, icon, choice);
  }
  std::vector<std::string> rows;
  // The helper shows the buttons as the rows of a list, in the order of set, so that a row number
  // in its answer leads back to a button.
  for (const RequesterButton& button : set) rows.push_back(button.label);
  DialogCall call = dialog_list_call(helper.tool, t, b, rows, icon);
  std::string text;
  int index = -1;
  switch (run_helper(cmd, helper, call, &text)) {
    // The choice is set here too, so a caller that looks at it after ERR_USERABORT finds the
    // closed answer.
    case Got::Quit: *choice = REQ_CLOSED_ANSWER; return ERR_USERABORT;
    case Got::Cancel: *choice = REQ_CLOSED_ANSWER; return ERR_NONE;
    case Got::Failed: break;
    case Got::Answer:
      // A negative index means that no row was picked and counts as closing the requester.
      // Otherwise the script gets the button's own answer value, not its row number: with three
      // buttons, index 2 yields set[2].answer.
      if (list_answer(text, set.size(), &index)) {
        *choice = index < 0 ? REQ_CLOSED_ANSWER : set[static_cast<size_t>(index)].answer;
        return ERR_NONE;
      }
      report_odd_answer(cmd, call, text);
      break;
  }
  // Reached when the helper failed or its answer could not be read; both were reported above.
  return requester_headless_ops().system(title, body, buttons, icon, choice);
}

ErrorCode file_request(const char* title, const char* pattern, int mode, const char* folder, const char* file,
                       std::string* chosen_folder, std::vector<std::string>* names)
{
  const char* cmd = "FileRequest";
  std::string t, p, d = name_to_dialog(folder), f = name_to_dialog(file);
  if (!to_dialog({{title, &t}, {pattern, &p}})) return ERR_TEXTCONVERT;
  // Emptied before anything can be cancelled: ERR_NONE with no names is how a cancelled requester
  // looks to the caller.
  chosen_folder->clear();
  names->clear();
  DialogHelper helper;
  if (!find_helper(cmd, &helper)) return requester_headless_ops().file(title, pattern, mode, folder, file, chosen_folder, names);
  // Only a choice of several files needs a separator. The same string must go to the call and to
  // answer_paths, or the answer cannot be split.
  std::string separator = mode == FILE_DIALOG_OPEN_SEVERAL ? name_separator() : "";
  DialogCall call = dialog_file_call(helper.tool, t, p, mode, join_start(d, f), separator);
  std::string text;
  switch (run_helper(cmd, helper, call, &text)) {
    case Got::Quit: return ERR_USERABORT;
    case Got::Cancel: return ERR_NONE;
    case Got::Failed: return requester_headless_ops().file(title, pattern, mode, folder, file, chosen_folder, names);
    case Got::Answer: break;
  }
  std::vector<std::string> paths = answer_paths(text, separator);
  std::vector<std::string> kept;
  for (const std::string& path : paths) {
    std::string converted;
    // A name the script's encoding cannot hold is left out and the others stay: with three chosen
    // and one not convertible, two are returned and the report counts one.
    if (text_from_dialog(path, latin1(), &converted)) kept.push_back(converted);
  }
  if (kept.size() < paths.size())
    report(cmd, std::to_string(paths.size() - kept.size()) + " chosen name(s) left out: not ISO 8859-1 text");
  // Split only after the conversion, so folder and names are both in the script's encoding.
  split_folder(kept, chosen_folder, names);
  return ERR_NONE;
}

ErrorCode path_request(const char* title, int mode, const char* start, std::string* out, int* chosen)
{
  const char* cmd = "PathRequest";
  std::string t, s = name_to_dialog(start);
  if (!to_dialog({{title, &t}})) return ERR_TEXTCONVERT;
  out->clear();
  *chosen = 0;
  DialogHelper helper;
  if (!find_helper(cmd, &helper)) return requester_headless_ops().path(title, mode, start, out, chosen);
  DialogCall call = dialog_file_call(helper.tool, t, "", FILE_DIALOG_FOLDER, s, "");
  std::string text;
  switch (run_helper(cmd, helper, call, &text)) {
    case Got::Quit: return ERR_USERABORT;
    case Got::Cancel: return ERR_NONE;
    case Got::Failed: return requester_headless_ops().path(title, mode, start, out, chosen);
    case Got::Answer: break;
  }
  // An answer without text counts as a cancel: *chosen stays 0.
  if (text.empty()) return ERR_NONE;
  if (!text_from_dialog(folder_answer(text), latin1(), out)) {
    report(cmd, "the chosen folder's name is not ISO 8859-1 text");
    // Whatever the failed conversion left in *out is dropped, so the result looks like a cancel.
    out->clear();
    return ERR_NONE;
  }
  *chosen = 1;
  return ERR_NONE;
}

ErrorCode string_request(const char* title, const char* body, const char* start, int type, int maxlen,
                         int password, std::string* out, int* entered)
{
  const char* cmd = "StringRequest";
  const bool number = type == 3;
  std::string start_text = start ? start : "";
  // A number requester whose start text is no number opens with "0". The headless answers still
  // get the start text as the caller gave it.
  if (number && !number_text_valid(start_text)) start_text = "0";
  std::string t, b, s;
  // A null or empty title is replaced by the standard one.
  if (!to_dialog({{title && *title ? title : kInputTitle, &t}, {body, &b}, {start_text.c_str(), &s}}))
    return ERR_TEXTCONVERT;
  out->clear();
  *entered = 0;
  DialogHelper helper;
  if (!find_helper(cmd, &helper))
    return requester_headless_ops().string(title, body, start, type, maxlen, password, out, entered);
  // The dialog opens again on an answer the script cannot take: with the
  // text itself when it does not convert, with the last valid text when it
  // is no number.
  std::string shown = s;
  // Left only by a quit, a cancel, a failed helper or an answer that passes the checks; each
  // further round starts the helper anew.
  for (;;) {
    DialogCall call = dialog_entry_call(helper.tool, t, b, shown, password != 0);
    std::string text;
    switch (run_helper(cmd, helper, call, &text)) {
      case Got::Quit: return ERR_USERABORT;
      case Got::Cancel: return ERR_NONE;
      case Got::Failed: return requester_headless_ops().string(title, body, start, type, maxlen, password, out, entered);
      case Got::Answer: break;
    }
    std::string answer;
    if (!text_from_dialog(text, latin1(), &answer)) {
      // Already in the dialog's encoding, so the user finds the typed text again and can correct
      // it.
      shown = text;
      continue;
    }
    // Cut before the number check, so the check sees what the script will get: with maxlen 3,
    // "12345" is tested and returned as "123". A maxlen of 0 or less sets no limit.
    if (maxlen > 0) answer = cut_characters(answer, static_cast<size_t>(maxlen), latin1());
    if (number && !number_text_valid(answer)) {
      // s is the converted start text, or "0" when that was no number, so the rejected answer is
      // not shown again.
      shown = s;
      continue;
    }
    *out = answer;
    *entered = 1;
    return ERR_NONE;
  }
}

ErrorCode list_request(const char* title, const char* body, const std::vector<std::string>& items, int active,
                       int* chosen)
{
  const char* cmd = "ListRequest";
  std::string t, b;
  if (!to_dialog({{title, &t}, {body, &b}})) return ERR_TEXTCONVERT;
  *chosen = -1;
  DialogHelper helper;
  if (!find_helper(cmd, &helper)) return requester_headless_ops().list(title, body, items, active, chosen);
  std::vector<std::string> rows;
  for (const std::string& item : items) {
    std::string row;
    // An item that does not convert keeps its place as "error". Leaving it out would shift the
    // rows after it, and the row number is returned as the item's index.
    rows.push_back(text_to_dialog(item, latin1(), &row) ? row : "error");
  }
  DialogCall call = dialog_list_call(helper.tool, t, b, rows, 0);
  std::string text;
  switch (run_helper(cmd, helper, call, &text)) {
    case Got::Quit: return ERR_USERABORT;
    case Got::Cancel: return ERR_NONE;
    case Got::Failed: return requester_headless_ops().list(title, body, items, active, chosen);
    case Got::Answer: break;
  }
  // list_answer writes the row straight into *chosen, which holds -1 until then and after a
  // cancel.
  if (list_answer(text, rows.size(), chosen)) return ERR_NONE;
  report_odd_answer(cmd, call, text);
  return requester_headless_ops().list(title, body, items, active, chosen);
}

// choice is both input and output: its family and size preset the dialog, and the answer replaces
// the whole record. An empty family on return means that nothing was chosen.
ErrorCode font_request(const char* title, FontChoice* choice)
{
  const char* cmd = "FontRequest";
  std::string t, face;
  if (!to_dialog({{title, &t}, {choice->family.c_str(), &face}})) return ERR_TEXTCONVERT;
  DialogHelper helper;
  if (!find_helper(cmd, &helper)) return requester_headless_ops().font(title, choice);
  // Tested before any dialog is started, since the font call below is built for yad alone.
  if (helper.tool != DialogTool::Yad) {
    report(cmd, "zenity has no font chooser");
    return requester_headless_ops().font(title, choice);
  }
  DialogCall call = dialog_font_call(t, face, choice->size);
  std::string text;
  switch (run_helper(cmd, helper, call, &text)) {
    case Got::Quit: choice->family.clear(); return ERR_USERABORT;
    case Got::Cancel: choice->family.clear(); return ERR_NONE;
    case Got::Failed: return requester_headless_ops().font(title, choice);
    case Got::Answer: break;
  }
  FontAnswer font;
  if (!font_answer(text, &font)) {
    report_odd_answer(cmd, call, text);
    return requester_headless_ops().font(title, choice);
  }
  std::string family;
  // Converted first and cut to the record's room afterwards, so the 255 bytes are counted in the
  // script's encoding: an "é" takes one byte in Latin-1 and two in UTF-8. Bold is then set from
  // weight 200 up, italic for any slant but 0.
  if (!text_from_dialog(font.family, latin1(), &family)) {
    report(cmd, "the chosen family's name is not ISO 8859-1 text");
    choice->family.clear();
    return ERR_NONE;
  }
  // The chooser names no bold or italic of its own: the weight and slant say it.
  *choice = {cut_bytes(family, kFontFamilyBytes, latin1()), font.size, font.weight, font.slant, 0, 0, 0,
             font.weight >= 200, font.slant != 0};
  return ERR_NONE;
}

ErrorCode color_request(const char* title, int start, int* out)
{
  const char* cmd = "ColorRequest";
  std::string t;
  if (!to_dialog({{title, &t}})) return ERR_TEXTCONVERT;
  *out = -1;
  DialogHelper helper;
  if (!find_helper(cmd, &helper)) return requester_headless_ops().color(title, start, out);
  DialogCall call = dialog_color_call(helper.tool, t, start);
  std::string text;
  switch (run_helper(cmd, helper, call, &text)) {
    case Got::Quit: return ERR_USERABORT;
    case Got::Cancel: return ERR_NONE;
    case Got::Failed: return requester_headless_ops().color(title, start, out);
    case Got::Answer: break;
  }
  if (color_answer(text, out)) return ERR_NONE;
  report_odd_answer(cmd, call, text);
  return requester_headless_ops().color(title, start, out);
}

// Filled by position, so the order here must follow the members of RequesterOps.
const RequesterOps kDesktop = {system_request, file_request, path_request, string_request,
                               list_request,   font_request, color_request};

}  // namespace

// Copies the whole table over the current one, so requests made through requester_ops() from now
// on reach the functions above.
void requester_ops_use_desktop() { requester_ops() = kDesktop; }
