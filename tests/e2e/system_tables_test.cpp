// Lists, tables, their traversal and Sort through the real player.
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/system_test_support.h"

namespace {

using system_test::message;

// Builds tables in scripts, applies the list, copy, traversal and sort commands to them and
// compares the printed result with literal text or, for the large sort, with what the standard
// library makes of the same data. The player's tables count from 0, which the expected positions
// rely on. Scripts run in a fresh process each, so no table outlives its script, and the debug
// text of a failed run can be examined until the next run starts.
class SystemTables : public system_test::SystemTest {};

TEST_F(SystemTables, ListsGrowAndShrinkAtAnyPosition)
{
  // A position past the end appends, as does leaving it out. The four removals are evaluated from
  // left to right, each on the list the one before left: mid at 2, then last, then first at 0, and
  // for -5 the item now at the end. Removing from an empty list gives Nil.
  EXPECT_EQ(ok("local function show(t) DebugPrint(Concat(t, ','), ListItems(t)) end\n"
               "local t = {'a', 'b', 'c'}\n"
               "InsertItem(t, 'end', 99)\nshow(t)\n"
               "InsertItem(t, 'first', 0)\nshow(t)\n"
               "InsertItem(t, 'mid', 2)\nInsertItem(t, 'last')\nshow(t)\n"
               "DebugPrint(RemoveItem(t, 2), RemoveItem(t), RemoveItem(t, 0), RemoveItem(t, -5))\nshow(t)\n"
               "local e = {}\nlocal r = RemoveItem(e)\nDebugPrint(r)\nInsertItem(e, 1)\nshow(e)\n"),
            "a,b,c,end 4\nfirst,a,b,c,end 5\nfirst,a,mid,b,c,end,last 7\nmid last first end\na,b,c 3\nNil\n1 1\n");
  // The items end at the first nil; other keys are no items.
  EXPECT_EQ(ok("local t = {1, 2, 3, name = 'x'}\nt[5] = 6\n"
               "DebugPrint(ListItems(t), TableItems(t), IsTableEmpty(t), IsTableEmpty({}), TableItems({}))\n"
               "DebugPrint(HaveItem(t, 'NAME'), HaveItem(t, 'Name'), HaveItem(t, 5), HaveItem(t, 4), HaveItem(t, 'other'))\n"),
            "3 5 0 1 0\n1 1 1 0 0\n");
  EXPECT_EQ(error("ListItems(5)"), "Table expected in argument 1!");
}

TEST_F(SystemTables, CopiesAreDeepUnlessShallow)
{
  // The originals are changed after both copies are made, so the deep copy still shows 1 and y
  // while the shallow one shares the inner tables and shows 2 and changed. The chain of 500 nested
  // tables must be copied to its bottom.
  EXPECT_EQ(ok("local inner = {v = 1}\nlocal t = {inner, k = {deeper = {x = 'y'}}}\n"
               "local deep, flat = CopyTable(t), CopyTable(t, 1)\n"
               "inner.v = 2\nt.k.deeper.x = 'changed'\n"
               "DebugPrint(deep[0].v, deep.k.deeper.x, flat[0].v, flat.k.deeper.x, deep ~= t, deep[0] ~= inner)\n"
               "local chain = {}\nlocal at = chain\n"
               "for i = 1, 500 do at.next = {} at = at.next end\nat.last = 'bottom'\n"
               "local c = CopyTable(chain)\nlocal n = 0\nwhile RawGet(c, 'next') do c = c.next n = n + 1 end\n"
               "DebugPrint(n, c.last)\n"),
            "1 y 2 changed 1 1\n500 bottom\n");
  // A deep copy of a table that contains itself would never end, so it is stopped with a stack
  // error; nesting as deep as the chain above must not trigger it.
  EXPECT_EQ(error("local t = {}\nt.self = t\nCopyTable(t)"), message(ERR_STACK));
  // A shallow copy of the same table is fine.
  EXPECT_EQ(ok("local t = {}\nt.self = t\nlocal c = CopyTable(t, 1)\nDebugPrint(c.self == t)\n"), "1\n");
}

TEST_F(SystemTables, TraversalCommands)
{
  // The bounds of Concat are inclusive: from 1 to 1 gives the single item 20, and a start after
  // the end gives an empty text. That one and the empty table leave the two spaces at the end of
  // the last line. The values from Pairs are summed, so their order does not matter.
  EXPECT_EQ(ok("local t = {10, 20, 30}\n"
               "DebugPrint(Unpack(t))\n"
               "local sum = 0\nfor k, v in Pairs({a = 1, b = 2, c = 4}) do sum = sum + v end\nDebugPrint(sum)\n"
               "for i, v in IPairs(t) do DebugPrintNR(i, v, '') end\nDebugPrint('')\n"
               "local k, v = NextItem({only = 'one'})\nDebugPrint(k, v, NextItem({only = 1}, 'only'))\n"
               "DebugPrint(Concat(t, '-'), Concat(t, '-', 1), Concat(t, '+', 1, 1), Concat(t, '', 2, 1), Concat({}))\n"),
            "10 20 30\n7\n0 10 1 20 2 30 \nonly one Nil\n10-20-30 20-30 20  \n");
  EXPECT_EQ(error("Concat({'a', {}, 'c'})"), message(ERR_STRINGEXPECTED));
}

TEST_F(SystemTables, ForEachStopsAtAValueOrAnError)
{
  // The extra argument '.' reaches the function as its third parameter. A function that returns
  // nothing lets the loop run through to Nil; the second one ends it at index 1 and its text
  // becomes the result.
  EXPECT_EQ(ok("local seen = ''\n"
               "local r = ForEachI({'a', 'b', 'c'}, function(i, v, u) seen = seen .. i .. v .. u end, '.')\n"
               "DebugPrint(r, seen)\n"
               "DebugPrint(ForEachI({5, 6, 7}, function(i, v) if v == 6 then return 'stopped at ' .. i end end))\n"
               "local n = 0\nForEach({x = 1, y = 2, z = 3}, function(k, v) n = n + v end)\nDebugPrint(n)\n"),
            "Nil 0a.1b.2c.\nstopped at 1\n6\n");
  // An error inside the function ends ForEach with that error. The command
  // that failed inside is not handed to the RaiseOnError handler: ForEach's
  // own failure is.
  EXPECT_EQ(error("ForEach({1}, function() FreeMem(3) DebugPrint('not reached') end)\n"),
            "Could not find memory block 3!");
  // Looks at the debug text of the error run just above, so no other run may come between them.
  EXPECT_EQ(debug_text().find("not reached"), std::string::npos);
  // The handler takes the error, so the script goes on to print end and ok finds no reported
  // error.
  EXPECT_EQ(ok("RaiseOnError(function(code, text, command) DebugPrint('handler', code, command) end)\n"
               "ForEach({1}, function() FreeMem(3) DebugPrint('not reached') end)\nDebugPrint('end')\n"),
            "handler 1180 ForEach\nend\n");
  EXPECT_EQ(error("ForEach({1}, 'not a function')"), "Function expected in argument 2!");
}

// 1000 numbers and 300 words, sorted by the player and by the standard
// library; also a comparison function that sorts downwards.
TEST_F(SystemTables, SortMatchesAReferenceSort)
{
  // A fixed seed makes the data the same on every run, so a failure can be repeated.
  std::mt19937 random(20180210);
  std::vector<double> numbers;
  // Gives whole numbers from -100000 to 100000. The cast to int comes before the subtraction
  // because the generator's type is unsigned and would wrap below zero. With at most six digits, a
  // stream at its default precision prints them without an exponent, so both sides have the same
  // text.
  for (int i = 0; i < 1000; i++) numbers.push_back(static_cast<double>(static_cast<int>(random() % 200001) - 100000));
  std::vector<std::string> words;
  for (int i = 0; i < 300; i++) {
    std::string w;
    // Words have one to six letters and are never empty, since Sort without a function would stop
    // at an empty one.
    for (int k = 0, n = 1 + static_cast<int>(random() % 6); k < n; k++) w += static_cast<char>('a' + random() % 26);
    words.push_back(w);
  }
  std::ostringstream src;
  src << "local n = {";
  for (double d : numbers) src << d << ",";
  src << "}\nlocal w = {";
  for (const std::string& w : words) src << "'" << w << "',";
  // The copy is taken before the sorting because Sort changes the table it is given.
  src << "}\nlocal down = CopyTable(n)\n"
         "Sort(n)\nSort(w)\nSort(down, function(a, b) return a > b end)\n"
         "DebugPrint(Concat(n, ' '))\nDebugPrint(Concat(w, ' '))\nDebugPrint(Concat(down, ' '))\n";
  std::sort(numbers.begin(), numbers.end());
  std::sort(words.begin(), words.end());
  std::ostringstream want;
  for (size_t i = 0; i < numbers.size(); i++) want << (i ? " " : "") << numbers[i];
  want << "\n";
  for (size_t i = 0; i < words.size(); i++) want << (i ? " " : "") << words[i];
  want << "\n";
  // The test comes before the decrement takes effect, so the unsigned index runs from 999 to 0 and
  // stops without wrapping. The last number gets no space after it.
  for (size_t i = numbers.size(); i-- > 0;) want << numbers[i] << (i ? " " : "");
  want << "\n";
  EXPECT_EQ(ok(src.str()), want.str());
}

TEST_F(SystemTables, SortEdges)
{
  // Without a function the items end at an empty string too.
  EXPECT_EQ(ok("local t = {'b', '', 'a'}\nSort(t)\nDebugPrint(Concat(t, ','))\n"
               "Sort(t, function(x, y) return x < y end)\nDebugPrint(Concat(t, ','))\n"
               "local one, none = {4}, {}\nSort(one)\nSort(none)\nDebugPrint(one[0], ListItems(none))\n"),
            "b,,a\n,a,b\n4 0\n");
  // A function that answers 1 for every pair claims both a before b and b before a; with 21 items
  // Sort notices the contradiction and reports it.
  EXPECT_EQ(error("local t = {}\nfor i = 0, 20 do t[i] = i end\nSort(t, function() return 1 end)"),
            message(ERR_SORTFUNC));
  // Errors of the comparison travel on through Sort.
  EXPECT_EQ(error("Sort({3, 1, 2}, function(a, b) return a.x < b end)"), "Table a{} was not initialized!");
  // Without a function the items are compared directly, so mixed types cannot be ordered.
  EXPECT_EQ(error("Sort({1, 'a'})"), "Cannot compare a number with a string!");
  EXPECT_EQ(error("Sort({1}, 5)"), "Function expected in argument 2!");
}

}  // namespace
