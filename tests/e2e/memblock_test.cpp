// Memory blocks through the real player: typed access in both byte orders,
// ranges (never wrapping), fills, copies, lists, dumps, files, pointers and
// blocks over virtual files.
#include <string>

#include "e2e/system_test_support.h"

namespace {

using system_test::message;

// Lua locals placed before each body, so that scripts can write BYTE or SHORT instead of a
// GetConstant call. A body must not reuse these names for something else.
const std::string kTypes =
    "local INTEGER, STRING, SHORT, BYTE, FLOAT, DOUBLE = GetConstant('#INTEGER'), GetConstant('#STRING'),"
    " GetConstant('#SHORT'), GetConstant('#BYTE'), GetConstant('#FLOAT'), GetConstant('#DOUBLE')\n";

// Both helpers put kTypes in front of the body. run_ok yields what the script printed, and fails
// yields the error text, which the tests compare with message() or a literal.
class Memblock : public system_test::SystemTest {
 protected:
  std::string run_ok(const std::string& body) { return ok(kTypes + body); }
  std::string fails(const std::string& body) { return error(kTypes + body); }
};

TEST_F(Memblock, TypedValuesInBothByteOrders)
{
  // Poke and Peek default to big-endian, and a final 1 swaps. 0x11223344 is stored as 11 22 33 44,
  // so byte 0 is 17 and the swapped read is 0x44332211, or 1144201745. Values too wide are cut to
  // the type: 0x1ABCD as a SHORT becomes 43981 and 300 as a BYTE becomes 44. Integers read back
  // unsigned, so -1 returns as 4294967295. The last 63 is 0x3F, the first byte of 1.5 as a float.
  EXPECT_EQ(run_ok("AllocMem(1, 16)\n"
                   "Poke(1, 0, 0x11223344)\nDebugPrint(Peek(1, 0, BYTE), Peek(1, 3, BYTE), Peek(1, 0), Peek(1, 0, INTEGER, 1))\n"
                   "Poke(1, 0, 0x11223344, INTEGER, 1)\nDebugPrint(Peek(1, 0, BYTE), Peek(1, 0, SHORT), Peek(1, 0, SHORT, 1))\n"
                   "Poke(1, 4, -1)\nPoke(1, 8, 0x1ABCD, SHORT)\nPoke(1, 10, 300, BYTE)\n"
                   "DebugPrint(Peek(1, 4), Peek(1, 8, SHORT), Peek(1, 10, BYTE))\n"
                   "Poke(1, 0, 1.5, FLOAT)\nPoke(1, 8, -0.1, DOUBLE)\nPoke(1, 4, 2.25, FLOAT, 1)\n"
                   "DebugPrint(Peek(1, 0, FLOAT), Peek(1, 8, DOUBLE) == -0.1, Peek(1, 4, FLOAT, 1), Peek(1, 0, BYTE))\n"),
            "17 68 287454020 1144201745\n68 17459 13124\n4294967295 43981 44\n1.5 1 2.25 63\n");
}

TEST_F(Memblock, StringsAndTheirRanges)
{
  // Poke writes a closing zero after the text: 'abc' at 4 takes bytes 4 to 7 and just fits. With
  // no zero in the block, as after the fill with 0x42, Peek stops at the block's end, so offset 6
  // gives BB.
  EXPECT_EQ(run_ok("AllocMem(1, 8)\nFillMem(1, 0x41, 8)\n"
                   "Poke(1, 4, 'abc', STRING)\nDebugPrint(Peek(1, 0, STRING), Peek(1, 4, STRING, 3), Peek(1, 7, BYTE))\n"
                   "Poke(1, 0, 'a\\tb', STRING)\nPoke(1, 5, 'z', STRING)\nDebugPrint(Peek(1, 0, STRING) == 'a\\tb', Peek(1, 5, STRING))\n"
                   "FillMem(1, 0x42, 8)\nDebugPrint(Peek(1, 6, STRING))\n"
                   "DebugPrint(GetMemString(1), GetMemString(1, 6), GetMemString(1, 2, 3))\n"),
            "AAAAabc abc 0\n1 z\nBB\nBBBBBBBB BB BBB\n");
  // 'abc' at 5 needs four bytes with its zero, up to 9 in a block of 8. The same bad offset 8 is a
  // range error for Peek but wrong usage for GetMemString.
  struct Case {
    const char* body;
    std::string reported;
  } cases[] = {
      {"Poke(1, 5, 'abc', STRING)", message(ERR_MEMRANGE)},
      {"Peek(1, 8, STRING)", message(ERR_MEMRANGE)},
      {"Peek(1, 6, STRING, 3)", message(ERR_MEMRANGE)},
      {"Peek(1, 0, STRING, -1)", message(ERR_WRONGUSAGE)},
      {"GetMemString(1, 8)", message(ERR_WRONGUSAGE)},
      {"GetMemString(1, 2, 7)", message(ERR_WRONGUSAGE)},
      {"GetMemString(1, -1)", message(ERR_WRONGUSAGE)},
  };
  for (const Case& c : cases) EXPECT_EQ(fails(std::string("AllocMem(1, 8)\n") + c.body), c.reported) << c.body;
}

// Offsets and lengths near the 32-bit limits never wrap past a check.
TEST_F(Memblock, RangesAreCheckedWithoutWrapping)
{
  // These are the last offsets that fit 8 bytes: 4 for an integer, 7 for a byte, 6 for a short and
  // 0 for a double.
  EXPECT_EQ(run_ok("AllocMem(1, 8)\nFillMem(1, 1, 8)\nDebugPrint(Peek(1, 4), Peek(1, 7, BYTE), Peek(1, 6, SHORT), Peek(1, 0, DOUBLE) > 0)\n"),
            "16843009 1 257 1\n");
  // In 32 bits 2147483645 + 4 would turn negative and slip under an upper bound, and 2147483647
  // twice would give -2. Other rows fix the order of checks: CopyMem reports the bad offset before
  // the absent block 3. MemToTable without items wants the whole block's count, so an offset of 1
  // already overruns. Fills need a length and offset that are multiples of the type's size.
  struct Case {
    const char* body;
    std::string reported;
  } cases[] = {
      {"Peek(1, 5)", message(ERR_MEMRANGE)},
      {"Peek(1, -1, BYTE)", message(ERR_MEMRANGE)},
      {"Peek(1, 1, DOUBLE)", message(ERR_MEMRANGE)},
      {"Peek(1, 2147483647, BYTE)", message(ERR_MEMRANGE)},
      {"Poke(1, 2147483645, 1)", message(ERR_MEMRANGE)},
      {"Peek(1, 0, 2)", message(ERR_WRONGUSAGE)},
      {"FillMem(1, 0, 2147483647, 2147483647)", message(ERR_MEMRANGE)},
      {"FillMem(1, 0, 9)", message(ERR_MEMRANGE)},
      {"FillMem(1, 0, 4, -4)", message(ERR_MEMRANGE)},
      {"FillMem(1, 1, 6, 0, INTEGER)", message(ERR_WRONGUSAGE)},
      {"FillMem(1, 1, 4, 1, SHORT)", message(ERR_WRONGUSAGE)},
      {"FillMem(1, 1, 4, 0, FLOAT)", message(ERR_WRONGUSAGE)},
      {"AllocMem(2, 8)\nCopyMem(1, 2, 2147483647, 2147483647, 2147483647)", message(ERR_MEMRANGE)},
      {"AllocMem(2, 4)\nCopyMem(1, 2, 8)", message(ERR_MEMRANGE)},
      {"CopyMem(1, 1, 4)", message(ERR_WRONGUSAGE)},
      {"CopyMem(1, 3, 4)", "Could not find memory block 3!"},
      {"CopyMem(3, 1, 4, -1)", message(ERR_MEMRANGE)},
      {"MemToTable(1, BYTE, {offset = 1})", message(ERR_MEMRANGE)},
      {"MemToTable(1, SHORT, {items = 5})", message(ERR_MEMRANGE)},
      {"MemToTable(1, STRING)", message(ERR_WRONGUSAGE)},
      {"MemToTable(1, BYTE, {offset = -1})", message(ERR_WRONGUSAGE)},
      {"TableToMem({1}, 1, INTEGER, {offset = 9})", message(ERR_MEMRANGE)},
      {"GetMemPointer(1, 8)", message(ERR_WRONGUSAGE)},
      {"DumpMem(1, 4, 6)", message(ERR_MEMRANGE)},
      {"DumpMem(1, 4, -1)", message(ERR_WRONGUSAGE)},
  };
  for (const Case& c : cases) EXPECT_EQ(fails(std::string("AllocMem(1, 8)\n") + c.body), c.reported) << c.body;
  // A length of 0 does nothing, before the block is even looked up.
  EXPECT_EQ(run_ok("FillMem(9, 0, 0)\nCopyMem(8, 9, 0)\nDebugPrint('none')\n"), "none\n");
}

TEST_F(Memblock, BlocksComeAndGo)
{
  // AllocMem with Nil picks no number but returns a handle, which the other functions accept in
  // place of an id.
  EXPECT_EQ(run_ok("AllocMem(1, 8)\nAllocMem(1, 4)\nlocal h = AllocMem(Nil, 2)\n"
                   "DebugPrint(GetObjectType(h), HaveObject(39, 1), GetMemString(h, 0, 2) ~= Nil)\nFreeMem(h)\nFreeMem(1)\n"
                   "DebugPrint(HaveObject(39, 1))\n"),
            "39 1 1\n0\n");
  // The second AllocMem replaced the first block: 4 bytes now.
  EXPECT_EQ(fails("AllocMem(1, 8)\nAllocMem(1, 4)\nPeek(1, 4, BYTE)"), message(ERR_MEMRANGE));
  // A second free is an error whose text depends on how the block was named: by number here, by
  // handle in the next check.
  EXPECT_EQ(fails("AllocMem(1, 8)\nFreeMem(1)\nFreeMem(1)"), "Could not find memory block 1!");
  EXPECT_EQ(fails("local h = AllocMem(Nil, 8)\nFreeMem(h)\nFreeMem(h)"), message(ERR_FINDARRAY));
  // Size 0 reports a memory error, whereas a negative size is refused as wrong usage.
  EXPECT_EQ(fails("AllocMem(1, 0)"), message(ERR_MEM));
  EXPECT_EQ(fails("AllocMem(1, -8)"), message(ERR_WRONGUSAGE));
}

TEST_F(Memblock, FillsCopiesAndLists)
{
  // The lists use the opposite default order to Peek: bytes 12 34 read as 13330 (0x3412) without
  // endianswitch and as 4660 (0x1234) with it. FillMem stores big-endian, hence 18 52. CopyMem(1,
  // 2, 3, 1, 4) moves three bytes from offset 1 to offset 4. Lists start at index 0.
  EXPECT_EQ(run_ok("AllocMem(1, 8)\nFillMem(1, 0xAB, 8)\nDebugPrint(Peek(1, 0), Peek(1, 4))\n"
                   "FillMem(1, 0x1234, 4, 4, SHORT)\nFillMem(1, 0x01020304, 4, 0, INTEGER)\n"
                   "DebugPrint(Concat(MemToTable(1, BYTE), ' '))\n"
                   "AllocMem(2, 8)\nFillMem(2, 0, 8)\nCopyMem(1, 2, 3, 1, 4)\nDebugPrint(Concat(MemToTable(2, BYTE), ' '))\n"
                   "FillMem(1, 0xFF, 2)\nDebugPrint(MemToTable(1, SHORT, {items = 1, signed = 1})[0], MemToTable(1, SHORT, {items = 1})[0])\n"
                   "DebugPrint(Concat(MemToTable(1, SHORT, {offset = 4, items = 2, endianswitch = 1}), ' '),"
                   " Concat(MemToTable(1, SHORT, {offset = 4, items = 2}), ' '))\n"
                   "TableToMem({-1, 2.75}, 2, FLOAT)\nDebugPrint(Concat(MemToTable(2, FLOAT), ' '))\n"
                   "TableToMem({0x0102}, 2, SHORT, {offset = 2, endianswitch = 1})\nDebugPrint(Peek(2, 2, BYTE), Peek(2, 3, BYTE))\n"
                   "TableToMem({1.25}, 2, DOUBLE)\nDebugPrint(MemToTable(2, DOUBLE)[0], ListItems(MemToTable(2, INTEGER)))\n"),
            "2880154539 2880154539\n1 2 3 4 18 52 18 52\n0 0 0 0 2 3 4 0\n-1 65535\n4660 4660 13330 13330\n-1 2.75\n1 2\n1.25 2\n");
  // The items before the one that does not fit stay written.
  EXPECT_EQ(run_ok("AllocMem(1, 8)\nFillMem(1, 0, 8)\nExitOnError(0)\nTableToMem({1, 2, 3}, 1, INTEGER, {offset = 0})\n"
                   "DebugPrint(GetLastError(), Peek(1, 0, INTEGER, 1), Peek(1, 4, INTEGER, 1))\n"),
            "1146 1 2\n");
}

TEST_F(Memblock, DumpsPrintSixteenBytesALine)
{
  // Bytes outside the printable range, here 0x0A and 0x7F, show as dots, while a space stays a
  // space. A short line is padded so its text column lines up. DumpMem(1, 3, 16) prints three
  // bytes from offset 16, labelled with their offset in the block.
  EXPECT_EQ(run_ok("AllocMem(1, 20)\nfor i = 0, 19 do Poke(1, i, 0x3E + i, BYTE) end\nPoke(1, 2, 0x20, BYTE)\nPoke(1, 3, 10, BYTE)\n"
                   "Poke(1, 19, 0x7F, BYTE)\nDumpMem(1)\nDumpMem(1, 3, 16)\n"),
            "00000000: 3e 3f 20 0a 42 43 44 45 46 47 48 49 4a 4b 4c 4d >? .BCDEFGHIJKLM\n"
            "00000010: 4e 4f 50 7f                                     NOP.\n"
            "00000010: 4e 4f 50                                        NOP\n");
  // A pointer block made with size 0 has no length for DumpMem to fall back on, so dumping it
  // without one is an error.
  EXPECT_EQ(run_ok("AllocMem(1, 4)\nAllocMemFromPointer(2, GetMemPointer(1), 0)\nExitOnError(0)\nDumpMem(2)\nDebugPrint(GetLastError())\n"),
            "1055\n");
}

TEST_F(Memblock, PointersAndBorrowedMemory)
{
  // Block 2 shares bytes 2 to 5 of block 1, so Peek gives 0x03040506, or 50595078. Block 3 starts
  // at 6 - 1 = 5, and its Poke shows up in block 1. Its size of 0 still allows access at offset 1.
  // Freeing the borrowers leaves the owner's memory in place, which the last Peek checks.
  EXPECT_EQ(run_ok("AllocMem(1, 8)\nfor i = 0, 7 do Poke(1, i, i + 1, BYTE) end\n"
                   "AllocMemFromPointer(2, GetMemPointer(1, 2), 4)\nDebugPrint(Peek(2, 0), Peek(2, 3, BYTE))\n"
                   "local p = IncreasePointer(GetMemPointer(1), 6)\nAllocMemFromPointer(3, DecreasePointer(p, 1), 0)\n"
                   "Poke(3, 0, 0x99, BYTE)\nDebugPrint(Peek(1, 5, BYTE), Peek(3, 1, BYTE))\n"
                   "FreeMem(2)\nFreeMem(3)\nDebugPrint(Peek(1, 2, BYTE))\n"),
            "50595078 6\n153 7\n3\n");
  EXPECT_EQ(fails("AllocMemFromPointer(1, 5, 4)"), "Userdata expected in argument 2!");
  EXPECT_EQ(fails("AllocMem(1, 4)\nAllocMemFromPointer(2, GetMemPointer(1), -1)"), message(ERR_WRONGUSAGE));
}

TEST_F(Memblock, BlocksOverVirtualFiles)
{
  put("data.bin", "0123");
  // The first block must stay readable after its virtual file is undefined and garbage is
  // collected. The second must follow its file as it grows: 3 + 20 * 11 = 223 bytes, so offset 221
  // holds the last comma (44) and 223 is out of range.
  EXPECT_EQ(run_ok("local s = DefineVirtualFileFromString('hello', 'h.txt')\n"
                   "AllocMemFromVirtualFile(1, s)\nDebugPrint(GetMemString(1), Peek(1, 1, BYTE))\n"
                   "UndefineVirtualStringFile(s)\nCollectGarbage()\nDebugPrint(GetMemString(1, 1, 3))\n"
                   "local w = DefineVirtualFileFromString('abc', 'w.txt', 1)\nAllocMemFromVirtualFile(2, w)\n"
                   "Poke(2, 0, 0x78, BYTE)\nOpenFile(1, w, GetConstant('#MODE_READWRITE'))\nSeek(1, 0, GetConstant('#SEEK_END'))\n"
                   "for i = 1, 20 do WriteString(1, 'more data, ') end\nCloseFile(1)\n"
                   "DebugPrint(GetMemString(2, 0, 12), Peek(2, 221, BYTE))\nExitOnError(0)\nPeek(2, 223, BYTE)\n"
                   "DebugPrint(GetLastError())\n"),
            "hello 101\nell\nxbcmore data 44\n1146\n");
  // Without the third argument 1 the virtual file is read-only, and its block refuses both Poke
  // and, in the next check, being the target of CopyMem.
  EXPECT_EQ(fails("AllocMemFromVirtualFile(1, DefineVirtualFileFromString('x', 'x.txt'))\nPoke(1, 0, 1, BYTE)"),
            message(ERR_WRONGUSAGE));
  EXPECT_EQ(fails("AllocMem(2, 4)\nAllocMemFromVirtualFile(1, DefineVirtualFileFromString('x', 'x.txt'))\nCopyMem(2, 1, 1)"),
            message(ERR_WRONGUSAGE));
  // A disk file's name is no source for a block, nor is a virtual file defined as a section of a
  // disk file.
  EXPECT_EQ(fails("AllocMemFromVirtualFile(1, 'data.bin')"), message(ERR_WRONGUSAGE));
  EXPECT_EQ(fails("AllocMemFromVirtualFile(1, DefineVirtualFile('data.bin', 0, 2, 'p'))"), message(ERR_WRONGUSAGE));
}

TEST_F(Memblock, ReadAndWriteFiles)
{
  put("in.bin", "ABCDEFGH");
  // ReadMem takes file, block, length and offset: four bytes land at 2 to 5 among the dots.
  // WriteMem then writes six bytes from offset 1, so the file gets one dot at either end.
  EXPECT_EQ(run_ok("AllocMem(1, 8)\nFillMem(1, 0x2E, 8)\nOpenFile(1, 'in.bin')\nReadMem(1, 1, 4, 2)\nReadMem(1, 1, 0)\n"
                   "DebugPrint(GetMemString(1))\nCloseFile(1)\n"
                   "OpenFile(2, 'out.bin', GetConstant('#MODE_WRITE'))\nWriteMem(2, 1, 6, 1)\nCloseFile(2)\n"),
            "..ABCD..\n");
  EXPECT_EQ(file("out.bin"), ".ABCD.");
  // Nine bytes exceed both the file and the block, and the block's range is what gets reported.
  // The write case opens w.bin, which leaves in.bin intact for the later rows.
  struct Case {
    const char* body;
    std::string reported;
  } cases[] = {
      {"OpenFile(1, 'in.bin')\nReadMem(1, 1, 8)\nReadMem(1, 1, 1)", message(ERR_READ)},
      {"OpenFile(1, 'in.bin')\nReadMem(1, 1, 9)", message(ERR_MEMRANGE)},
      {"OpenFile(1, 'in.bin')\nReadMem(1, 1, 2, -1)", message(ERR_WRONGUSAGE)},
      {"OpenFile(1, 'w.bin', GetConstant('#MODE_WRITE'))\nReadMem(1, 1, 2)", "File was opened in write-only mode!"},
      {"OpenFile(1, 'in.bin')\nWriteMem(1, 1, 2)", "File was opened in read-only mode!"},
      {"ReadMem(7, 1, 2)", "Could not find file handle 7!"},
      {"OpenFile(1, 'in.bin')\nWriteMem(1, 5, 2)", "Could not find memory block 5!"},
  };
  for (const Case& c : cases) EXPECT_EQ(fails(std::string("AllocMem(1, 8)\n") + c.body), c.reported) << c.body;
}

}  // namespace
