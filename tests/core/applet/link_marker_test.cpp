#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "applet_bytes.h"
#include "core/applet/applet_state.h"
#include "core/applet/link_marker.h"
#include "core/applet/pack.h"
#include "base/mem.h"
#include "support/run_in_folder.h"

namespace fs = std::filesystem;

namespace {

using pm_test::slurp;

class LinkedPlugins : public ::testing::Test {
protected:
  void SetUp() override
  {
    startup_state_reset();
    dir_ = fs::temp_directory_path() / ("pm_link_" + std::to_string(getpid()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override
  {
    if (!link_state().temp_plugin_folder.empty()) fs::remove_all(link_state().temp_plugin_folder);
    fs::remove_all(dir_);
  }
  // A fake executable: some bytes, then the appended block and an applet.
  std::string write_exe(const Bytes& appended, uint32_t* offset)
  {
    Bytes f = Bytes().raw("ELF-LIKE-PROGRAM-BYTES");
    *offset = static_cast<uint32_t>(f.size());
    f.bytes(appended);
    fs::path p = dir_ / "linked";
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(f.v.data()),
                                             static_cast<std::streamsize>(f.size()));
    return p.string();
  }
  // Ends the block, appends an applet and unpacks: the applet must start
  // where the block ended.
  void unpack(Bytes block)
  {
    block.u8(0);
    size_t applet_at = block.size();
    block.raw(std::string("PMA\0", 4));
    uint32_t offset = 0;
    std::string exe = write_exe(block, &offset);
    ASSERT_EQ(unpack_linked_plugins(exe.c_str(), nullptr, nullptr, offset), ERR_NONE);
    EXPECT_EQ(link_state().linked_offset, offset + applet_at);
  }
  std::string plugin_file(const char* name) const
  {
    return slurp(fs::path(link_state().temp_plugin_folder) / name);
  }
  fs::path dir_;
};

std::string packed_plugin(const std::string& data)
{
  void* packed = nullptr;
  size_t packed_size = 0;
  EXPECT_EQ(pak_pack_buffer(PAK_MAGIC_PLUGIN, data.data(), data.size(), &packed, &packed_size), ERR_NONE);
  std::string s(static_cast<char*>(packed), packed_size);
  mem_free(packed);
  return s;
}

TEST(LinkMarker, BuiltPlayerCarriesNoOffset)
{
  startup_state_reset();
  uint8_t* m = marker_copy();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::memcmp(m, kLinkMarkerText, sizeof kLinkMarkerText), 0);
  EXPECT_EQ(m[32] << 24 | m[33] << 16 | m[34] << 8 | m[35], static_cast<int>(kLinkMarkerNone));
  mem_free(m);
  link_marker_read();
  EXPECT_FALSE(link_state().linked);
}

TEST(LinkMarker, PluginNamesMustBePlain)
{
  struct {
    const char* name;
    bool plain;
  } cases[] = {{"image", true}, {"my.plugin", true}, {"..", false}, {".", false},
               {"../x", false}, {"a/b", false}, {"a\\b", false}, {"c:x", false}, {"", false}};
  for (auto c : cases) EXPECT_EQ(plugin_name_is_plain(c.name), c.plain) << c.name;
}

TEST_F(LinkedPlugins, PlainEntriesAreCopiedOnceAndTheOffsetMoves)
{
  Bytes block = Bytes().raw("PMP!").u32(0);
  block.zstr("first").u32(3).raw("abc");
  block.zstr("first").u32(2).raw("xy");  // the same name again: skipped
  block.zstr("second").u32(0);
  unpack(block);
  ASSERT_FALSE(link_state().temp_plugin_folder.empty());
  EXPECT_EQ(plugin_file("first.pmp"), "abc");
  EXPECT_EQ(plugin_file("second.pmp"), "");
  // The folder is private to the user.
  auto perms = fs::status(link_state().temp_plugin_folder).permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(LinkedPlugins, PackedEntriesAreFollowedBySize)
{
  std::string packed = packed_plugin("plugin-bytes");
  Bytes block = Bytes().raw("PMP!").u32(1);
  // The recorded size is larger than the stream: the reader follows the size.
  block.zstr("packed").u32(static_cast<uint32_t>(packed.size() + 5)).raw(packed).raw("pad!!");
  unpack(block);
  EXPECT_EQ(plugin_file("packed.pmp"), "plugin-bytes");
}

TEST_F(LinkedPlugins, ASecondPackedEntryOfANameIsSkipped)
{
  Bytes block = Bytes().raw("PMP!").u32(1);
  for (const char* data : {"first-bytes", "second-bytes"}) {
    std::string packed = packed_plugin(data);
    block.zstr("same").u32(static_cast<uint32_t>(packed.size())).raw(packed);
  }
  unpack(block);
  EXPECT_EQ(plugin_file("same.pmp"), "first-bytes");
}

TEST_F(LinkedPlugins, AppletDirectlyAtTheOffsetCreatesNothing)
{
  uint32_t offset = 0;
  std::string exe = write_exe(Bytes().raw(std::string("PMA\0", 4)), &offset);
  link_state().linked_offset = offset;
  ASSERT_EQ(unpack_linked_plugins(exe.c_str(), nullptr, nullptr, offset), ERR_NONE);
  EXPECT_EQ(link_state().linked_offset, offset);
  EXPECT_TRUE(link_state().temp_plugin_folder.empty());
}

TEST_F(LinkedPlugins, BadBlocksGiveCodes)
{
  struct Case {
    const char* name;
    Bytes block;
    ErrorCode code;
  } cases[] = {
      {"separator in the name", Bytes().raw("PMP!").u32(0).zstr("../evil").u32(1).raw("x").u8(0),
       ERR_LINKPLUGIN},
      {"dot dot", Bytes().raw("PMP!").u32(0).zstr("..").u32(1).raw("x").u8(0), ERR_LINKPLUGIN},
      {"size beyond the file", Bytes().raw("PMP!").u32(0).zstr("a").u32(1000).raw("x"),
       ERR_UNEXPECTEDEOF},
      {"cut before the empty name", Bytes().raw("PMP!").u32(0).zstr("a").u32(1).raw("x"),
       ERR_UNEXPECTEDEOF},
      {"name of 256 bytes", Bytes().raw("PMP!").u32(0).zstr(std::string(256, 'n')).u32(0).u8(0),
       ERR_INTERNAL},
      {"packed entry not packed", Bytes().raw("PMP!").u32(1).zstr("p").u32(8).raw("PMPK0000").u8(0),
       ERR_PAKFORMAT},
  };
  for (const Case& c : cases) {
    uint32_t offset = 0;
    std::string exe = write_exe(c.block, &offset);
    EXPECT_EQ(unpack_linked_plugins(exe.c_str(), nullptr, nullptr, offset), c.code) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "evil.pmp"));
    if (!link_state().temp_plugin_folder.empty()) fs::remove_all(link_state().temp_plugin_folder);
    startup_state_reset();
  }
}

}  // namespace
