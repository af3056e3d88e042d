// File objects through the real player: typed writes byte for byte, reads of
// them, text with UTF-8 and byte-order marks, lines, positions, and the
// errors of access and handles; the whole-file commands against Python's
// zlib and coreutils.
#include <string>

#include "e2e/dos_test_support.h"

namespace {


using dos_test::message;

// Runs file commands in the player, then checks both what the script printed and the bytes left on
// disk. Expected values are either written out by hand or computed by md5sum and Python in the
// same folder, so a mistake shared by a write and its matching read still shows. Tables of cases
// hold script fragments, and each is run as a script of its own. The python helper turns a failing
// check script into a test failure but still returns its output.
class DosFiles : public dos_test::DosTest {
 protected:
  std::string python(const std::string& code)
  {
    pm_test::spit(dir_ / "check.py", code);
    pm_test::RunResult r = run("/usr/bin/python3 check.py");
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
};

TEST_F(DosFiles, TypedWritesGiveTheseBytesAndReadBack)
{
  // Numbers are stored high byte first unless the extra argument 1 asks for the reverse. WriteByte
  // keeps the low 8 bits, so 0x1FF becomes 255. Shorts read back unsigned (-1 gives 65535), ints
  // signed. String counts are characters by default: two of them take three bytes here, while with
  // a final 0 they are bytes and cut the second letter in half.
  struct Case {
    const char* write;
    // A std::string, because the float cases contain zero bytes and are built with an explicit
    // length; a plain C string would end at the first zero.
    std::string bytes;
    const char* read;
    const char* value;
  } cases[] = {
      {"WriteByte(1, 0x1FF)", "\xff", "ReadByte(1)", "255"},
      {"WriteShort(1, 0x1234)", "\x12\x34", "ReadShort(1)", "4660"},
      {"WriteShort(1, 0x1234, 1)", "\x34\x12", "ReadShort(1, 1)", "4660"},
      {"WriteShort(1, -1)", "\xff\xff", "ReadShort(1)", "65535"},
      {"WriteInt(1, -2)", "\xff\xff\xff\xfe", "ReadInt(1)", "-2"},
      {"WriteInt(1, 0x01020304, 1)", "\x04\x03\x02\x01", "ReadInt(1, 1)", "16909060"},
      {"WriteFloat(1, 1.5)", std::string("\x3f\xf8\0\0\0\0\0\0", 8), "ReadFloat(1)", "1.5"},
      {"WriteFloat(1, 1.5, 4)", std::string("\x3f\xc0\0\0", 4), "ReadFloat(1, 4)", "1.5"},
      {"WriteFloat(1, -2, 4, 1)", std::string("\0\0\0\xc0", 4), "ReadFloat(1, 4, 1)", "-2"},
      {"WriteChr(1, 228)", "\xc3\xa4", "ReadChr(1)", "228"},
      {"WriteChr(1, 228, 0)", "\xe4", "ReadChr(1, 0)", "228"},
      {"WriteChr(1, 0x1F600)", "\xf0\x9f\x98\x80", "ReadChr(1)", "128512"},
      {"WriteString(1, 'h\xc3\xa4llo', 2)", "h\xc3\xa4", "ReadString(1, 2)", "h\xc3\xa4"},
      {"WriteString(1, 'h\xc3\xa4llo', 2, 0)", "h\xc3", "ReadString(1, 0, 0)", "h\xc3"},
      {"WriteBytes(1, 'abcdef', 3)", "abc", "ReadBytes(1)", "abc"},
      {"WriteLine(1, 'one')", "one\r\n", "ReadLine(1)", "one"},
      {"UseCarriageReturn(0)\nWriteLine(1, 'one')", "one\n", "ReadLine(1)", "one"},
  };
  // Both I/O modes must give the same bytes and the same values.
  for (int unbuffered : {0, 1}) {
    for (const Case& c : cases) {
      std::string mode = "SetIOMode(" + std::to_string(unbuffered) + ")\n";
      // The file is closed before it is opened again for reading, as mode 1006 only allows
      // writing. The Eof of 1 after the read proves that the read took exactly what the write
      // produced.
      std::string out = ok(mode + "OpenFile(1, 'v.bin', 1006)\n" + c.write + "\nCloseFile(1)\n" +
                           "OpenFile(1, 'v.bin')\nDebugPrint(" + c.read + ", Eof(1))\n");
      EXPECT_EQ(file("v.bin"), c.bytes) << c.write;
      EXPECT_EQ(out, std::string(c.value) + " 1\n") << c.read;
    }
  }
}

TEST_F(DosFiles, TextReadsWithByteOrderMarksAndLines)
{
  // The literal is split because the compiler would otherwise take the letters b and c as further
  // hex digits of the escape.
  put("bom.txt", "\xef\xbb\xbf\xc3\xa4" "bc");
  EXPECT_EQ(ok("OpenFile(1, 'bom.txt')\nDebugPrint(ReadChr(1), ReadChr(1))\n"), "228 98\n");
  EXPECT_EQ(ok("OpenFile(1, 'bom.txt')\nDebugPrint(ReadString(1))\n"), "\xc3\xa4" "bc\n");
  EXPECT_EQ(ok("OpenFile(1, 'bom.txt')\nDebugPrint(ReadString(1, 2))\n"), "\xc3\xa4" "b\n");
  // ReadBytes keeps the mark: it reads bytes, not text.
  EXPECT_EQ(ok("OpenFile(1, 'bom.txt')\nDebugPrint(ReadBytes(1, 3) == '\\xef\\xbb\\xbf')\n"), "1\n");
  // 0xC3 opens a two-byte sequence, and the bracket after it is no valid second byte.
  put("bad.txt", "\xc3(");
  EXPECT_EQ(error_of("OpenFile(1, 'bad.txt')\nReadChr(1)"), message(ERR_INVALIDUTF8));

  put("lines.txt", "a\r\nbb\n\nlast");
  EXPECT_EQ(ok("OpenFile(1, 'lines.txt')\nfor i = 1, 6 do DebugPrint(i, ReadLine(1), Eof(1)) end\n"),
            "1 a 0\n2 bb 0\n3  0\n4 last 1\n5  1\n6  1\n");
  EXPECT_EQ(ok("for l in FileLines('lines.txt') do DebugPrint('[' .. l .. ']') end\n"), "[a]\n[bb]\n[]\n[last]\n");
  // Lines longer than 1024 bytes come from FileLines in pieces.
  put("long.txt", std::string(1500, 'x') + "\n");
  // 1500 letters come as 1024 and then 476, so only the first piece equals x.
  EXPECT_EQ(ok("local x = '" + std::string(1024, 'x') + "'\nlocal n = 0\n"
               "for l in FileLines('long.txt') do n = n + 1\nDebugPrint(n, l == x) end\n"),
            "1 1\n2 0\n");
  // The file has 11 bytes. After a seek far past them both reads give empty strings, and the one
  // blank is what DebugPrint puts between its values.
  EXPECT_EQ(ok("OpenFile(1, 'lines.txt')\nSeek(1, 100)\nDebugPrint(ReadString(1), ReadBytes(1))\n"), " \n");
}

TEST_F(DosFiles, PositionsAndReplacedIds)
{
  put("ten.bin", "0123456789");
  // Seek to -1 means the end, here 10. Mode 2 counts from the end, so -3 leaves 789. Mode 0 counts
  // from the current position: 2 plus 3 reaches the digit 5, whose code is 53.
  EXPECT_EQ(ok("OpenFile(1, 'ten.bin')\nSeek(1, -1)\nDebugPrint(FilePos(1), FileLength(1), Eof(1))\n"
               "Seek(1, -3, 2)\nDebugPrint(ReadString(1))\nSeek(1, 2)\nSeek(1, 3, 0)\nDebugPrint(ReadChr(1))\n"),
            "10 10 1\n789\n53\n");
  // An id in use closes the older file first: its data is on disk.
  ok("OpenFile(1, 'a.txt', 1006)\nWriteString(1, 'first')\nOpenFile(1, 'ten.bin')\nDebugPrint(ReadString(1, 3))\n");
  EXPECT_EQ(file("a.txt"), "first");
  // Passing nil returns a handle instead of using a number. Mode 1004 allows reading and writing
  // and keeps the content, so only the first two bytes change.
  EXPECT_EQ(ok("local f = OpenFile(nil, 'ten.bin', 1004)\nWriteString(f, 'ab')\nSeek(f, 0)\nDebugPrint(ReadString(f))\n"),
            "ab23456789\n");
}

TEST_F(DosFiles, ErrorsOfAccessHandlesAndArguments)
{
  put("r.txt", "abc");
  // Some cases depend on sizes: r.txt has 3 bytes, one short of what ReadInt needs, and asking
  // WriteString for 4 characters of a 3-character text is an error, not a shorter write.
  struct Case {
    const char* source;
    std::string text;
  } cases[] = {
      {"OpenFile(1, 'r.txt')\nWriteString(1, 'x')", message(ERR_READONLY)},
      {"OpenFile(1, 'w.txt', 1006)\nReadLine(1)", message(ERR_WRITEONLY)},
      {"OpenFile(1, 'w.txt', 1006)\nReadString(1)", message(ERR_WRITEONLY)},
      {"OpenFile(1, 'w.txt', 1006)\nReadString(1, 2, 1)", message(ERR_READ)},
      {"OpenFile(1, 'r.txt')\nReadFloat(1, 2)", message(ERR_WRONGUSAGE)},
      {"OpenFile(1, 'w.txt', 1006)\nWriteFloat(1, 1, 3)", message(ERR_WRONGUSAGE)},
      {"OpenFile(1, 'w.txt', 1006)\nWriteString(1, 'abc', 4)", message(ERR_STRTOOSHORT)},
      {"OpenFile(1, 'w.txt', 1006)\nWriteChr(1, 0x110000)", message(ERR_WRONGUSAGE)},
      {"OpenFile(1, 'r.txt')\nReadInt(1)", message(ERR_READ)},
      {"OpenFile(1, 'r.txt', 77)", message(ERR_WRONGUSAGE)},
      {"OpenFile(1, '')", message(ERR_WRONGUSAGE)},
      {"OpenFile(1, 'missing.txt')", "Cannot read file missing.txt !"},
      {"OpenFile(1, 'no/such/dir/x.txt', 1006)", "Cannot write to file no/such/dir/x.txt !"},
      {"ReadLine(7)", "Could not find file handle 7!"},
      {"local f = OpenFile(nil, 'r.txt')\nCloseFile(f)\nReadLine(f)", message(ERR_FINDARRAY)},
      {"SetIOMode(2)", message(ERR_WRONGUSAGE)},
      {"CRC32('')", message(ERR_WRONGUSAGE)},
      {"MD5('missing.txt')", "Cannot read file missing.txt !"},
      {"FileToString('missing.txt')", "Cannot read file missing.txt !"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.source), c.text) << c.source;
  // A failed write leaves nothing behind.
  error_of("OpenFile(1, 'w.txt', 1006)\nWriteString(1, 'abc', 4)\n");
  EXPECT_EQ(file("w.txt"), "");
}

TEST_F(DosFiles, WholeFileCommandsAgreeWithIndependentTools)
{
  std::string data;
  // The largest product, 199999 times 7919, still fits a 32-bit int. The data starts with a zero
  // byte and goes on with 221 (989 cut to 8 bits), so it is neither a C string nor plain text.
  for (int i = 0; i < 200000; i++) data += static_cast<char>((i * 7919) >> 3);
  put("data.bin", data);
  std::string md5 = run("md5sum data.bin").out.substr(0, 32);
  std::string crc = python("import zlib\nprint(zlib.crc32(open('data.bin','rb').read()))\n");
  // The Python output already ends in a newline, so none is added after crc.
  EXPECT_EQ(ok("DebugPrint(MD5('data.bin'))\nDebugPrint(CRC32('data.bin'))\n"), md5 + "\n" + crc);
  put("empty.bin", "");
  EXPECT_EQ(ok("DebugPrint(MD5('empty.bin'), CRC32('empty.bin'))\n"), "d41d8cd98f00b204e9800998ecf8427e 0\n");

  std::string out = ok("DebugPrint(CompressFile('data.bin', 'packed.pmpk'))\n"
                       "DebugPrint(DecompressFile('packed.pmpk', 'back.bin'))\n");
  EXPECT_EQ(file("back.bin"), data);
  // Both commands return the size of the file they wrote.
  EXPECT_EQ(out, python("import os\nprint(os.path.getsize('packed.pmpk'))\nprint(os.path.getsize('data.bin'))\n"));
  // The packed file is an 8-byte header followed by an ordinary zlib stream, so Python can unpack
  // it once the header is cut off.
  EXPECT_EQ(python("import zlib\nb=open('packed.pmpk','rb').read()\nprint(b[:8], zlib.decompress(b[8:]) == open('data.bin','rb').read())\n"),
            "b'PMPK\\x00\\x00\\x00\\x00' True\n");

  // The string must carry zero bytes unharmed, and its second result is the length. Writing an
  // empty string still creates a file, of size 0.
  EXPECT_EQ(ok("local s, n = FileToString('data.bin')\nStringToFile(s, 'copy.bin')\nDebugPrint(n)\n"
               "StringToFile('', 'none.bin')\nDebugPrint(FileSize('none.bin'), GetAsset('x/y.png'))\n"),
            "200000\n0 x/y.png\n");
  EXPECT_EQ(file("copy.bin"), data);
}

}  // namespace
