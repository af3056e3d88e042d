/*
 * Builds small applets byte by byte in memory, reads them and compares the resulting record,
 * registry data and global state with what was written. The fixture's read() passes the bytes to
 * read_applet_sections and, if that succeeds, to read_icon_block on the same reader. Some results
 * land in the applet record, others in the registry data or in process-wide state such as the text
 * mode and applet_source(), which is why SetUp resets that state. Several tests loop over cases
 * and call SetUp and TearDown themselves, so both must stand being run more than once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "applet_bytes.h"
#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/applet/declared_objects.h"
#include "core/error/error.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "platform/temp.h"

namespace {

struct Read {
  ErrorCode code;
  AppletRecord* applet;
  RunOptions* options;
  AppletRegistryData data;
};

class AppletReader : public ::testing::Test {
protected:
  // Tests that loop over cases start afresh for each: both are idempotent.
  void SetUp() override
  {
    // Frees what an earlier SetUp allocated; without it, calling SetUp inside a loop would leak
    // the records made by the test framework's own call.
    TearDown();
    startup_state_reset();
    set_text_mode(TEXTMODE_UTF8);
    options_ = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
    applet_ = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
    applet_->version_major = 7;
    applet_->version_minor = 1;
  }
  void TearDown() override
  {
    // The contents go first, because they are reached through the record. The pointers are then
    // set to null so that a second TearDown finds nothing left to free.
    if (applet_) applet_record_free_contents(applet_);
    mem_free(applet_);
    mem_free(options_);
    applet_ = nullptr;
    options_ = nullptr;
    // The text mode is global; a test that read a Latin-1 applet would otherwise change how later
    // tests treat text.
    set_text_mode(TEXTMODE_UTF8);
  }
  // Reads the sections of a whole applet held in memory.
  ErrorCode read(const Bytes& file, uint64_t linked_offset = 0)
  {
    // The copy must be made before the source is set up: MemorySource points into file_'s own
    // bytes, which stay in place until the next read().
    file_ = file;
    mem_ = MemorySource{file_.v.data(), file_.v.size()};
    // Starts after the 4 magic bytes, which are thus not checked here. For an applet attached at
    // offset 16, reading begins at 20.
    ByteReader in(mem_.source(), linked_offset + 4);
    data_ = AppletRegistryData();
    ErrorCode code = read_applet_sections(in, options_, applet_, "/x/app.pma", linked_offset, &data_);
    // The icon block follows directly after the sections, so it can be read only where a
    // successful section pass has left the reader.
    if (code == ERR_NONE) code = read_icon_block(in, "/x/app.pma", linked_offset);
    return code;
  }
  Bytes file_;
  MemorySource mem_{nullptr, 0};
  RunOptions* options_ = nullptr;
  AppletRecord* applet_ = nullptr;
  AppletRegistryData data_;
};

TEST_F(AppletReader, ReadsTitlesVersionAndCode)
{
  Bytes f = applet_magic();
  f.u8(10).u8(7).u8(0);
  // The version text is stored with the byte 0xFF in front, which the reader turns into "$",
  // giving "$VER: 1.0".
  f.u8(11).zstr("My Title").u8(12).raw("\xFF").zstr("VER: 1.0").u8(13).zstr("(c) me");
  f.u8(14).zstr("someone").u8(15).zstr("what it does").u8(34).zstr("com.example");
  // Tag 0 carries a length and is passed over; the code section behind it is found only if exactly
  // 3 bytes are skipped.
  f.u8(0).u32(3).raw("zzz");  // skipped section
  f.bytes(code_section("CODE!"));
  ASSERT_EQ(read(f), ERR_NONE);
  EXPECT_STREQ(applet_->title, "My Title");
  EXPECT_STREQ(applet_->version, "$VER: 1.0");
  EXPECT_STREQ(applet_->copyright, "(c) me");
  EXPECT_STREQ(applet_->author, "someone");
  EXPECT_STREQ(applet_->description, "what it does");
  EXPECT_STREQ(applet_->identifier, "com.example");
  EXPECT_EQ(applet_->version_major, 7);
  EXPECT_EQ(applet_->version_minor, 0);
  ASSERT_EQ(applet_->code_length, 5u);
  // Compared by length, as the code is a block of bytes and not a terminated string.
  EXPECT_EQ(std::memcmp(applet_->code, "CODE!", 5), 0);
}

TEST_F(AppletReader, NewerVersionIsRefusedNamingIt)
{
  Bytes f = applet_magic();
  f.u8(10).u8(7).u8(2).bytes(code_section());
  EXPECT_EQ(read(f), ERR_APPLETVERSION);
  // The error argument names the version the applet asks for, 7.2, so that the message can show
  // it.
  EXPECT_STREQ(error_arg_string(), "7.2");
}

TEST_F(AppletReader, OldVersionAndLatin1EncodingSwitchTheTextMode)
{
  // Two separate ways into Latin-1: an applet of version 6.1, or tag 35 with the value 0.
  for (int which = 0; which < 2; which++) {
    SetUp();
    Bytes f = applet_magic();
    if (which == 0) f.u8(10).u8(6).u8(1);
    else f.u8(35).u8(0);
    f.bytes(code_section());
    ASSERT_EQ(read(f), ERR_NONE);
    EXPECT_EQ(text_mode(), TEXTMODE_LATIN1) << which;
    TearDown();
  }
}

TEST_F(AppletReader, Latin1ConvertsStoredTextsButNotTheTemporaryFolder)
{
  std::snprintf(options_->script_path, sizeof options_->script_path, "/x/caf\xC3\xA9.pma");
  kept_options().require_tags = "plug[name='\xC3\xA9']";
  temp_folder_set("/tmp/t\xC3\xA9");  // as the file system names it
  // The two bytes C3 A9 become the single byte E9 in the script path and the kept options. The
  // temporary folder must keep its bytes, since a converted name would no longer match the folder
  // on disk.
  switch_to_latin1(nullptr, options_, applet_);
  EXPECT_STREQ(options_->script_path, "/x/caf\xE9.pma");
  EXPECT_EQ(kept_options().require_tags, "plug[name='\xE9']");
  char folder[64];
  ASSERT_EQ(temp_folder_get(folder, sizeof folder), 1);
  EXPECT_STREQ(folder, "/tmp/t\xC3\xA9");
  // The folder is process-wide, so the made-up name is taken out again for the tests that follow.
  temp_folder_set(nullptr);
}

// Every limit of the format: a crafted applet gives a code, never an overrun.
TEST_F(AppletReader, CorruptAppletsGiveTheirCodes)
{
  // Texts of a given size, used to go just past a limit: 256 where 255 still fit, or 1024 and
  // 65536 for the longer fields.
  auto big = [](size_t n) { return std::string(n, 'a'); };
  // Two outcomes are kept apart. A count or length that the file cannot hold gives
  // ERR_UNEXPECTEDEOF, while a text that is fully there but exceeds the format's limit gives
  // ERR_INTERNAL. The cases of the second sort therefore end with a valid code section, so that
  // running out of bytes cannot be the cause.
  struct Case {
    const char* name;
    Bytes body;  // after the magic
    ErrorCode code;
  } cases[] = {
      {"nothing after the magic", Bytes(), ERR_UNEXPECTEDEOF},
      {"cut before the code", Bytes().u8(10).u8(7).u8(1), ERR_UNEXPECTEDEOF},
      {"tag 36", Bytes().u8(36).bytes(code_section()), ERR_UNKNOWNSEC},
      {"tag 255", Bytes().u8(255), ERR_UNKNOWNSEC},
      {"code longer than the file", Bytes().u8(1).u32(1000).raw("abc"), ERR_UNEXPECTEDEOF},
      {"code length 4 GiB", Bytes().u8(1).u32(0xFFFFFFFF), ERR_UNEXPECTEDEOF},
      {"skipped section too long", Bytes().u8(0).u32(50), ERR_UNEXPECTEDEOF},
      {"title of 256 bytes", Bytes().u8(11).zstr(big(256)).bytes(code_section()), ERR_INTERNAL},
      {"title without end", Bytes().u8(11).raw("abc"), ERR_UNEXPECTEDEOF},
      {"display title of 256", Bytes().u8(4).lstr(big(256)).bytes(code_section()), ERR_INTERNAL},
      {"display title cut", Bytes().u8(4).u16(10).raw("abc"), ERR_UNEXPECTEDEOF},
      {"labels count beyond the file", Bytes().u8(9).u32(0x10000000).u32(1).zstr("a"),
       ERR_UNEXPECTEDEOF},
      {"label name of 1024", Bytes().u8(9).u32(1).u32(1).zstr(big(1024)).bytes(code_section()),
       ERR_INTERNAL},
      {"source map count beyond the file", Bytes().u8(27).u32(0xFFFFFFFF), ERR_UNEXPECTEDEOF},
      {"source file name of 1024",
       Bytes().u8(8).u32(1).u32(1).u32(2).u32(1).zstr(big(1024)).bytes(code_section()),
       ERR_INTERNAL},
      {"linked files count beyond the file", Bytes().u8(26).u32(0x7FFFFFFF).u32(0),
       ERR_UNEXPECTEDEOF},
      {"inline linked file longer than the file",
       Bytes().u8(26).u32(1).u32(0).zstr("a.png").u32(1000).raw("xy"), ERR_UNEXPECTEDEOF},
      {"external linked file outside the container",
       Bytes().u8(26).u32(1).u32(0).zstr("a.png").u32(0xFFFFFFFF).u32(10).u32(0xFFFFFFF0)
           .bytes(code_section()),
       ERR_UNEXPECTEDEOF},
      {"user constant string of 65536",
       Bytes().u8(31).zstr("c").u8(1).zstr(big(65536)).u8(0).bytes(code_section()), ERR_INTERNAL},
      {"user constant number cut", Bytes().u8(31).zstr("c").u8(0).u32(1), ERR_UNEXPECTEDEOF},
      {"declared count beyond the file", Bytes().u8(2).u32(1000000), ERR_UNEXPECTEDEOF},
      {"declared kind 15",
       Bytes().u8(2).u32(1).u8(15).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0)
           .bytes(code_section()),
       ERR_UNKNOWNSEC},
      {"backfill cut", Bytes().u8(17).u8(2).u32(1), ERR_UNEXPECTEDEOF},
      {"flags cut", Bytes().u8(32).u16(1), ERR_UNEXPECTEDEOF},
  };
  for (const Case& c : cases) {
    // Each case needs a new record, because a failed read may leave it partly filled.
    SetUp();
    EXPECT_EQ(read(applet_magic().bytes(c.body)), c.code) << c.name;
    TearDown();
  }
}

TEST_F(AppletReader, LinkedFilesInlineExternalAndDropped)
{
  Bytes f = applet_magic();
  // Three entries, told apart by the size field: an ordinary size is followed by the data itself,
  // 0xFFFFFFFE marks a dropped file with nothing behind it, and 0xFFFFFFFF is followed by the real
  // size and the offset of data stored elsewhere in the container.
  f.u8(26).u32(3).u32(0);
  f.zstr("pic.png").u32(4);
  // Taken just before the data is appended, so it is the offset of "D": 4 + 1 + 8 + 8 + 4 = 25.
  uint64_t data_at = f.size();
  f.raw("DATA");
  f.zstr("gone.wav").u32(0xFFFFFFFE);
  f.zstr("::font:Sans").u32(0xFFFFFFFF).u32(2).u32(4);
  f.bytes(code_section());
  ASSERT_EQ(read(f), ERR_NONE);
  const AppletLinkedFile* a = applet_->linked_files;
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "pic.png");
  EXPECT_EQ(a->offset, data_at);
  EXPECT_EQ(a->size, 4u);
  EXPECT_STREQ(a->container_path, "/x/app.pma");
  const AppletLinkedFile* b = a->next;
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "::font:Sans");
  EXPECT_EQ(b->offset, 4u);
  EXPECT_EQ(b->size, 2u);
  // The list keeps the file's order but has two entries for the three written.
  EXPECT_EQ(b->next, nullptr);  // the dropped entry left no trace
}

TEST_F(AppletReader, InlineLinkedFileOffsetsCountFromTheAppletStart)
{
  Bytes f = Bytes().raw("EXECUTABLE-BYTES");
  // The 16 bytes in front play the part of a program the applet is attached to.
  uint64_t start = f.size();
  f.bytes(applet_magic());
  f.u8(26).u32(1).u32(0).zstr("a").u32(2);
  uint64_t data_at = f.size();
  f.raw("ok").bytes(code_section());
  ASSERT_EQ(read(f, start), ERR_NONE);
  ASSERT_NE(applet_->linked_files, nullptr);
  // The data lies at 35 in the whole file, and the entry must hold 35 - 16 = 19.
  EXPECT_EQ(applet_->linked_files->offset, data_at - start);
}

TEST_F(AppletReader, SourceMapsLabelsAndConstants)
{
  Bytes f = applet_magic();
  f.u8(27).u32(2);
  // An entry holds the first and last line in the joined source, the line at which the piece
  // starts in its own file, the file name and the chunk name.
  f.u32(1).u32(10).u32(1).zstr("main.pms").zstr("");
  f.u32(11).u32(20).u32(5).zstr("lib.pms").zstr("");
  // The older form under tag 8 has no chunk name; its entries are appended behind those of tag 27.
  f.u8(8).u32(1).u32(21).u32(30).u32(1).zstr("old.pms");
  f.u8(9).u32(2).u32(7).zstr("MyLabel").u32(9).zstr("other");
  // A constant is a name, a type byte and a value: 0 is followed by a double, 1 by a text. An
  // empty name ends the list.
  f.u8(31).zstr("Level").u8(0).f64(3.5).zstr("name").u8(1).zstr("Bob").zstr("");
  f.bytes(code_section());
  ASSERT_EQ(read(f), ERR_NONE);
  const SourceMapEntry* e = applet_->source_map;
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->file_name, "main.pms");
  ASSERT_NE(e->next, nullptr);
  EXPECT_STREQ(e->next->file_name, "lib.pms");
  EXPECT_EQ(e->next->file_start_line, 5);
  ASSERT_NE(e->next->next, nullptr);
  EXPECT_STREQ(e->next->next->file_name, "old.pms");
  // The main chunk loads without a name: the old map's entries match it.
  EXPECT_STREQ(e->next->next->chunk_name, "");
  const char* file = nullptr;
  int line = 0;
  ASSERT_TRUE(source_map_lookup(applet_, "?", 13, &file, &line));
  EXPECT_STREQ(file, "lib.pms");
  EXPECT_EQ(line, 13 + 5 - 11 + 1);
  ASSERT_EQ(data_.labels.size(), 2u);
  EXPECT_EQ(data_.labels[0].first, "mylabel");  // found without regard to case
  EXPECT_EQ(data_.labels[0].second, 7);
  ASSERT_EQ(data_.user_constants.size(), 2u);
  EXPECT_EQ(data_.user_constants[0].number, 3.5);
  EXPECT_EQ(data_.user_constants[1].text, "Bob");
}

// Older single-purpose tags each describe one part of the display. They must all fill the same
// declaration with id 1, whichever comes first, instead of adding one per tag; the null next
// pointer checks this.
TEST_F(AppletReader, DisplayTagsBuildOneDeclaration)
{
  Bytes f = applet_magic();
  f.u8(4).lstr("Hello");
  f.u8(3).u16(320).u16(200).u8(5).u32(0x112233).u8(6).u32(10).u32(20);
  f.u8(18).u8(1).u8(20).u8(1).u8(30).u8(0);
  f.u8(28).u8(1).u32(800).u32(600).u8(1);
  f.u8(29);
  f.bytes(code_section());
  ASSERT_EQ(read(f), ERR_NONE);
  DeclaredObject* d = display_declaration_find(applet_, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->next, nullptr);
  EXPECT_EQ(d->display.title, "Hello");
  EXPECT_EQ(d->display.width, 320);
  EXPECT_EQ(d->display.height, 200);
  EXPECT_EQ(d->display.color, 0x112233u);
  EXPECT_EQ(d->display.x, 10);
  // The bits come from more than one tag and must be combined to 0x183, so a later tag may not
  // overwrite what an earlier one set.
  EXPECT_EQ(d->display.flags, 0x1u | 0x2u | 0x100u | 0x80u);
  EXPECT_EQ(d->display.scale_width, 800);
  EXPECT_TRUE(applet_source().no_display_request);
}

TEST_F(AppletReader, IconBlockNamesTheMatchingSlots)
{
  Bytes f = applet_magic().bytes(code_section());
  f.u8(0).u8(0).raw("I").u16(0);
  // An icon is width, height, a flag byte, the data length and the data. The flag 2 here goes with
  // the marked slot, and the flag 1 on the 16x16 icon below puts it into the second set.
  f.u16(32).u16(32).u8(2).u32(3);
  uint64_t at = f.size();
  f.raw("abc");
  // An icon without a slot still has its data passed over, otherwise the 16x16 entry behind it
  // would be misread.
  f.u16(33).u16(33).u8(0).u32(1).raw("z");  // no slot of that size
  f.u16(16).u16(16).u8(1).u32(2).raw("xy");
  // A width of 0 ends the block.
  f.u16(0);
  ASSERT_EQ(read(f), ERR_NONE);
  // The name describes where the image lies, so it can be loaded later: the data starts at 28 and
  // is 3 bytes long, which gives ":::chunk28:3*32x32?/x/app.pma".
  EXPECT_EQ(applet_source().icon_names[2], ":::chunk" + std::to_string(at) + ":3*32x32?/x/app.pma");
  EXPECT_TRUE(applet_source().icon_marked[2]);
  EXPECT_FALSE(applet_source().icon_names[10].empty());  // second set of slots
}

// Declared objects: every kind record with its version gates.
TEST_F(AppletReader, DeclaredObjectsFollowTheirVersionGates)
{
  // Writes the part that the kinds share. From version 6 on, two more texts follow it, and leaving
  // them out would shift the record behind.
  auto header = [](Bytes& b, uint8_t kind, uint32_t id, bool v6) {
    b.u8(kind).u32(id).u32(0).u32(0).u32(0).u32(0).u32(0xFFFFFFFF).u32(0).u32(12);
    if (v6) b.lstr("").lstr("");
  };
  struct Case {
    int major, minor;
    uint8_t kind;
    Bytes record;
    size_t expect_left;  // bytes of the record that a reader of this version leaves
  } cases[] = {
      {4, 6, DECL_BGPIC, Bytes(), 0},
      {4, 7, DECL_BGPIC, Bytes().u8(1).u32(0xFF).u32(0).u16(0).u32(0).u32(0).u32(0), 0},
      {5, 3, DECL_BRUSH, Bytes().u16(10).u16(20).u16(1).u16(2).u16(0xFFFF).u8(1).u32(0).u32(0).u32(0), 0},
      {6, 0, DECL_BRUSH, Bytes().u16(10).u16(20).u16(1).u16(2).u16(0xFFFF).u8(1).u32(0).u32(0).u32(0).u32(2), 0},
      {2, 9, DECL_ANIM, Bytes(), 0},
      {4, 1, DECL_ANIM, Bytes().u8(1).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6), 0},
      {1, 0, DECL_BUTTON, Bytes().u16(1).u16(2).u16(3).u16(4), 0},
      {1, 0, DECL_SPRITE, Bytes().u16(1).u16(2).u16(3).u16(4).u16(5).u16(6), 0},
      {1, 0, DECL_SAMPLE, Bytes(), 0},
  };
  for (Case& c : cases) {
    SetUp();
    Bytes f = applet_magic();
    f.u8(10).u8(static_cast<uint8_t>(c.major)).u8(static_cast<uint8_t>(c.minor));
    f.u8(2).u32(1);
    header(f, c.kind, 3, c.major >= 6);
    // The code section behind the record is the real check: a reader that takes a byte too few or
    // too many meets a wrong tag and does not return ERR_NONE.
    f.bytes(c.record).bytes(code_section());
    ASSERT_EQ(read(f), ERR_NONE) << int(c.kind) << " " << c.major << "." << c.minor;
    ASSERT_NE(applet_->declared_objects, nullptr);
    EXPECT_EQ(applet_->declared_objects->kind, c.kind);
    EXPECT_EQ(applet_->declared_objects->line, 12u);
    TearDown();
  }
}

TEST_F(AppletReader, DeclaredFileNameIsReadFromTheContainer)
{
  const uint32_t name_at = 9;  // magic, tag, length
  Bytes fixed = applet_magic();
  // A skipped section serves as storage for the name. Its contents begin at 4 + 1 + 4 = 9 and are
  // 10 bytes long, the closing zero included.
  fixed.u8(0).u32(10).raw("brush.png").u8(0);
  // The two values after the id are the name's offset and length, so the reader has to jump back
  // to 9 and then return to go on with the record.
  fixed.u8(2).u32(1).u8(DECL_BRUSH).u32(1).u32(name_at).u32(10).u32(0).u32(0).u32(0xFFFFFFFF).u32(0).u32(3);
  fixed.u16(0).u16(0).u16(0).u16(0).u16(0xFFFF);  // version 0.0: the brush record's first part
  fixed.bytes(code_section());
  ASSERT_EQ(read(fixed), ERR_NONE);
  ASSERT_NE(applet_->declared_objects, nullptr);
  EXPECT_EQ(applet_->declared_objects->file_name, "brush.png");
}

TEST_F(AppletReader, DisplayDeclarationLimits)
{
  auto display = [](uint32_t drag_regions, uint8_t stops, const std::string& title) {
    Bytes b = applet_magic();
    b.u8(10).u8(5).u8(0);
    b.u8(2).u32(1).u8(DECL_DISPLAY).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0xFFFFFFFF).u32(0).u32(1);
    b.u32(0).u32(0).u32(0).u32(640).u32(480).u32(0).u32(0).u32(0).u32(0).u32(0);
    b.u32(drag_regions);
    // The regions are really written, even the 65th, so that the refusal comes from the limit and
    // not from the end of the file.
    for (uint32_t i = 0; i < drag_regions; i++) b.u32(0).u32(0).u32(0).u32(1).u32(1);
    b.u32(0).lstr(title);
    b.u8(1).u32(0).u16(0).u32(0).u32(0).u32(0);  // from 4.7
    b.u8(2).u32(1).u32(2).u32(3).u32(4).u8(stops);
    for (int i = 0; i < stops; i++) b.u32(0xFF).u32(1000);
    return b.bytes(code_section());
  };
  struct Case {
    uint32_t regions;
    uint8_t stops;
    size_t title;
    ErrorCode code;
  } cases[] = {
      {64, 64, 255, ERR_NONE},
      {65, 0, 5, ERR_INTERNAL},
      {0, 65, 5, ERR_INTERNAL},
      {0, 0, 256, ERR_INTERNAL},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(read(display(c.regions, c.stops, std::string(c.title, 't'))), c.code)
        << c.regions << " " << int(c.stops) << " " << c.title;
    TearDown();
  }
}

TEST_F(AppletReader, MenuTreesAreReadToThreeLevels)
{
  // Builds one item per level. The byte 2 after an item opens a submenu and 0 ends the list, so
  // depth 2 is written as item, 2, item, 0, 0.
  auto menu = [](int depth) {
    Bytes b = applet_magic();
    b.u8(2).u32(1).u8(DECL_MENU).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0xFFFFFFFF).u32(0).u32(1);
    for (int i = 0; i < depth; i++) {
      b.lstr("item").lstr("").lstr("").u32(0);
      b.u8(i + 1 < depth ? 2 : 0);
    }
    // The innermost list is closed by its own item's 0, which leaves depth - 1 outer lists to
    // close; for depth 1 nothing is added.
    for (int i = 1; i < depth; i++) b.u8(0);  // each submenu's continuation, then end
    return b.bytes(code_section());
  };
  // Goes beyond the limit so that too deep a tree is shown to be refused, not cut short.
  for (int depth = 1; depth <= 5; depth++) {
    SetUp();
    EXPECT_EQ(read(menu(depth)), depth <= kMaxMenuDepth ? ERR_NONE : ERR_INTERNAL) << depth;
    TearDown();
  }
}

}  // namespace
