/*
 * Builds the command line of a dialog, and for a list also its standard input; nothing is started
 * here. Each public function begins with start(), which sets the tool, the dialog kind and the
 * title, and then appends its options. Where yad and zenity differ in option names or in how they
 * read a text, the tool argument picks the form.
 */
#include "platform/requester/dialog_call.h"

#include <cstdio>

#include "platform/requester/file_filters.h"

namespace {

// Every c doubled: both tools expand C escapes ("\n") in a dialog's text,
// and zenity reads mnemonics ("_x" underlines x) in an entry's.
std::string doubled(const std::string& text, char c)
{
  std::string out;
  for (char ch : text) {
    if (ch == c) out += c;
    out += ch;
  }
  return out;
}

// zenity reads a list's text as markup.
std::string escape_markup(const std::string& text)
{
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The list input holds one cell per line, so a line break left in a row would shift all cells
// after it.
std::string one_line(const std::string& text)
{
  std::string out = text;
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

// The tool, its dialog option and the title; yad also centres its dialog
// (there may be no window manager to place it) and shows texts as they are.
DialogCall start(DialogTool tool, const char* yad_kind, const char* zenity_kind, const std::string& title)
{
  DialogCall call;
  if (tool == DialogTool::Yad)
    call.argv = {"yad", yad_kind, "--title=" + title, "--center", "--no-markup"};
  else
    call.argv = {"zenity", zenity_kind, "--title=" + title};
  return call;
}

std::string hex_colour(int rgb)
{
  char buf[8];
  // The mask limits the number to six digits, so '#', the digits and the closing zero fill the 8
  // bytes exactly: 255 gives "#0000ff".
  std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb) & 0xFFFFFFu);
  return buf;
}

}  // namespace

DialogCall dialog_entry_call(DialogTool tool, const std::string& title, const std::string& body,
                             const std::string& text, bool hidden)
{
  DialogCall call = start(tool, "--entry", "--entry", title);
  // The body a_b\c becomes a__b\\c for zenity and a_b\\c for yad, which does not get its
  // underscores doubled.
  if (!body.empty())
    call.argv.push_back("--text=" + doubled(tool == DialogTool::Yad ? body : doubled(body, '_'), '\\'));
  call.argv.push_back("--entry-text=" + text);
  if (hidden) call.argv.push_back("--hide-text");
  return call;
}

DialogCall dialog_list_call(DialogTool tool, const std::string& title, const std::string& body,
                            const std::vector<std::string>& rows, int icon)
{
  static const char* const kIcons[] = {"dialog-information", "dialog-error", "dialog-warning", "dialog-question"};
  DialogCall call = start(tool, "--list", "--list", title);
  if (!body.empty())
    call.argv.push_back("--text=" + doubled(tool == DialogTool::Yad ? body : escape_markup(body), '\\'));
  if (tool == DialogTool::Yad) {
    // icon counts from 1 and the table from 0, so 3 takes "dialog-warning".
    if (icon >= 1 && icon <= 4) call.argv.push_back(std::string("--image=") + kIcons[icon - 1]);
    // The empty separator makes yad print the bare index; its usual '|' after the column would
    // make list_answer refuse the text.
    call.argv.insert(call.argv.end(),
                     {"--no-headers", "--column=Index:HD", "--column=Item", "--print-column=1", "--separator="});
  } else {
    call.argv.insert(call.argv.end(),
                     {"--hide-header", "--column=Index", "--column=Item", "--hide-column=1", "--print-column=1"});
  }
  for (size_t i = 0; i < rows.size(); i++) call.input += std::to_string(i) + "\n" + one_line(rows[i]) + "\n";
  return call;
}

DialogCall dialog_file_call(DialogTool tool, const std::string& title, const std::string& pattern, int kind,
                            const std::string& start_at, const std::string& separator)
{
  DialogCall call = start(tool, "--file", "--file-selection", title);
  // The output must later be split at this same separator, as answer_paths does with the one it is
  // given.
  if (kind == FILE_DIALOG_OPEN_SEVERAL) call.argv.insert(call.argv.end(), {"--multiple", "--separator=" + separator});
  if (kind == FILE_DIALOG_SAVE) call.argv.insert(call.argv.end(), {"--save", "--confirm-overwrite"});
  if (kind == FILE_DIALOG_FOLDER) call.argv.push_back("--directory");
  if (!start_at.empty()) call.argv.push_back("--filename=" + start_at);
  if (kind != FILE_DIALOG_FOLDER)
    for (const std::string& filter : file_filters(pattern)) call.argv.push_back("--file-filter=" + filter);
  return call;
}

DialogCall dialog_color_call(DialogTool tool, const std::string& title, int start_colour)
{
  DialogCall call = start(tool, "--color", "--color-selection", title);
  // -1 has to be caught here, since the mask in hex_colour would turn it into "#ffffff".
  if (start_colour != -1)
    call.argv.push_back((tool == DialogTool::Yad ? "--init-color=" : "--color=") + hex_colour(start_colour));
  return call;
}

DialogCall dialog_font_call(const std::string& title, const std::string& face, int size)
{
  // The null zenity kind is never read because the tool is fixed to yad; an argument string cannot
  // be built from a null pointer.
  DialogCall call = start(DialogTool::Yad, "--font", nullptr, title);
  std::string name = face;
  // "Sans" and 12 give "Sans 12", a size alone gives "12", and a size of 0 or less is left out.
  if (size > 0) name += (name.empty() ? "" : " ") + std::to_string(size);
  if (!name.empty()) call.argv.push_back("--fontname=" + name);
  call.argv.push_back("--separate-output");
  return call;
}
