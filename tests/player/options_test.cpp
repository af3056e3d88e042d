/*
 * Runs command lines, argument vectors and INI text through the option parser and checks what they
 * leave behind. Parsing stores option values as text in slots, the script path and unknown options
 * in the run options; apply_options then turns the slot text into numbers, flags and the display
 * request, and refuses bad values. A test for a bad number therefore needs both steps, while a
 * test for quoting or word order needs just the first. The number reader and the option table are
 * tested on their own, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/applet/applet_state.h"
#include "core/applet/parse_number.h"
#include "core/runtime/run_records.h"
#include "player/options.h"
#include "base/mem.h"

namespace {

// Owns both records and the line buffer the parser hands out. The slots and the user arguments
// gather what is parsed, so a second independent parse needs a new SetUp.
class Options : public ::testing::Test {
protected:
  // Tests that loop over cases start afresh for each: both are idempotent.
  void SetUp() override
  {
    // gtest has already run SetUp when a looping test calls it again; without this the first pair
    // of records would leak.
    TearDown();
    startup_state_reset();
    o_ = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
    a_ = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
    display_request_reset(a_);
    slots_ = OptionSlots{};
  }
  void TearDown() override
  {
    mem_free(line_);
    line_ = nullptr;
    // The argument list hangs off o_, so it goes before o_ itself. The check matters because
    // looping tests end with their own TearDown and gtest then calls it once more with o_ null.
    if (o_) user_arguments_free(o_);
    mem_free(o_);
    mem_free(a_);
    o_ = nullptr;
    a_ = nullptr;
  }
  ErrorCode parse(const char* text)
  {
    // The parser writes a new buffer into line_, so the previous one is released first.
    mem_free(line_);
    line_ = nullptr;
    return parse_command_text(text, o_, &slots_, &line_);
  }
  ErrorCode parse_and_apply(const char* text)
  {
    ErrorCode code = parse(text);
    // A parse error is returned unchanged and apply_options is then skipped, so an expected code
    // in a table can stem from either step.
    return code ? code : apply_options(nullptr, &slots_, o_, a_);
  }
  std::vector<std::pair<std::string, std::string>> user_args() const
  {
    std::vector<std::pair<std::string, std::string>> v;
    for (UserArgument* u = o_->user_arguments; u; u = u->next)
      v.emplace_back(u->name, u->value ? u->value : "<none>");
    return v;
  }
  RunOptions* o_ = nullptr;
  AppletRecord* a_ = nullptr;
  OptionSlots slots_{};
  char* line_ = nullptr;
};

// ERR_CONFIG is the answer when no script is left: the empty line, a lone switch, and -myopt,
// which swallows the quoted name as its value.
TEST_F(Options, CommandLineCodes)
{
  struct Case {
    const char* line;
    ErrorCode code;
  } cases[] = {
      {"\"a.pma\"", ERR_NONE},
      {"", ERR_CONFIG},
      {"-QUIET", ERR_CONFIG},
      {"\"a.pma\" -SCRWIDTH", ERR_ARGS},              // value missing at the end
      {"-SCRWIDTH -QUIET \"a.pma\"", ERR_ARGS},       // an option while a value waits
      {"\"a.pma\" \"b.pma\"", ERR_ARGS},              // two scripts
      {"\"a.pma", ERR_ARGS},                          // open quote
      {"-myopt \"a.pma\"", ERR_CONFIG},               // the user argument takes it
      {"-FULLSCREEN -WINDOW \"a.pma\"", ERR_NONE},    // caught by apply_options
  };
  for (const Case& c : cases) {
    // Slots and user arguments of the previous case would otherwise still be set.
    SetUp();
    EXPECT_EQ(parse(c.line), c.code) << c.line;
    TearDown();
  }
}

// A value may follow an equals sign or a blank, and option names match in any case. 50% is still
// plain text at this stage. At the end of the line -second finds no word to take, so its value is
// null.
TEST_F(Options, ValuesNamesAndUserArguments)
{
  ASSERT_EQ(parse("-scrwidth=640 -WinHeight 50% \"my file.pma\" -first word -second"), ERR_NONE);
  EXPECT_STREQ(slots_.slot[OPT_SCRWIDTH], "640");
  EXPECT_STREQ(slots_.slot[OPT_WINHEIGHT], "50%");
  EXPECT_STREQ(o_->script_path, "my file.pma");
  EXPECT_STREQ(o_->script_argument, "my file.pma");
  auto args = user_args();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], std::make_pair(std::string("first"), std::string("word")));
  EXPECT_EQ(args[1], std::make_pair(std::string("second"), std::string("<none>")));
}

TEST_F(Options, ArgumentVectorQuotesPlainArguments)
{
  // Writable arrays are used because argv holds char pointers, to which string literals do not
  // convert. The path has blanks but no quotes of its own, and must still arrive as one word.
  char prog[] = "pantomime", a1[] = "-QUIET", a2[] = "dir with blank/x.pma", a3[] = "-level", a4[] = "3";
  char* argv[] = {prog, a1, a2, a3, a4};
  ASSERT_EQ(parse_command_line(5, argv, o_, &slots_, &line_), ERR_NONE);
  EXPECT_STREQ(o_->script_path, "dir with blank/x.pma");
  EXPECT_NE(slots_.slot[OPT_QUIET], nullptr);
  ASSERT_EQ(user_args().size(), 1u);
  EXPECT_EQ(user_args()[0].second, "3");
}

// The code depends on the option, not just on the mistake: a number out of range gives
// ERR_CONSOLEARG for a width, ERR_MONITORRANGE for a monitor and ERR_BACKFILL for a colour or
// brush. Fractions are cut before the range check, so 0.99 counts as monitor 0 and is refused. A
// gradient with one colour, a texture without a brush and a picture with two sources all fail.
TEST_F(Options, ApplyCodes)
{
  struct Case {
    const char* line;
    ErrorCode code;
  } cases[] = {
      {"x -FULLSCREEN -WINDOW", ERR_CONSOLEARG},
      {"x -AUTOSCALE -LAYERSCALE", ERR_CONSOLEARG},
      {"x -MONITOR 0", ERR_MONITORRANGE},
      {"x -NUMCHANNELS 0", ERR_CONSOLEARG},
      {"x -ENCODING latin9", ERR_BADENCODING},
      {"x -ENCODING ISO8859_1", ERR_NONE},
      {"x -BACKFILL gradient -STARTCOLOR $FF0000", ERR_BACKFILL},
      {"x -BACKFILL texture", ERR_BACKFILL},
      {"x -BACKFILL picture -BRUSH 1 -BRUSHFILE a.png", ERR_BACKFILL},
      {"x -BACKFILL stripes -STARTCOLOR 1", ERR_BACKFILL},
      {"x -BACKFILL rainbow -STARTCOLOR 1 -ENDCOLOR 2", ERR_NONE},
      {"x -SCRWIDTH wide", ERR_VALUEEXPECTED},
      {"x -SCRWIDTH $", ERR_SYNTAXERROR},
      // Numbers beyond what their field holds are refused, never converted.
      {"x -SCRWIDTH 99999999999", ERR_CONSOLEARG},
      {"x -SCRDEPTH \"-2147483649\"", ERR_CONSOLEARG},
      {"x -WINWIDTH 1e400%", ERR_CONSOLEARG},
      {"x -AUTOSCALE -SCALEHEIGHT 3e9%", ERR_CONSOLEARG},
      {"x -NUMCHANNELS 1e300", ERR_CONSOLEARG},
      {"x -NUMCHANNELS 0.5", ERR_CONSOLEARG},
      {"x -MONITOR 1e10", ERR_MONITORRANGE},
      {"x -MONITOR 2147483648", ERR_MONITORRANGE},
      {"x -MONITOR 0.99", ERR_MONITORRANGE},
      {"x -BACKFILL color -STARTCOLOR 1e30", ERR_BACKFILL},
      {"x -BACKFILL picture -BRUSH 5e9", ERR_BACKFILL},
      {"x -BACKFILL color -STARTCOLOR 1 -PICTRANS 4294967296", ERR_CONSOLEARG},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(parse_and_apply(c.line), c.code) << c.line;
    TearDown();
  }
}

TEST_F(Options, DisplayRequestFromOptions)
{
  ASSERT_EQ(parse_and_apply("x -WINWIDTH 50% -WINHEIGHT 300 -BORDERLESS -SIZEABLE -MAXIMIZED "
                            "-FAKEFULLSCREEN -MONITOR 2 -AUTOSCALE -SCALEWIDTH 800 -SCALEHEIGHT 25% "
                            "-BACKFILL color -STARTCOLOR $102030 -PICXPOS 5 -HIDETITLEBAR -ALLDISPLAYS"),
            ERR_NONE);
  const DisplayRequest& r = a_->display_request;
  // Percentages are stored as negative numbers and pixels as positive ones: 50% becomes -50, 300
  // stays 300.
  EXPECT_EQ(r.window_width, -50);
  EXPECT_EQ(r.window_height, 300);
  EXPECT_EQ(r.display_flags, 0x1u | 0x2u | 0x10000000u | 0x40u);
  EXPECT_EQ(r.display_mode, 6);
  // Monitors count from 1 on the command line and from 0 in the record, so 2 becomes 1.
  EXPECT_EQ(r.monitor, 1);
  EXPECT_EQ(r.scale_width, 800);
  EXPECT_EQ(r.scale_height, -25);
  EXPECT_EQ(r.backfill.type, 1);
  EXPECT_EQ(r.backfill.start_color, 0x102030);
  EXPECT_EQ(r.backfill.picture_x, 5);
  EXPECT_EQ(r.hide_title_bar, 1);
  EXPECT_EQ(o_->all_displays, 1);
}

TEST_F(Options, NumbersAtTheEdgesOfTheirFields)
{
  ASSERT_EQ(parse_and_apply("x -SCRWIDTH 2147483647 -SCRHEIGHT \"-2147483648\" -SCRDEPTH 24.9 "
                            "-MONITOR 2147483647 -NUMCHANNELS 1.5 -BACKFILL gradient "
                            "-STARTCOLOR $FFFFFFFF -ENDCOLOR \"-1\" -PICTRANS 4294967294"),
            ERR_NONE);
  const DisplayRequest& r = a_->display_request;
  EXPECT_EQ(r.screen_width, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the minimum has no plain
  // int literal.
  EXPECT_EQ(r.screen_height, -2147483647 - 1);
  EXPECT_EQ(r.screen_depth, 24);
  EXPECT_EQ(r.monitor, 2147483646);
  EXPECT_EQ(o_->channel_count, 1);
  // Colours may use all 32 bits and are kept in a signed field: $FFFFFFFF is 4294967295 and reads
  // back as -1, 4294967294 as -2. One past the top, 4294967296, is refused in ApplyCodes.
  EXPECT_EQ(r.backfill.start_color, -1);
  EXPECT_EQ(r.backfill.end_color, -1);
  EXPECT_EQ(r.backfill.trans_color, -2);
}

TEST_F(Options, ScaleSizeNeedsAScaleEngine)
{
  ASSERT_EQ(parse_and_apply("x -SCALEWIDTH 800"), ERR_NONE);
  // Without -AUTOSCALE the size is dropped silently: no error, and the field stays 0 instead of
  // 800.
  EXPECT_EQ(a_->display_request.scale_width, 0);
}

TEST_F(Options, KeptStringsAndSwitches)
{
  ASSERT_EQ(parse_and_apply("x -SETCONSTANTS \"A=1|B\" -SKIPPLUGINS a|b -QUIET -NOSOUND -NODEBUG "
                            "-NOCHDIR -SOFTTIMER -DEBUGOUTPUT"),
            ERR_NONE);
  // The bar and the equals sign inside a value are kept as they are; nothing is split at this
  // stage.
  EXPECT_EQ(kept_options().set_constants, "A=1|B");
  EXPECT_EQ(kept_options().skip_plugins, "a|b");
  EXPECT_EQ(o_->quiet, 1);
  EXPECT_EQ(o_->no_sound, 1);
  EXPECT_EQ(o_->no_debug, 1);
  EXPECT_EQ(o_->no_chdir, 1);
  EXPECT_EQ(o_->debug_output, 1);
  EXPECT_EQ(a_->applet_flags & 1, 1u);
}

TEST_F(Options, IniEntries)
{
  // The command line is parsed first into the same slots, so the INI text has the last word.
  ASSERT_EQ(parse("x -QUIET -DEBUGOUTPUT"), ERR_NONE);
  std::string text =
      "# comment\n[section]\n  QUIET = off\nscrwidth\t= 1024  \nTitle = \"quoted value\" rest\n"
      "debugoutput = 1\nLevel=7\r\n";
  std::vector<char> buf(text.begin(), text.end());
  // No length is passed to the parser, so the zero byte marks the end of the text.
  buf.push_back('\0');
  ASSERT_EQ(parse_ini_text(buf.data(), o_, &slots_), ERR_NONE);
  EXPECT_EQ(slots_.slot[OPT_QUIET], nullptr);  // the file clears the command line's switch
  EXPECT_NE(slots_.slot[OPT_DEBUGOUTPUT], nullptr);
  EXPECT_STREQ(slots_.slot[OPT_SCRWIDTH], "1024");
  auto args = user_args();
  ASSERT_EQ(args.size(), 2u);
  // Text after the closing quote is dropped. Title and Level are no known options and so become
  // user arguments.
  EXPECT_EQ(args[0].second, "quoted value");
  EXPECT_EQ(args[1].second, "7");
}

// If a lone CR did not end a line, the leading comment would swallow the whole text and no slot
// would be set. The last entry has no line end, so the end of the text must close it too.
TEST_F(Options, IniLinesEndInLfCrLfOrALoneCr)
{
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SetUp();
    std::string e = end;
    std::string text = "# comment" + e + "SCRWIDTH = 640" + e + "[x]" + e + "Name = \"a b\"" + e +
                       "QUIET = yes" + e + "Level=7";
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    ASSERT_EQ(parse_ini_text(buf.data(), o_, &slots_), ERR_NONE) << e.size();
    EXPECT_STREQ(slots_.slot[OPT_SCRWIDTH], "640") << e.size();
    EXPECT_NE(slots_.slot[OPT_QUIET], nullptr) << e.size();
    auto args = user_args();
    ASSERT_EQ(args.size(), 2u) << e.size();
    EXPECT_EQ(args[0], std::make_pair(std::string("Name"), std::string("a b")));
    EXPECT_EQ(args[1], std::make_pair(std::string("Level"), std::string("7")));
    TearDown();
  }
}

// The cases are a key of 128 characters, a key starting with a digit, a missing equals sign and an
// open quote.
TEST_F(Options, IniSyntaxErrors)
{
  for (std::string text : {std::string(128, 'K') + " = 1\n", std::string("1KEY = 2\n"),
                           std::string("KEY 2\n"), std::string("KEY = \"open\n")}) {
    SetUp();
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    EXPECT_EQ(parse_ini_text(buf.data(), o_, &slots_), ERR_INISYNTAX) << text;
    TearDown();
  }
  // The loop's last TearDown left o_ null, so new records are needed. A key of 127 characters is
  // the longest accepted.
  SetUp();
  std::string ok = std::string(127, 'K') + " = 1\n";
  std::vector<char> buf(ok.begin(), ok.end());
  buf.push_back('\0');
  EXPECT_EQ(parse_ini_text(buf.data(), o_, &slots_), ERR_NONE);
}

// Trailing text is no error; used tells where the number stopped, so 12abc gives 12 with 2
// characters used. A prefix without digits is a syntax error, no number at all is a missing value,
// and both report 0 used.
TEST(ParseNumber, Forms)
{
  struct Case {
    const char* text;
    double value;
    int used;
    int error;
  } cases[] = {
      {"$ff", 255, 3, 0},      {"$-10", -16, 4, 0},   {"%101", 5, 4, 0},
      {"0x1F", 31, 4, 0},      {"-.5", -0.5, 3, 0},   {"12abc", 12, 2, 0},
      {"1e3", 1000, 3, 0},     {"2.5e-1x", 0.25, 6, 0}, {"-$ff", -255, 4, 0},
      {"$FFFFFFFF", 4294967295.0, 9, 0},
      {"abc", 0, 0, ERR_VALUEEXPECTED}, {"$", 0, 0, ERR_SYNTAXERROR}, {"0x", 0, 0, ERR_SYNTAXERROR},
      {"", 0, 0, ERR_VALUEEXPECTED},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output that is never written shows up.
    int used = -1, error = -1;
    double v = parse_number(c.text, &used, &error);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(OptionTable, FiftyNineEntriesFoundWithoutCase)
{
  int n = 0;
  for (const OptionEntry* e = kOptionTable; e->name; e++) {
    // Slots follow table order starting at 1, so an entry inserted in the middle shifts the slots
    // after it.
    EXPECT_EQ(e->slot, n + 1) << e->name;
    n++;
  }
  EXPECT_EQ(n, 59);
  ASSERT_NE(option_find("debugdevice", 11), nullptr);
  EXPECT_TRUE(option_find("debugdevice", 11)->takes_argument);
  // The whole name must match: the first 10 letters of an 11-letter name find nothing.
  EXPECT_EQ(option_find("DEBUGDEVIC", 10), nullptr);
}

}  // namespace
