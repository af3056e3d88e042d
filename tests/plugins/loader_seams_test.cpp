// What the host hands the floors below from its lists: file and directory
// adapters as the file layer's adapter records, and the plug-in settings
// the runtime reads.
#include <gtest/gtest.h>

#include "core/files/file_adapters.h"
#include "core/vm/vm_call.h"
#include "plugins/entry_points.h"
#include "plugins/loader_lists.h"
#include "plugins/loader_seams.h"
#include "pantomime/plugin_api.h"
#include "plugins/system_attrs.h"

namespace {

// A file-scope counter, since a plain function pointer has no other place to keep state. It is not
// reset, so the check expects exactly one open in the process.
int g_opens = 0;
void* fake_open(const char*, int, const VfsOpenTag*)
{
  g_opens++;
  return nullptr;
}

TEST(LoaderSeams, AFileAdapterOnItsListIsTheFileLayersAdapter)
{
  loader_seams_install();
  PluginInfo info{};
  info.capabilities = PLUGINCAPS_FILEADAPTER;
  info.modulename = "zipfs";
  // Slots hold untyped pointers, so fake_open must match the signature FOpen is called with; the
  // compiler cannot check it.
  info.entrypoints[SLOT_FOpen] = reinterpret_cast<void*>(fake_open);
  ASSERT_EQ(plugin_add_loader(&info, PLUGINCAPS_FILEADAPTER), ERR_NONE);
  std::vector<VfsAdapter*> list = vfs_adapter_list(VFS_CAP_FILEADAPTER);
  // Fatal on a mismatch, because list[0] below would otherwise read past an empty list.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0]->name, "zipfs");
  list[0]->FOpen("x", 4, nullptr);
  EXPECT_EQ(g_opens, 1);
  EXPECT_EQ(vfs_admitted_adapters(VFS_CAP_FILEADAPTER, "", false).size(), 1u);
  EXPECT_EQ(vfs_admitted_adapters(VFS_CAP_FILEADAPTER, "inbuilt", false).size(), 0u);
  // The flags and the requirement follow the plug-in before every walk.
  plugin_set_loader_flags(&info, PLUGINCAPS_FILEADAPTER, VFS_FA_ONLY_REQUIRED);
  EXPECT_EQ(vfs_admitted_adapters(VFS_CAP_FILEADAPTER, "", false).size(), 0u);
  // Changing info directly alters the next answer, so the list refers to this record rather than
  // to a snapshot of it.
  info.required = 1;
  EXPECT_EQ(vfs_admitted_adapters(VFS_CAP_FILEADAPTER, "", false).size(), 1u);
  // Disabling wins over the requirement, which is still set.
  info.disabled = 1;
  EXPECT_EQ(vfs_admitted_adapters(VFS_CAP_FILEADAPTER, "", false).size(), 0u);
  // info lives on the stack and must leave the list before the test returns.
  plugin_remove_loader(&info, PLUGINCAPS_FILEADAPTER);
  EXPECT_TRUE(vfs_adapter_list(VFS_CAP_FILEADAPTER).empty());
  EXPECT_TRUE(vfs_adapter_list(VFS_CAP_DIRADAPTER).empty());
}

TEST(LoaderSeams, SettingsAreHeldAndReadBack)
{
  for (uint32_t tag : {33u, 35u, 38u, 39u, 40u, 43u, 45u}) {
    PluginTagItem set{tag, 0, {7}};
    EXPECT_EQ(api_system_attr(&set), 1) << tag;
    int32_t value = 0;
    // The pointer is assigned separately because braces would initialise the union's first member,
    // the value.
    PluginTagItem get{tag | PLUGINATTR_GET, 0, {}};
    get.pointer = &value;
    EXPECT_EQ(api_system_attr(&get), 1);
    EXPECT_EQ(value, 7) << tag;
    EXPECT_EQ(plugin_system_setting(static_cast<int>(tag)), 7);
  }
  // The setting reads back as 7, but the runtime's flag is brought down to 1.
  EXPECT_EQ(vm_error_handler_suppressed, 1);
  // The entry with tag 0 ends the list; of the three before it, two are counted.
  PluginTagItem list[] = {{43, 0, {0}}, {25, 0, {5}}, {99, 0, {1}}, {0, 0, {0}}};
  EXPECT_EQ(api_system_attrs(list), 2);
  EXPECT_EQ(list[1].value, 0u);
  EXPECT_EQ(vm_error_handler_suppressed, 0);
  // Tag 34 was not among those set above, so it reads as 0.
  EXPECT_EQ(plugin_system_setting(34), 0);
}

}  // namespace
