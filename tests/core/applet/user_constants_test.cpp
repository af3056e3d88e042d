#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "applet_bytes.h"
#include "core/applet/applet_reader.h"
#include "core/applet/applet_state.h"
#include "core/applet/pack.h"
#include "core/auxlib/auxlib.h"
#include "core/error/error.h"
#include "base/mem.h"
#include "core/vm/vm.h"

namespace {

class UserConstants : public ::testing::Test {
protected:
  void SetUp() override
  {
    vm_ = vm_open();
    ASSERT_NE(vm_, nullptr);
  }
  void TearDown() override { vm_close(vm_); }
  std::string lookup(const char* name)
  {
    const char* s = nullptr;
    double n = 0;
    if (!constant_lookup(vm_, name, &s, &n)) return "<none>";
    if (s) return std::string("'") + s + "'";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", n);
    return buf;
  }
  VmState* vm_ = nullptr;
};

TEST_F(UserConstants, ListsDefineNumbersStringsAndSwitches)
{
  ASSERT_EQ(define_user_constants(vm_, "MAXLEVEL=10|NAME=[Bob]|DEBUG| hex = $ff |Esc=[a[[b]]c]"), ERR_NONE);
  EXPECT_EQ(lookup("maxlevel"), "10");
  EXPECT_EQ(lookup("name"), "'Bob'");
  EXPECT_EQ(lookup("debug"), "1");
  EXPECT_EQ(lookup("hex"), "255");
  EXPECT_EQ(lookup("esc"), "'a[b]c'");
}

TEST_F(UserConstants, BadListsGiveTheirCodes)
{
  struct Case {
    const char* list;
    ErrorCode code;
  } cases[] = {
      {"A=1|", ERR_ARGS},
      {"", ERR_ARGS},
      {"9lives", ERR_ARGS},
      {"A=[open", ERR_ARGS},
      {"A=1 B=2", ERR_ARGS},
      {"A=$", ERR_SYNTAXERROR},
      {"A=word", ERR_VALUEEXPECTED},
      {"A|a", ERR_CSTDOUBLEDEF},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    EXPECT_EQ(define_user_constants(vm_, c.list), c.code) << c.list;
  }
  std::string long_name(64, 'n');
  EXPECT_EQ(define_user_constants(vm_, long_name.c_str()), ERR_ARGS);
  EXPECT_EQ(define_user_constants(vm_, long_name.substr(0, 63).c_str()), ERR_NONE);
  EXPECT_EQ(define_user_constants(vm_, "A|a"), ERR_CSTDOUBLEDEF);
  EXPECT_STREQ(error_arg_string(), "a");
}

TEST_F(UserConstants, LabelsAndAppletConstantsGoToTheRegistry)
{
  AppletRegistryData data;
  data.have_labels = true;
  data.labels = {{"mylabel", 12}};
  data.user_constants.push_back({"Speed", false, "", 4});
  ASSERT_EQ(applet_registry_apply(vm_, data), ERR_NONE);
  EXPECT_EQ(label_lookup(vm_, "MyLabel"), 12);  // found without regard to case
  EXPECT_EQ(label_lookup(vm_, "other"), -1);
  EXPECT_EQ(lookup("speed"), "4");
}

// The header walk of a plain player: titles before any plug-in is loaded.
TEST(AppletHeader, TitlesOfPlainAndPackedApplets)
{
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("pm_header_test." + std::to_string(getpid()));
  fs::create_directories(dir);
  Bytes plain = applet_magic();
  plain.u8(10).u8(7).u8(1).u8(11).zstr("Caf\xE9").u8(35).u8(1).u8(14).zstr("Me \xC3\xA9").bytes(code_section());
  void* packed = nullptr;
  size_t packed_size = 0;
  ASSERT_EQ(pak_pack_buffer(PAK_MAGIC_APPLET, plain.v.data(), plain.size(), &packed, &packed_size), ERR_NONE);
  std::string files[2] = {std::string(plain.v.begin(), plain.v.end()),
                          std::string(static_cast<char*>(packed), packed_size)};
  mem_free(packed);
  for (const std::string& bytes : files) {
    startup_state_reset();
    fs::path p = dir / "h.pma";
    std::ofstream(p, std::ios::binary) << bytes;
    auto* o = static_cast<RunOptions*>(mem_alloc(sizeof(RunOptions), 1));
    auto* a = static_cast<AppletRecord*>(mem_alloc(sizeof(AppletRecord), 1));
    std::snprintf(o->script_path, sizeof o->script_path, "%s", p.c_str());
    ASSERT_EQ(read_applet_header(o, a), ERR_NONE);
    EXPECT_STREQ(a->title, "Caf\xC3\xA9");  // ISO-8859-1 until tag 35
    EXPECT_STREQ(a->author, "Me \xC3\xA9");
    std::ofstream(p, std::ios::binary) << "PMX";
    EXPECT_EQ(read_applet_header(o, a), ERR_READ);
    std::ofstream(p, std::ios::binary) << "HELLO";
    EXPECT_EQ(read_applet_header(o, a), ERR_NOAPPLET);
    std::snprintf(o->script_path, sizeof o->script_path, "%s", (dir / "missing.pma").c_str());
    EXPECT_EQ(read_applet_header(o, a), ERR_FILEEXIST);
    mem_free(o);
    mem_free(a);
  }
  fs::remove_all(dir);
}

}  // namespace
