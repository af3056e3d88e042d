// The program's message catalog through the real player: a German user gets
// the catalog's texts in error reports, in either text encoding.
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/applet_run.h"

namespace fs = std::filesystem;

namespace {

using pm_test::spit;

std::string be32(uint32_t v)
{
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

// An IFF catalog whose entry for message 15 ("Not enough arguments!") is
// eight bytes with no terminator, followed at once by an entry whose id is
// the text "ABCD".
std::string iff_catalog()
{
  std::string strs = be32(15) + be32(8) + "Zu w\xE9nig" + be32(0x41424344) + be32(4) + "xxxx";
  for (uint32_t id = 100; id < 106; id++) strs += be32(id) + be32(4) + "fill";
  std::string body = std::string("CTLG") + "FVER" + be32(4) + "v1.0" + "STRS" + be32(strs.size()) + strs;
  return "FORM" + be32(body.size()) + body;
}

class Catalog : public pm_test::AppletTest {
 protected:
  Catalog() : AppletTest("pm_catalog") {}
  void SetUp() override
  {
    AppletTest::SetUp();
    fs::create_directories(dir_ / "Catalogs" / "german");
    spit(dir_ / "Catalogs" / "german" / "Pantomime.catalog", iff_catalog());
  }
  // The message of the error report of DebugPrint() without arguments.
  std::string report(const std::string& options)
  {
    compile_tl("DebugPrint()\n");
    std::filesystem::remove(debug_path());
    run("LC_ALL=de_DE.UTF-8 " + pm_test::quote(pm_test::player_path()) + " " + device() + " -QUIET " +
        options + " t.pma");
    std::string text = debug_text();
    size_t star = text.find('*');
    return star == std::string::npos ? text : text.substr(star + 1);
  }
};

TEST_F(Catalog, IffTextsEndAtTheirEntryLength)
{
  EXPECT_EQ(report(""), "Zu w\xC3\xA9nig");                      // converted for UTF-8
  EXPECT_EQ(report("-ENCODING iso8859_1"), "Zu w\xE9nig");       // as stored
}

}  // namespace
