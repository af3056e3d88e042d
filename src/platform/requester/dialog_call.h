// The argument vectors of the dialog helper (yad or zenity) for each
// requester: every text is one "--option=value" argument, so no text is ever
// read as an option, and none of the options that run shell commands is used.
// Texts arrive in UTF-8.
#pragma once

#include <string>
#include <vector>

enum class DialogTool { Yad, Zenity };

struct DialogCall {
  std::vector<std::string> argv;  // argv[0] is the tool's name
  std::string input;              // written to its standard input
};

enum : int {
  FILE_DIALOG_OPEN = 0,
  FILE_DIALOG_OPEN_SEVERAL = 1,
  FILE_DIALOG_SAVE = 2,
  FILE_DIALOG_FOLDER = 3,
};

// A text line with the start text, hidden for passwords.
DialogCall dialog_entry_call(DialogTool tool, const std::string& title, const std::string& body,
                             const std::string& text, bool hidden);
// A list of rows; the answer is the chosen row's index, from a hidden
// column. Line breaks in rows show as blanks. icon: the message requester's
// kind (1 information, 2 error, 3 warning, 4 question, else none).
DialogCall dialog_list_call(DialogTool tool, const std::string& title, const std::string& body,
                            const std::vector<std::string>& rows, int icon);
// A file chooser of a FILE_DIALOG_* kind starting at start ("folder/file",
// "folder/" or "" for none); several names come separated by separator.
DialogCall dialog_file_call(DialogTool tool, const std::string& title, const std::string& pattern, int kind,
                            const std::string& start, const std::string& separator);
// A colour chooser; start 0xRRGGBB, or -1 for none.
DialogCall dialog_color_call(DialogTool tool, const std::string& title, int start);
// A font chooser (yad only): face and size start it when given.
DialogCall dialog_font_call(const std::string& title, const std::string& face, int size);
