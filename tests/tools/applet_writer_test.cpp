// The applet writer against hand-computed bytes; packed applets inflated by
// an independent zlib (python3's module).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "applet/applet_writer.h"

namespace {

AppletBytes bytes(std::initializer_list<int> v) {
  AppletBytes out;
  for (int b : v) out.push_back(uint8_t(b));
  return out;
}

const AppletBytes kChunk = bytes({0x1B, 'P', 'M', 'B', 0xAA});

TEST(AppletWriter, SectionsByteByByte) {
  AppletWriter w;
  w.version(7, 1);
  w.title("T");
  w.labels({{3, "go"}});
  std::vector<uint32_t> where = w.linked_files({
      {AppletLinkedFile::Inline, "a", bytes({1, 2}), 0, 0},
      {AppletLinkedFile::External, "b", {}, 5, 9},
      {AppletLinkedFile::Dropped, "c", {}, 0, 0},
  });
  w.user_constants({{"n", false, "", 1.0}, {"s", true, "x", 0}});
  w.encoding(1);
  AppletBytes got = w.finish(kChunk, bytes({0, 'I'}));
  AppletBytes want = bytes({
      'P', 'M', 'A', 0,
      10, 7, 1,
      11, 'T', 0,
      9, 0, 0, 0, 1, 0, 0, 0, 3, 'g', 'o', 0,
      26, 0, 0, 0, 3, 0, 0, 0, 0,
      'a', 0, 0, 0, 0, 2, 1, 2,
      'b', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5, 0, 0, 0, 9,
      'c', 0, 0xFF, 0xFF, 0xFF, 0xFE,
      31, 'n', 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 's', 0, 1, 'x', 0, 0,
      35, 1,
      1, 0, 0, 0, 5, 0x1B, 'P', 'M', 'B', 0xAA,
      0, 'I',
  });
  EXPECT_EQ(got, want);
  ASSERT_EQ(where.size(), 3u);
  EXPECT_EQ(where[0], 37u);  // offset of the inline bytes from the applet's start
  EXPECT_EQ(got[where[0]], 1);
  EXPECT_EQ(where[1], 9u);
  EXPECT_EQ(where[2], 0u);
}

TEST(AppletWriter, SourceMapsFlagsSkippedAndStrings) {
  AppletWriter w;
  uint32_t data_at = w.skipped(bytes({7, 8}));
  w.source_map({{1, 9, 2, "f.pms", "ignored"}});
  w.source_map_with_chunks({{10, 11, 1, "g", "c"}});
  w.applet_flags(0x18, false);
  w.applet_flags(1, true, 2, 3, 4);
  w.version_string("\xFF" "1.0");
  w.copyright("C");
  w.author("A");
  w.description("D");
  w.identifier("I");
  w.section(3, bytes({0x02, 0x80, 0x01, 0xE0}));
  AppletBytes got = w.finish(kChunk);
  AppletBytes want = bytes({
      'P', 'M', 'A', 0,
      0, 0, 0, 0, 2, 7, 8,
      8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 2, 'f', '.', 'p', 'm', 's', 0,
      27, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 11, 0, 0, 0, 1, 'g', 0, 'c', 0,
      32, 0, 0, 0, 0x18,
      32, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 4,
      12, 0xFF, '1', '.', '0', 0,
      13, 'C', 0, 14, 'A', 0, 15, 'D', 0, 34, 'I', 0,
      3, 0x02, 0x80, 0x01, 0xE0,
      1, 0, 0, 0, 5, 0x1B, 'P', 'M', 'B', 0xAA,
  });
  EXPECT_EQ(got, want);
  EXPECT_EQ(data_at, 9u);
  EXPECT_EQ(w.offset(), 4u) << "finish starts a fresh applet";
}

TEST(AppletWriter, IconBlock) {
  AppletBytes got = encode_icon_block({{16, 16, 2, bytes({9, 8})}, {32, 24, 1, {}}});
  EXPECT_EQ(got, bytes({'I', 0, 0, 0, 16, 0, 16, 2, 0, 0, 0, 2, 9, 8,
                        0, 32, 0, 24, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(AppletWriter, DeclaredObjectRecords) {
  AppletWriter w;
  AppletDeclaredObject brush;
  brush.kind = 1;
  brush.id = 2;
  brush.name_offset = 0x100;
  brush.name_length = 6;
  brush.line = 5;
  brush.loader = "png";
  brush.kind_record = bytes({0, 16, 0, 16, 0, 0, 0, 0, 0xFF, 0xFF});
  AppletDeclaredObject old = brush;
  old.with_loader_names = false;
  old.kind_record.clear();
  w.declared_objects({brush, old});
  AppletBytes got = w.finish({});
  AppletBytes want = bytes({
      'P', 'M', 'A', 0, 2, 0, 0, 0, 2,
      1, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0,
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 5,
      0, 3, 'p', 'n', 'g', 0, 0,
      0, 16, 0, 16, 0, 0, 0, 0, 0xFF, 0xFF,
      1, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0,
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 5,
      1, 0, 0, 0, 0,
  });
  EXPECT_EQ(got, want);
}

TEST(AppletWriter, DisplayDeclarationGrowsWithTheVersion) {
  AppletDisplayDeclaration d;
  d.title = "Win";
  d.drag_regions = {{1, 2, 3, 4, 5}};
  AppletBytes v40 = encode_display_declaration(d, 4, 0);
  AppletBytes want = bytes({
      0, 0, 0, 0, 0xFF, 0xFE, 0x79, 0x60, 0xFF, 0xFE, 0x79, 0x60,  // bgpic, x, y = -100000
      0, 0, 2, 0x80, 0, 0, 1, 0xE0, 0, 0, 0, 0,                      // 640 x 480, colour
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // flags, ignored, scale
      0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5,
      0, 0, 0, 0,                                                    // no size regions
      0, 3, 'W', 'i', 'n',
  });
  EXPECT_EQ(v40, want);
  // Each version step adds its group of fields (gradient with one stop: 26 bytes).
  d.gradient.stops = {{0xFF0000, 0}};
  d.reserved_text = "xy";
  struct Step {
    int major, minor;
    size_t size;
  } steps[] = {{4, 6, want.size()},      {4, 7, want.size() + 19}, {5, 0, want.size() + 19 + 26},
               {5, 2, want.size() + 49}, {5, 3, want.size() + 50}, {6, 0, want.size() + 50 + 14 + 1 + 6},
               {7, 1, want.size() + 71}};
  for (const Step& s : steps)
    EXPECT_EQ(encode_display_declaration(d, s.major, s.minor).size(), s.size) << s.major << "." << s.minor;
  // A type-4 backfill carries its extra flag bytes from 3.2 and 6.0 on.
  AppletBackfill b;
  b.type = 4;
  for (auto [major, minor, size] : {std::tuple{3, 1, 21}, {3, 2, 22}, {6, 0, 23}}) {
    AppletBytes out;
    encode_backfill(out, b, major, minor);
    EXPECT_EQ(out.size(), size_t(size));
  }
}

std::string temp_path(const char* name) {
  return std::string(PM_BINARY_DIR) + "/tools_test_" + name;
}

void write_file(const std::string& path, const AppletBytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

AppletBytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return AppletBytes(std::istreambuf_iterator<char>(f), {});
}

TEST(AppletPack, IndependentInflateGivesThePlainApplet) {
  if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 zlib";
  AppletWriter w;
  w.version(7, 1);
  w.title("packed");
  AppletBytes filler(5000);
  for (size_t i = 0; i < filler.size(); ++i) filler[i] = uint8_t(i * 7);
  w.skipped(filler);
  AppletBytes plain = w.finish(kChunk);
  AppletBytes packed = pak_pack_bytes(plain, std::string_view("PMZ\0", 4), bytes({'I', 0, 0}));
  ASSERT_GE(packed.size(), 8u);
  EXPECT_EQ(AppletBytes(packed.begin(), packed.begin() + 8), bytes({'P', 'M', 'Z', 0, 0, 0, 0, 0}));
  EXPECT_EQ(AppletBytes(packed.end() - 3, packed.end()), bytes({'I', 0, 0}));
  std::string in = temp_path("packed.pma"), out = temp_path("inflated.pma");
  write_file(in, packed);
  // decompressobj stops at the stream's end and leaves the icon bytes unused.
  std::string cmd = "python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read(); o=zlib.decompressobj(); "
                    "p=o.decompress(d[8:]); assert o.eof and o.unused_data==b'I\\\\0\\\\0'; "
                    "open(sys.argv[2],'wb').write(p)\" " + in + " " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(read_file(out), plain);

  AppletBytes back;
  size_t consumed = 0;
  std::string err;
  ASSERT_TRUE(pak_unpack_bytes(packed.data(), packed.size(), back, &consumed, err)) << err;
  EXPECT_EQ(back, plain);
  EXPECT_EQ(consumed, packed.size() - 3);
}

TEST(AppletPack, EmptyInputAndOtherMagics) {
  AppletBytes packed = pak_pack_bytes({}, "PMPK");
  // Header, then zlib's stream of nothing at the default level: 78 9C 03 00 00 00 00 01.
  EXPECT_EQ(packed, bytes({'P', 'M', 'P', 'K', 0, 0, 0, 0, 0x78, 0x9C, 0x03, 0, 0, 0, 0, 1}));
  AppletBytes out;
  std::string err;
  AppletBytes cut(packed.begin(), packed.end() - 2);
  EXPECT_FALSE(pak_unpack_bytes(cut.data(), cut.size(), out, nullptr, err));
}

TEST(AppletFindCode, PlainPackedAndUnparsedSections) {
  AppletWriter w;
  w.version(6, 0);
  w.applet_flags(0, true);
  w.labels({{1, "x"}});
  w.source_map({{1, 2, 1, "a", ""}});
  w.user_constants({{"k", false, "", 2}});
  w.linked_files({{AppletLinkedFile::Inline, "f", bytes({1, 0x1B}), 0, 0}});
  AppletDeclaredObject o;
  o.kind_record = bytes({1, 0, 0, 0, 9});  // holds a byte 1 that is not a code section
  w.declared_objects({o});
  AppletBytes plain = w.finish(kChunk, bytes({'I'}));
  AppletBytes chunk;
  std::string err;
  ASSERT_TRUE(applet_find_code(plain.data(), plain.size(), chunk, err)) << err;
  EXPECT_EQ(chunk, kChunk);
  AppletBytes packed = pak_pack_bytes(plain);
  chunk.clear();
  ASSERT_TRUE(applet_find_code(packed.data(), packed.size(), chunk, err)) << err;
  EXPECT_EQ(chunk, kChunk);

  AppletWriter bad;
  bad.section(36, {});
  AppletBytes b = bad.finish(kChunk);
  EXPECT_FALSE(applet_find_code(b.data(), b.size(), chunk, err));
  EXPECT_NE(err.find("36"), std::string::npos);
  AppletBytes cut(plain.begin(), plain.begin() + 30);
  EXPECT_FALSE(applet_find_code(cut.data(), cut.size(), chunk, err));
}

}  // namespace
