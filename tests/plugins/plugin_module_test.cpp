// Loading test plug-ins into this process: what the loader lists hold after
// a load, what a failing load leaves behind, the ExtensionFlags asked for,
// the applet version the lists need, and the file types of a plug-in.
#include <gtest/gtest.h>

#include <string>

#include "base/error_text.h"
#include "base/mem.h"
#include "core/runtime/run_records.h"
#include "core/vm/vm.h"
#include "plugins/entry_points.h"
#include "plugins/file_types.h"
#include "plugins/loader_lists.h"
#include "plugins/plugin_module.h"
#include "plugins/plugin_test_support.h"

namespace {

using plugin_test::built;

// plugin_list_for_cap answers the address of a list's head pointer, or null for a capability that
// has no list, such as PLUGINCAPS_LIBRARY, so callers here must pass a capability with a list.
int list_length(uint32_t capability)
{
  int n = 0;
  for (PluginLoaderNode* node = *plugin_list_for_cap(capability); node; node = node->next) n++;
  return n;
}

class PluginModule : public ::testing::Test {
 protected:
  // The lists are emptied before the module is unloaded because their nodes hold the module's info
  // pointer. After a refused load loaded_ is null, and the unload is then called with null.
  void TearDown() override
  {
    plugin_loader_lists_free();
    plugin_unload_module(loaded_);
  }
  // The result lands in loaded_, which holds one module: a test that loads twice must unload the
  // first module before the second load overwrites its pointer.
  ErrorCode load(const std::string& variant)
  {
    uint32_t caps = 0;
    return plugin_load_module(built(variant).c_str(), &caps, &loaded_);
  }
  LoadedPlugin* loaded_ = nullptr;
};

TEST_F(PluginModule, LoadersJoinTheirListsUnlessTheirFlagsKeepThemOff)
{
  ASSERT_EQ(load("testlib_loaders"), ERR_NONE);
  EXPECT_EQ(loaded_->capabilities, PLUGINCAPS_IMAGE | PLUGINCAPS_VIDEO);
  EXPECT_EQ(list_length(PLUGINCAPS_IMAGE), 1);
  EXPECT_EQ(list_length(PLUGINCAPS_VIDEO), 1);
  EXPECT_EQ((*plugin_list_for_cap(PLUGINCAPS_IMAGE))->info, loaded_->info);
  EXPECT_NE(plugin_entry<void*>(loaded_->info, SLOT_TransformImage), nullptr);
  EXPECT_NE(plugin_entry<void*>(loaded_->info, SLOT_GetVideoFormat), nullptr);
  // The same order as in TearDown, done by hand because the next load reuses loaded_.
  plugin_unload_module(loaded_);
  plugin_loader_lists_free();

  // If the next ASSERT ends the test early, TearDown must not find the pointer of the module
  // already unloaded.
  loaded_ = nullptr;
  ASSERT_EQ(load("testlib_image"), ERR_NONE);
  EXPECT_EQ(list_length(PLUGINCAPS_IMAGE), 0);
  EXPECT_EQ(loaded_->info->extensionflags[2], PLUGINEXT_NOLOADERLIST);
  EXPECT_EQ(loaded_->info->extensionflags[17], 0u);  // never asked about the extension bit
}

TEST_F(PluginModule, AFailingLaterGroupTakesTheLoaderOffTheListsItJoined)
{
  // The video group resolves and joins its list before the image group
  // misses IsImage.
  EXPECT_EQ(load("testlib_halfloader"), ERR_PLUGINSYMBOL);
  EXPECT_STREQ(error_arg_string(), "IsImage");
  // loaded_ was null before the load too, so this shows that a failing load hands out no module
  // for TearDown to unload.
  EXPECT_EQ(loaded_, nullptr);
  EXPECT_EQ(list_length(PLUGINCAPS_VIDEO), 0);
  EXPECT_EQ(list_length(PLUGINCAPS_IMAGE), 0);
}

TEST_F(PluginModule, LongNamesAreRefusedNotCut)
{
  uint32_t caps = 0;
  std::string path = "/tmp/" + std::string(300, 'n') + ".pmp";
  EXPECT_EQ(plugin_load_module(path.c_str(), &caps, &loaded_), ERR_LOADPLUGIN);
  EXPECT_STREQ(plugin_load_cause(), "a file name too long");
  // The loop adds 201 characters a round to the first 4 and stops at 1210. The file part stays the
  // short "x.pmp", so the length of the name cannot be the cause here.
  std::string deep = "/tmp";
  while (deep.size() < 1100) deep += "/" + std::string(200, 'd');
  EXPECT_EQ(plugin_load_module((deep + "/x.pmp").c_str(), &caps, &loaded_), ERR_LOADPLUGIN);
  EXPECT_STREQ(plugin_load_cause(), "a path too long");
  EXPECT_STREQ(error_arg_string(), "x.pmp");
}

TEST(LoaderLists, AppendRemoveAndFlags)
{
  PluginInfo a{}, b{};
  EXPECT_EQ(plugin_add_loader(&a, PLUGINCAPS_LIBRARY), ERR_WRONGUSAGE);
  EXPECT_EQ(plugin_list_for_cap(PLUGINCAPS_LIBRARY), nullptr);
  for (PluginInfo* info : {&a, &b, &a}) ASSERT_EQ(plugin_add_loader(info, PLUGINCAPS_SOUND), ERR_NONE);
  EXPECT_EQ(list_length(PLUGINCAPS_SOUND), 3);  // no look for doublets
  // The list is a, b, a at this point; one call takes both nodes of a away and leaves b.
  plugin_remove_loader(&a, PLUGINCAPS_SOUND);
  ASSERT_EQ(list_length(PLUGINCAPS_SOUND), 1);
  EXPECT_EQ((*plugin_list_for_cap(PLUGINCAPS_SOUND))->info, &b);
  EXPECT_EQ(plugin_set_loader_flags(&b, PLUGINCAPS_DIRADAPTER, PLUGINLOADERFLAGS_ONLYREQUIRED), ERR_NONE);
  // A capability without a list is accepted and changes none of the flags checked below.
  EXPECT_EQ(plugin_set_loader_flags(&b, PLUGINCAPS_LIBRARY, 7), ERR_NONE);
  EXPECT_EQ(b.loaderflags[PLUGINLOADER_DIRADAPTER], PLUGINLOADERFLAGS_ONLYREQUIRED);
  EXPECT_EQ(b.loaderflags[PLUGINLOADER_FILEADAPTER] | b.loaderflags[PLUGINLOADER_VIDEO], 0u);
  plugin_loader_lists_free();
  EXPECT_EQ(list_length(PLUGINCAPS_SOUND), 0);
}

TEST(LoaderLists, NeedAnAppletOfVersionSix)
{
  VmState* vm = vm_open();
  ASSERT_NE(vm, nullptr);
  RunOptions options{};
  AppletRecord applet{};
  applet.version_major = 5;
  applet.version_minor = 9;
  applet.applet_read = 1;
  runtime_publish_records(vm, &options, &applet);
  PluginInfo info{};
  EXPECT_EQ(plugin_add_loader(&info, PLUGINCAPS_IMAGE), ERR_OLDAPPLET);
  EXPECT_STREQ(error_arg_string(), "6.0");
  // The applet was published by address, so the new version counts without publishing again: 5.9
  // was refused, 6.0 is enough.
  applet.version_major = 6;
  applet.version_minor = 0;
  EXPECT_EQ(plugin_add_loader(&info, PLUGINCAPS_IMAGE), ERR_NONE);
  plugin_loader_lists_free();
  applet.applet_read = 0;
  vm_close(vm);
}

TEST(FileTypes, OneBlockEachInOrder)
{
  PluginInfo info{};
  // Format id 12 is passed without FILETYPEFLAGS_SAVE and is stored as 0; the second type has the
  // flag and keeps its 5. A null name or null extensions become "", while a null mimetype stays
  // null.
  ASSERT_EQ(plugin_add_file_type(&info, FILETYPE_IMAGE, "Test picture", nullptr, "tpc|tp", 12, 0), 1);
  ASSERT_EQ(plugin_add_file_type(&info, FILETYPE_SOUND, nullptr, "audio/x-test", nullptr, 5,
                                 FILETYPEFLAGS_SAVE | FILETYPEFLAGS_QUALITY),
            1);
  const PluginFileType* t = info.filetypes;
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "Test picture");
  EXPECT_EQ(t->mimetype, nullptr);
  EXPECT_STREQ(t->extensions, "tpc|tp");
  EXPECT_EQ(t->formatid, 0);  // only a saver format has an id
  ASSERT_NE(t->next, nullptr);
  EXPECT_EQ(t->next->type, static_cast<uint32_t>(FILETYPE_SOUND));
  EXPECT_STREQ(t->next->name, "");
  EXPECT_STREQ(t->next->mimetype, "audio/x-test");
  EXPECT_STREQ(t->next->extensions, "");
  EXPECT_EQ(t->next->formatid, 5);
  plugin_file_types_free(&info);
  EXPECT_EQ(info.filetypes, nullptr);
}

}  // namespace
