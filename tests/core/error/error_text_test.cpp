/*
 * Pins the way from an error code to its text: the code gives a message id, the id a built-in or
 * translated text, and the current argument is put into that text within the size of the buffer.
 * The argument string and index are shared state set before the text is asked for, and they stay
 * in force until they are set again. Most tests go through text_of() of the fixture, which calls
 * error_text(). The last two tests check the formatter and the message table directly.
 */
#include <cstring>
#include <set>
#include <string>

#include "base/message_table.h"
#include "error_test_util.h"

using ErrorText = ErrorStateTest;

// The texts and message ids that other parts of the system, translations and
// scripts rely on.
TEST_F(ErrorText, BuiltInTextsAndIds) {
  struct Case {
    ErrorCode code;
    int id;
    const char* text;
  } cases[] = {
      {ERR_MEM, 13, "Out of memory!"},
      {ERR_USERABORT, 51, "User abort!"},
      {ERR_READ, 52, "Could not read all characters from file!\nCheck if it is read protected!"},
      {ERR_MISSINGPARAMTR, 15, "Not enough arguments!"},
      {ERR_SYNTAXERROR, 16, "General syntax error!"},
      {ERR_VALUEEXPECTED, 18, "Value expected!"},
      {ERR_FINDARRAY, 45, "Requested object not found!"},
      {ERR_WRONGUSAGE, 66, "Wrong usage/parameters for this command!\nRead the documentation!"},
      {ERR_CONFIG, 7, "No script filename specified!"},
      {ERR_ARGS, 8, "Wrong arguments specified!"},
      {ERR_INTERNAL, 64, "Internal limit encountered! Contact the author..."},
      {ERR_TOOMANYARGS, 228, "Too many arguments for this function!"},
      {ERR_UNEXPECTEDEOF, 233, "Unexpected end of file!"},
      {ERR_UNKNOWNSEC, 245, "Unknown section in applet!"},
      {ERR_TEXTCONVERT, 369, "Error converting text to Unicode!"},
      {ERR_PAKFORMAT, 381, "Unknown compression format!"},
      {ERR_INISYNTAX, 440, "Syntax error in configuration file!"},
      {ERR_MONITORRANGE, 746, "Specified monitor is out of range!"},
      {ERR_CONSOLEARG, 770, "Invalid parameter for console argument!"},
      {ERR_BADENCODING, 803, "Encoding not recognized!"},
      {ERR_DIFFENCODING, 805, "Cannot include applet because it uses a different encoding than the current script!"},
      {ERR_UNKNOWN, 91, "Unknown error code!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_message_id(c.code), c.id) << c.code;
    EXPECT_EQ(text_of(c.code), c.text) << c.code;
  }
  EXPECT_EQ(text_of(ERR_NONE), "No error occurred!");
  struct Msg {
    int id;
    const char* text;
  } msgs[] = {{0, "No error occurred!"}, {91, "Unknown error code!"}, {92, "current line"}, {194, "File"},
              {280, "In function"},      {95, "done"},                {108, "failed"},       {97, "Opening script %s"},
              {287, "Loading applet %s"}, {781, "Select Pantomime applet to run"}};
  for (const Msg& m : msgs) EXPECT_STREQ(message_text(m.id), m.text) << m.id;
  // One past the last id and a negative id both give null. A code without a message has the id -1,
  // so that value can be passed on to message_text() as it is.
  EXPECT_EQ(message_text(837 + 1), nullptr);
  EXPECT_EQ(message_text(-1), nullptr);
}

TEST_F(ErrorText, ArgumentsAndTheFilePartRule) {
  // The code decides whether the argument is cut to its file part, with both slash and backslash
  // as separators. A linked name is cut for the other codes too: in
  // ":::chunk120:55*pics/a.png?applet.pma" the part between "*" and "?" is pics/a.png, which
  // leaves a.png. Without a "*" there is no inner name and "unknown" is shown.
  struct Case {
    ErrorCode code;
    const char* arg;
    const char* text;
  } cases[] = {
      {ERR_READFILE, "pics/a.png", "Cannot read file a.png !"},
      {ERR_READFILE, "C:\\data\\b.bin", "Cannot read file b.bin !"},
      {ERR_READFILE, ":::chunk120:55*pics/a.png?applet.pma", "Cannot read file a.png !"},
      {ERR_READFILE, ":::chunk120:55*plain", "Cannot read file plain !"},
      {ERR_READFILE, ":::chunkS7:0*mem.bin?unused", "Cannot read file mem.bin !"},
      {ERR_READFILE, ":::chunk7", "Cannot read file unknown !"},
      {ERR_LOADVIDEO, "dir/clip.avi", "File \"clip.avi\" not recognized as a video stream!"},
      {ERR_NOTRANSPARENCY, "a/b/c.png", "Image \"c.png\" does not have a transparent pen!"},
      // Codes whose argument is no file name insert it as it stands...
      {ERR_WRITEFILE, "out/x.txt", "Cannot write to file out/x.txt !"},
      {ERR_FILEEXIST, "dir/x", "File dir/x does not exist!"},
      {ERR_CSTDOUBLEDEF, "MYCONST", "Constant #MYCONST was already declared!"},
      {ERR_APPLETVERSION, "7.1", "This applet requires at least Pantomime 7.1!"},
      {ERR_NOAPPLET, "x.pma", "x.pma is no Pantomime applet!"},
      {ERR_REQUIREPLUGIN, "foo", "This program requires foo!"},
      {ERR_OLDAPPLET, "6.0", "This functionality is only available to applets compiled by Pantomime 6.0 or higher!"},
      // ...but a linked file name always shows its inner file part.
      {ERR_WRITEFILE, ":::chunk1:2*sub/inner.dat?c", "Cannot write to file inner.dat !"},
      // The argument's own percent signs are text.
      {ERR_WRITEFILE, "100%s%d%n.txt", "Cannot write to file 100%s%d%n.txt !"},
  };
  for (const Case& c : cases) {
    set_error_arg_string(c.arg);
    EXPECT_EQ(text_of(c.code), c.text) << c.arg;
  }
  // The longest argument still shows its whole inner name.
  std::string huge = ":::chunk1:2*" + std::string(1011, 'n');
  // The prefix has 12 characters, and 12 + 1011 = 1023, so this is the longest name that passes
  // without a cut.
  set_error_arg_string(huge.c_str());  // kept at 1023 characters: 1011 of inner name fit
  EXPECT_EQ(text_of(ERR_READFILE), "Cannot read file " + std::string(1011, 'n') + " !");
  // These codes take the number, not the string, so the huge string still set above does not show
  // up.
  set_error_arg_index(42);
  EXPECT_EQ(text_of(ERR_FINDBRUSH), "Could not find brush 42!");
  set_error_arg_index(-3);
  EXPECT_EQ(text_of(ERR_INVALIDUTF8ARG), "Invalid UTF-8 string in argument -3!");
}

TEST_F(ErrorText, LongArgumentIsTruncatedTo1023) {
  std::string long_arg(5000, 'z');
  set_error_arg_string(long_arg.c_str());
  EXPECT_EQ(std::strlen(error_arg_string()), 1023u);
  // Null counts as no argument and is stored as an empty string, so readers never get a null
  // pointer back.
  set_error_arg_string(nullptr);
  EXPECT_STREQ(error_arg_string(), "");
}

TEST_F(ErrorText, ScriptTextIsNeverAFormat) {
  // Even the "%%" must stay two characters here, whereas error_format() turns it into one percent
  // sign. That shows the script's text is copied and not run through the formatter.
  const char* script = "oops %s %d %n %x %%";
  set_error_arg_string(script);
  set_error_arg_index(5);
  EXPECT_EQ(text_of(ERR_ERRORCALLED), script);
  EXPECT_EQ(text_of(ERR_OPENFONT), script);
  // These codes have no message of their own in the table; the script's string is the whole text.
  EXPECT_EQ(error_message_id(ERR_ERRORCALLED), -1);
  EXPECT_EQ(error_message_id(ERR_OPENFONT), -1);
}

TEST_F(ErrorText, CodesWithoutTextAreUnknown) {
  // Covers codes below the first one, gaps between the named ones, the first plugin number while
  // no plugin text is registered, and both ends of the integer range, where computing an index
  // such as code - 1000 can overflow.
  for (ErrorCode code : {1, 999, 1265, 1249, 1406, 1603, 1606, 1607, 1700, -1, -1000, INT32_MIN, INT32_MAX})
    EXPECT_EQ(text_of(code), "Unknown error code!") << code;
}

TEST_F(ErrorText, PluginTextsAreNumberedFrom1607) {
  EXPECT_EQ(plugin_error_text_add("Plugin failure one!"), 1607);
  EXPECT_EQ(text_of(1607), "Plugin failure one!");
  EXPECT_EQ(text_of(1608), "Unknown error code!");
  EXPECT_EQ(plugin_error_text_add("Cannot load %s in %d steps %n%x"), 1608);
  set_error_arg_string("dir/file.png");
  set_error_arg_index(3);
  // Only "%s" is substituted (the text has it); every other conversion stays text.
  EXPECT_EQ(text_of(1608), "Cannot load dir/file.png in %d steps %n%x");
  // One kind of argument is filled per text, and "%s" wins even when "%d" comes first. Only a text
  // without "%s", like the next one, gets the number.
  EXPECT_EQ(plugin_error_text_add("Stage %d of %s"), 1609);
  EXPECT_EQ(text_of(1609), "Stage %d of dir/file.png");
  EXPECT_EQ(plugin_error_text_add("Only %d here %n"), 1610);
  EXPECT_EQ(text_of(1610), "Only 3 here %n");
  // Freeing the texts makes their numbers unknown again.
  plugin_error_texts_free();
  EXPECT_EQ(text_of(1607), "Unknown error code!");
}

namespace {
// Returning null means there is no translation, and the built-in text is used. The other texts
// carry more conversions than the built-in ones, which must not make the formatter fetch arguments
// that do not exist.
const char* hostile_catalog(int id, const char* builtin) {
  switch (id) {
    case 3: return "Lecture de %s %s %n %d %x impossible";  // ERR_READFILE has one %s
    case 13: return "M\xC3\xA9moire %s %d";                   // ERR_MEM has none
    case 91: return "Code inconnu";
    case 95: return "fini";
    default: return nullptr;
  }
}
}  // namespace

TEST_F(ErrorText, CatalogTextsGetOnlyTheBuiltInConversions) {
  set_message_catalog_hook(hostile_catalog);
  set_error_arg_string("a/b.txt");
  set_error_arg_index(9);
  // The built-in text has one "%s", so only the first one here is filled, with the file part of
  // a/b.txt; the second stays as text.
  EXPECT_EQ(text_of(ERR_READFILE), "Lecture de b.txt %s %n %d %x impossible");
  EXPECT_EQ(text_of(ERR_MEM), "M\xC3\xA9moire %s %d");
  // Code 1 has no message, so it falls back to message 91, and that fallback is translated as
  // well.
  EXPECT_EQ(text_of(1), "Code inconnu");
  EXPECT_EQ(text_of(ERR_FINDARRAY), "Requested object not found!");  // no translation: built-in
  // message_text() asks the catalog first, while message_builtin() goes past it.
  EXPECT_STREQ(message_text(95), "fini");
  EXPECT_STREQ(message_builtin(95), "done");
}

TEST_F(ErrorText, BufferIsAlwaysTerminated) {
  set_error_arg_string("pics/a.png");
  // The size includes the terminator: 6 bytes hold 5 characters, and 20 bytes hold 19, which cuts
  // inside the inserted file name.
  EXPECT_EQ(text_of(ERR_READFILE, 1), "");
  EXPECT_EQ(text_of(ERR_READFILE, 6), "Canno");
  EXPECT_EQ(text_of(ERR_READFILE, 20), "Cannot read file a.");
  EXPECT_EQ(text_of(ERR_MEM, 4), "Out");
  // With size 0 there is no room even for the terminator, so nothing may be written. A null buffer
  // is ignored whatever size is given.
  char untouched = 'q';
  error_text(ERR_MEM, &untouched, 0);
  EXPECT_EQ(untouched, 'q');
  error_text(ERR_MEM, nullptr, 10);
}

TEST_F(ErrorText, FormatterRefusesForeignConversions) {
  // Each argument is used once, for the first plain "%s" or "%d", and a null argument leaves its
  // conversion as text. So "%d%d" with 7 gives "7%d". Forms with a width or precision, foreign
  // letters and a lone "%" at the end are copied unchanged.
  struct Case {
    const char* fmt;
    const char* s;
    bool use_n;
    const char* want;
  } cases[] = {
      {"a %s b", "X", false, "a X b"},
      {"%s%s", "X", false, "X%s"},
      {"%d%d", nullptr, true, "7%d"},
      {"%s=%d", "k", true, "k=7"},
      {"%n%p%x%f%c%u%i %.10s %5d %", "X", true, "%n%p%x%f%c%u%i %.10s %5d %"},
      {"100%% done", nullptr, false, "100% done"},
      {"%s", nullptr, false, "%s"},
      {"%d", "X", false, "%d"},
  };
  for (const Case& c : cases) {
    char buf[128];
    int n = 7;
    error_format(buf, sizeof buf, c.fmt, c.s, c.use_n ? &n : nullptr);
    EXPECT_STREQ(buf, c.want) << c.fmt;
  }
  // Five bytes leave room for four characters, so the cut falls inside the argument and the "!" is
  // lost.
  char small[5];
  error_format(small, sizeof small, "%s!", "abcdef", nullptr);
  EXPECT_STREQ(small, "abcd");
}

// The table itself: every named code has a text, ids are unique and sorted,
// and each text carries at most one kind of argument.
TEST_F(ErrorText, MessageTableShape) {
  auto table = message_table();
  ASSERT_GT(table.size(), 600u);
  EXPECT_LE(table.size(), static_cast<size_t>(MSG_COUNT));
  for (size_t i = 0; i < table.size(); i++) {
    ASSERT_NE(table[i].text, nullptr);
    EXPECT_GE(table[i].id, 0);
    EXPECT_LT(table[i].id, MSG_COUNT);
    if (i > 0) {
      // Strictly rising ids prove order and uniqueness in one check. Gaps are allowed, as the
      // table may be shorter than MSG_COUNT.
      EXPECT_GT(table[i].id, table[i - 1].id);
    }
  }
  std::set<int> ids;
  int named = 0;
  for (ErrorCode code = 1000; code <= ERR_BUILTIN_LAST; code++) {
    int id = error_message_id(code);
    if (id < 0) continue;
    named++;
    const char* t = message_builtin(id);
    ASSERT_NE(t, nullptr) << code;
    EXPECT_GT(std::strlen(t), 3u) << code;
    // A text with both kinds would show a raw "%d", since only the "%s" would be filled.
    EXPECT_FALSE(std::strstr(t, "%s") && std::strstr(t, "%d")) << code << " " << t;
    // Only ERR_UNKNOWN may share its message with another code.
    if (code != ERR_UNKNOWN) {
      EXPECT_TRUE(ids.insert(id).second) << "id " << id << " shared by code " << code;
    }
  }
  // A new code with a message of its own has to raise this count.
  EXPECT_EQ(named, 599 - 3);  // the named codes above 0 but 1064, 1239 and 1265
  EXPECT_EQ(error_message_id(ERR_CONFIG2), -1);
  EXPECT_EQ(error_message_id(999), -1);
  EXPECT_EQ(error_message_id(1607), -1);
}
