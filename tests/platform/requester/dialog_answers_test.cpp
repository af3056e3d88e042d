// Reading the dialog helper's exit status and output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/requester/dialog_answers.h"

namespace {

using Strings = std::vector<std::string>;

// The same status can mean different things: 252 is a cancel from yad but a failure from zenity.
// Statuses outside a tool's known ones count as failures, such as 70 or 5.
TEST(DialogAnswers, ExitStatus)
{
  struct Case {
    DialogTool tool;
    int status;
    DialogEnd end;
  } cases[] = {
      {DialogTool::Yad, 0, DialogEnd::Answer},      {DialogTool::Yad, 1, DialogEnd::Cancel},
      {DialogTool::Yad, 252, DialogEnd::Cancel},    {DialogTool::Yad, 255, DialogEnd::Failed},
      {DialogTool::Yad, 70, DialogEnd::Failed},     {DialogTool::Zenity, 1, DialogEnd::Cancel},
      {DialogTool::Zenity, 252, DialogEnd::Failed}, {DialogTool::Zenity, 5, DialogEnd::Failed},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog_end_of(c.tool, c.status), c.end) << c.status;
  // Exactly one line end is taken off, so "two\n\n" keeps the one that belongs to the text.
  EXPECT_EQ(answer_text("text\n"), "text");
  EXPECT_EQ(answer_text("two\n\n"), "two\n");
  EXPECT_EQ(answer_text("bare"), "bare");
  EXPECT_EQ(answer_text(""), "");
}

// Empty text is a valid answer meaning that nothing was chosen, reported as -1. The count is
// exclusive: of 3 items 0 to 2 are valid, and of 0 items none is. Signs, blanks and trailing
// characters are refused.
TEST(DialogAnswers, ListIndex)
{
  struct Case {
    const char* text;
    size_t count;
    bool ok;
    int index;
  } cases[] = {
      {"0", 3, true, 0},   {"2", 3, true, 2},   {"", 3, true, -1},   {"3", 3, false, 0},
      {"-1", 3, false, 0}, {"1|", 3, false, 0}, {"x", 3, false, 0},  {"99999999999", 3, false, 0},
      {" 1", 3, false, 0}, {"0", 0, false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 7, so an index that was never written shows up.
    int index = 7;
    EXPECT_EQ(list_answer(c.text, c.count, &index), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(index, c.index) << c.text;
    }
  }
}

// Twelve hex digits are 16 bits per channel, of which the high byte is kept: 1234 abcd 5678 gives
// 12 AB 56. The fourth value of rgba() must be present but doesn't affect the result.
TEST(DialogAnswers, Colours)
{
  struct Case {
    const char* text;
    bool ok;
    int rgb;
  } cases[] = {
      {"#c80a0b", true, 0xC80A0B},          {"#FFFFFF", true, 0xFFFFFF},
      {"#12ab34", true, 0x12AB34},          {"#1234abcd5678", true, 0x12AB56},
      {"rgb(200,10,11)", true, 0xC80A0B},   {"rgba(1,2,3,0.5)", true, 0x010203},
      {"rgb(256,0,0)", false, 0},           {"rgb(1,2)", false, 0},
      {"rgb(1, 2, 3)", false, 0},           {"#12345", false, 0},
      {"#12345g", false, 0},                {"red", false, 0},
      {"", false, 0},                       {"rgba(1,2,3)", false, 0},
  };
  for (const Case& c : cases) {
    int rgb = -5;
    EXPECT_EQ(color_answer(c.text, &rgb), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(rgb, c.rgb) << c.text;
    }
  }
}

// Size and style are the last two fields and the family is whatever stands before them, so
// "Pipe|Name|Light|8" yields the family "Pipe|Name". Weights fall into two classes: Bold,
// ExtraBold and Ultra Black give 200, while Semi-Bold, Light and an empty style give 80. Oblique
// and Italic both give a slant of 100.
TEST(DialogAnswers, Fonts)
{
  struct Case {
    const char* text;
    bool ok;
    const char* family;
    int size, weight, slant;
  } cases[] = {
      {"DejaVu Sans|Bold Oblique|17", true, "DejaVu Sans", 17, 200, 100},
      {"DejaVu Serif|Book|10", true, "DejaVu Serif", 10, 80, 0},
      {"Sans|Regular|12", true, "Sans", 12, 80, 0},
      {"Face|Semi-Bold Italic|9", true, "Face", 9, 80, 100},
      {"Face|ExtraBold|9", true, "Face", 9, 200, 0},
      {"Face|Ultra Black Condensed|9", true, "Face", 9, 200, 0},
      {"Pipe|Name|Light|8", true, "Pipe|Name", 8, 80, 0},
      {"Face||11", true, "Face", 11, 80, 0},
      {"Face|Bold", false, "", 0, 0, 0},
      {"Face|Bold|x", false, "", 0, 0, 0},
      {"|Bold|12", false, "", 0, 0, 0},
      {"", false, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    FontAnswer f{};
    EXPECT_EQ(font_answer(c.text, &f), c.ok) << c.text;
    // After a refusal the fields are not looked at.
    if (!c.ok) continue;
    EXPECT_EQ(f.family, c.family) << c.text;
    EXPECT_EQ(f.size, c.size) << c.text;
    EXPECT_EQ(f.weight, c.weight) << c.text;
    EXPECT_EQ(f.slant, c.slant) << c.text;
  }
}

TEST(DialogAnswers, FilesAndFolders)
{
  // A line break followed by a token: a break inside a file name doesn't match it, so
  // "/a/line\nbreak" stays one path.
  const std::string sep = "\n0123456789abcdef";
  EXPECT_EQ(answer_paths("/a/x" + sep + "/a/y z" + sep + "/a/line\nbreak", sep),
            (Strings{"/a/x", "/a/y z", "/a/line\nbreak"}));
  // With no separator the whole text is one path, bars included.
  EXPECT_EQ(answer_paths("/one/name|with|bars", ""), Strings{"/one/name|with|bars"});
  EXPECT_EQ(answer_paths("", sep), Strings{});
  // Names are shortened only when the paths share one folder. Otherwise the folder is empty and
  // the names stay full paths. The root keeps its slash: "/x" splits into "/" and "x".
  struct Case {
    Strings paths;
    const char* folder;
    Strings names;
  } cases[] = {
      {{"/home/u/a.png"}, "/home/u", {"a.png"}},
      {{"/home/u/a.png", "/home/u/b c.png"}, "/home/u", {"a.png", "b c.png"}},
      {{"/home/u/a", "/tmp/b"}, "", {"/home/u/a", "/tmp/b"}},
      {{"/x"}, "/", {"x"}},
      {{"/x", "/y"}, "/", {"x", "y"}},
      {{"relative"}, "", {"relative"}},
      {{}, "", {}},
  };
  for (const Case& c : cases) {
    // Old contents must be replaced even when the list of paths is empty.
    std::string folder = "stale";
    Strings names = {"stale"};
    split_folder(c.paths, &folder, &names);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(folder_answer("/home/u/"), "/home/u");
  EXPECT_EQ(folder_answer("/home/u"), "/home/u");
  EXPECT_EQ(folder_answer("/"), "/");
  // Trailing slashes go, but the root never shrinks to an empty text.
  EXPECT_EQ(folder_answer("//"), "/");
}

}  // namespace
