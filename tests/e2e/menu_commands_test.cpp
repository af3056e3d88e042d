// The menu commands through the real player without a window system (SDL's
// dummy driver still opens windows, and the menu state lives with them):
// building trees and their errors, attaching a menu to a display, the item
// commands and their errors, and a menu the applet declares.
#include <cstdint>
#include <string>

#include "support/applet_run.h"

namespace {

using pm_test::quote;

// Each test puts many checks into one script and prints a labelled line for each, so a single
// comparison of the whole debug text shows which check differs. Menus and displays live on from
// one script line to the next, so the order of the lines is part of what is expected.
class MenuCommands : public pm_test::AppletTest {
 protected:
  MenuCommands() : AppletTest("pm_menus") {}

  // Runs the lines after a prelude that keeps failures for code(): the
  // error code of the last command the function ran (0 when none failed).
  std::string outputs(const std::string& lines)
  {
    // The prelude has to come first: ExitOnError(0) lets a refused command leave its code in
    // GetLastError instead of ending the script, so the player still exits with 0 after many
    // errors. MENU and COUNT are globals, so that any later line can ask for the number of menus.
    pm_test::RunResult r = run_tl(
        "ExitOnError(0)\n"
        "function code(f) f() return GetLastError() end\n"
        "MENU, COUNT = GetConstant('#MENU'), GetConstant('#ATTRCOUNT')\n" +
            lines,
        device() + " -QUIET");
    // A bad exit status does not stop here. Whatever was printed is still returned, and the
    // caller's comparison shows how far the script came.
    EXPECT_EQ(r.status, 0) << r.err;
    return debug_text();
  }
};

TEST_F(MenuCommands, TreesAreCheckedAndLeaveNothingWhenTheyFail)
{
  // Every refused tree uses a number that is free at that moment, so the count tells whether a
  // half-built menu stayed behind. The flags value 9 joins 8 and 1, which mark the radio items and
  // the toggle in the test of the items below.
  std::string out = outputs(
      "DebugPrint('empty', code(function() CreateMenu(1, {}) end))\n"
      "DebugPrint('blank title', code(function() CreateMenu(1, {{''}}) end))\n"
      "DebugPrint('nil title', code(function() CreateMenu(1, {{nil, {{'a'}}}}) end))\n"
      "DebugPrint('number title', code(function() CreateMenu(1, {{5}}) end))\n"
      "DebugPrint('radio toggle', code(function() CreateMenu(1, {{'F', {{'a', flags = 9}}}}) end))\n"
      "DebugPrint('content', code(function() CreateMenu(1, {{'F', 7}}) end))\n"
      "DebugPrint('item', code(function() CreateMenu(1, {{'F'}, 3}) end))\n"
      "DebugPrint('count', GetAttribute(MENU, 0, COUNT))\n"
      "DebugPrint('three levels', code(function() CreateMenu(1, {{'F', {{'a', {{'b', id = 'b'}}}}}}) end))\n"
      "DebugPrint('four levels', code(function() CreateMenu(2, {{'F', {{'a', {{'b', {{'c'}}}}}}}}) end))\n"
      "DebugPrint('count', GetAttribute(MENU, 0, COUNT))\n"
      "DebugPrint('separators', code(function() CreateMenu(3, {{'F', {{'a'}, {''}, {}, {nil, nil, id = 's'}}}}) end))\n"
      "local m = CreateMenu(nil, {{'T'}})\n"
      "DebugPrint('automatic', GetAttribute(MENU, 0, COUNT), code(function() FreeMenu(m) end),\n"
      "           GetAttribute(MENU, 0, COUNT))\n"
      "DebugPrint('free unknown', code(function() FreeMenu(9) end))\n");
  // The counts trace as follows: the refusals leave 0, the three-level tree makes menu 1, the
  // four-level one is refused, and the separators make a second menu. The automatic menu is then
  // the third, and freeing it gives 2 again. Title, item and subitem are the three levels allowed,
  // so 'c' is one too deep. An empty label is refused for a title but accepted among the items.
  EXPECT_EQ(out,
            "empty 1545\nblank title 1055\nnil title 1197\nnumber title 1197\nradio toggle 1601\n"
            "content 1237\nitem 1237\ncount 0\nthree levels 0\nfour levels 1538\ncount 1\nseparators 0\n"
            "automatic 3 0 2\nfree unknown 1537\n");
  // Argument checks raise past ExitOnError: the report names them.
  set_error_arg_index(2);
  // The index set above is the argument the message names, here the 5 given in place of a tree.
  EXPECT_EQ(error_of("CreateMenu(1, 5)"), pm_test::error_message(ERR_TABEXPECTED));
}

TEST_F(MenuCommands, ItemsOfADisplaysMenu)
{
  // Displays 2 and 3 share menu 1 and display 1 has none, which gives -1 for its attribute. Item
  // commands need an open display: display 3 is never opened and display 2 answers the same 1347
  // after CloseDisplay. While a display holds the menu, it can be neither freed nor made anew
  // under its number. Both displays are therefore freed before the last FreeMenu, which then
  // succeeds.
  std::string out = outputs(
      "CreateMenu(1, {{'File', {{'Open', id = 'open'}, {''}, {'Quit', id = 'quit', hotkey = 'q'}}},\n"
      "  {'Options', {{'A', id = 'a', flags = 8}, {'B', id = 'b', flags = 8}, {'C', id = 'c', flags = 8},\n"
      "    {'Tog', id = 'tog', flags = 1}, {'More', {{'Deep', id = 'deep', flags = 4}}}}}})\n"
      "CreateDisplay(2, {menu = 1, width = 200, height = 100})\n"
      "OpenDisplay(2, 1)\n"
      "DebugPrint('attached', GetAttribute(GetConstant('#DISPLAY'), 2, GetConstant('#ATTRMENU')),\n"
      "           GetAttribute(GetConstant('#DISPLAY'), 1, GetConstant('#ATTRMENU')))\n"
      "DebugPrint('plain', code(function() IsMenuItemSelected(2, 'open') end))\n"
      "DebugPrint('deselect radio', code(function() DeselectMenuItem(2, 'b') end))\n"
      "DebugPrint('select plain', code(function() SelectMenuItem(2, 'quit') end))\n"
      "DebugPrint('case', IsMenuItemDisabled(2, 'OPEN'), IsMenuItemDisabled(2, 'Deep'))\n"
      "DebugPrint('unknown', code(function() IsMenuItemDisabled(2, 'zz') end))\n"
      "DebugPrint('no menu', code(function() IsMenuItemDisabled(1, 'open') end))\n"
      "DebugPrint('display 0', code(function() EnableMenuItem(0, 'open') end))\n"
      "DebugPrint('no display', code(function() EnableMenuItem(7, 'open') end))\n"
      "CreateDisplay(3, {menu = 1})\n"
      "DebugPrint('closed', code(function() IsMenuItemDisabled(3, 'open') end))\n"
      "DebugPrint('attached', code(function() FreeMenu(1) end), code(function() CreateMenu(1, {{'X'}}) end))\n"
      "DebugPrint('radio', IsMenuItemSelected(2, 'a'), IsMenuItemSelected(2, 'b'))\n"
      "SelectMenuItem(2, 'b')\n"
      "DebugPrint('radio', IsMenuItemSelected(2, 'a'), IsMenuItemSelected(2, 'b'), IsMenuItemSelected(2, 'c'))\n"
      "SelectMenuItem(2, 'tog')\n"
      "local on = IsMenuItemSelected(2, 'tog')\n"
      "DeselectMenuItem(2, 'tog')\n"
      "DebugPrint('toggle', on, IsMenuItemSelected(2, 'tog'))\n"
      "DisableMenuItem(2, 'open')\n"
      "local off = IsMenuItemDisabled(2, 'open')\n"
      "EnableMenuItem(2, 'deep')\n"
      "DebugPrint('enable', off, IsMenuItemDisabled(2, 'deep'))\n"
      "DebugPrint('missing', code(function() CreateDisplay(4, {menu = 9}) end))\n"
      "FreeDisplay(3)\n"
      "CloseDisplay(2)\n"
      "DebugPrint('closed again', code(function() IsMenuItemSelected(2, 'tog') end))\n"
      "FreeDisplay(2)\n"
      "DebugPrint('free', code(function() FreeMenu(1) end), GetAttribute(MENU, 0, COUNT))\n");
  // 'OPEN' finds the item 'open', so ids match without regard to case, and 'Deep' is found inside
  // a submenu, greyed by its flags value 4. No radio item was selected by the script, yet 'a'
  // starts as selected; selecting 'b' clears it, giving 0 1 0. A radio item can't be deselected
  // directly, and a plain item can be neither selected nor asked for its selection.
  EXPECT_EQ(out,
            "attached 1 -1\nplain 1055\ndeselect radio 1055\nselect plain 1055\ncase 0 1\nunknown 1543\n"
            "no menu 1544\ndisplay 0 1553\nno display 1344\nclosed 1347\nattached 1542 1542\nradio 1 0\n"
            "radio 0 1 0\ntoggle 1 0\nenable 1 0\nmissing 1537\nclosed again 1347\nfree 0 0\n");
  set_error_arg_string("zz");
  EXPECT_EQ(error_of("CreateMenu(1, {{'F', {{'a', id = 'x'}}}})\nCreateDisplay(2, {menu = 1})\nOpenDisplay(2)\n"
                     "IsMenuItemDisabled(2, 'zz')"),
            pm_test::error_message(ERR_FINDMENUITEM));
  // The wording is written out once, so that the comparison above does not rest on the message
  // table alone, and the id is seen to be put into it.
  EXPECT_EQ(pm_test::error_message(ERR_FINDMENUITEM), "Cannot find menu item zz!");
}

// High byte first. The braces build the string from two characters, so zero bytes are kept:
// be16(4) is the bytes 0 and 4.
std::string be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string be32(uint32_t v) { return be16(static_cast<uint16_t>(v >> 16)) + be16(static_cast<uint16_t>(v)); }
// The length prefix has 16 bits, so the text must stay below 65536 bytes. An empty string is still
// two zero bytes.
std::string lstr(const std::string& s) { return be16(static_cast<uint16_t>(s.size())) + s; }
// One item of a declared menu; cont 0 ends the level, 1 another item
// follows, 2 a submenu follows (and then the level's own cont).
std::string item(const std::string& label, const std::string& id, uint32_t flags, uint8_t cont)
{
  // The third string stays empty for all items here. The last byte is built by count and character
  // because a cont of 0 is a zero byte, which a C string literal would lose.
  return lstr(label) + lstr(id) + lstr("") + be32(flags) + std::string(1, static_cast<char>(cont));
}

// An applet of version 5.0 declares menu 1 (File {Open, Radio}): preloading
// makes it, though a script of that applet may not.
TEST_F(MenuCommands, ADeclaredMenuIsMadeAtStartUp)
{
  // The count is printed before the script makes a display or a menu, so it can only come from the
  // declaration.
  pm_test::spit(dir_ / "t.tl",
                "ExitOnError(0)\n"
                "DebugPrint('menus', GetAttribute(GetConstant('#MENU'), 0, GetConstant('#ATTRCOUNT')))\n"
                "CreateDisplay(2, {menu = 1})\nOpenDisplay(2)\n"
                "DebugPrint('open', IsMenuItemDisabled(2, 'open'), IsMenuItemSelected(2, 'radio'))\n"
                "CreateMenu(2, {{'T'}})\nDebugPrint('old', GetLastError())\n");
  // Each step reads the file the one before it wrote: the script is compiled to t.pmc, joined with
  // declared.bin into t.pma, and that is played. A failed step therefore ends the test.
  ASSERT_EQ(run(quote(pm_test::pmtlc_path()) + " --chunk -o t.pmc t.tl").status, 0);
  // File has cont 2, so its submenu comes next: Open with cont 1, then Radio with cont 0, which
  // ends the inner level. The single zero byte after them is File's own cont and ends the level of
  // the titles. Without it the data would stop short.
  std::string menu = item("File", "", 0, 2) + item("Open", "open", 4, 1) + item("Radio", "radio", 8, 0) +
                     std::string(1, '\0');
  std::string declared = be32(1) + std::string(1, '\x0d') + be32(1) + be32(0) + be32(0) + be32(0) + be32(0) +
                         be32(0) + be32(0) + be32(1) + menu;
  pm_test::spit(dir_ / "declared.bin", declared);
  pm_test::RunResult made = run(quote(pm_test::binary_dir() + "/tools/pmapplet") +
                                " --version 5.0 --declared declared.bin t.pmc -o t.pma");
  ASSERT_EQ(made.status, 0) << made.err;
  pm_test::RunResult r = play(device() + " -QUIET t.pma");
  EXPECT_EQ(r.status, 0) << r.err;
  // Open was declared with flags 4 and is disabled; Radio, the only radio item of its level, is
  // selected from the start. The script's own CreateMenu gets 1566, although the declared menu
  // exists.
  EXPECT_EQ(debug_text(), "menus 1\nopen 1 1\nold 1566\n");
}

}  // namespace
