// What the dialog helper's exit status and output mean. Pure functions over
// the bytes the helper printed (UTF-8, or file names as the file system holds
// them).
#pragma once

#include <string>
#include <vector>

#include "platform/requester/dialog_call.h"

enum class DialogEnd { Answer, Cancel, Failed };

// Exit 0 answers; 1 (Cancel) and yad's 252 (Escape, closed) cancel; any
// other status is a failure.
DialogEnd dialog_end_of(DialogTool tool, int exit_status);

// The printed text less its one final line end.
std::string answer_text(const std::string& output);

// The list's answer: the row index (< count), -1 for none chosen; false when
// the text is no such index.
bool list_answer(const std::string& text, size_t count, int* index);

// "#rrggbb" (also "#rrrrggggbbbb") or "rgb(r,g,b)" / "rgba(r,g,b,a)" as
// 0xRRGGBB; false for anything else.
bool color_answer(const std::string& text, int* rgb);

struct FontAnswer {
  std::string family;
  int size;
  int weight;  // 200 bold, else 80
  int slant;   // 100 italic or oblique, else 0
};
// "family|style|size" (yad's separate output); the family may hold '|'.
bool font_answer(const std::string& text, FontAnswer* out);

// The paths of a file answer, split at separator (empty ones dropped).
std::vector<std::string> answer_paths(const std::string& text, const std::string& separator);
// The folder they share (without a trailing '/', but "/") and their names;
// paths in different folders give folder "" and the whole paths.
void split_folder(const std::vector<std::string>& paths, std::string* folder, std::vector<std::string>* names);
// A chosen folder without its trailing '/' (but "/").
std::string folder_answer(const std::string& text);
