// Installs a display adapter of a test's own entry points, the way a plug-in
// installs itself (inside the plug-in initialisation phase), and removes it
// again. Header-only.
//
//   DisplayAdapterOps ops{};
//   ops.BltBitMap = record_blit;
//   pm_test::ScopedDisplayAdapter adapter(vm, ops, ADAPTER_SCALES);
#pragma once

#include <gtest/gtest.h>

#include "core/runtime/runtime_tags.h"
#include "display/display_adapter_ops.h"

namespace pm_test {

class ScopedDisplayAdapter {
 public:
  ScopedDisplayAdapter(VmState* vm, const DisplayAdapterOps& ops, uint32_t flags, const char* name = "recorder",
                       int foreign = 0, const PluginTagItem* tags = nullptr)
  {
    DisplayAdapterPlugin p{};
    p.capabilities = PLUGINCAPS_DISPLAYADAPTER;
    p.foreign = foreign;
    p.name = name;
    p.entries = ops;
    const int outer = plugin_init_phase();
    set_plugin_init_phase(1);
    EXPECT_EQ(set_display_adapter(vm, &p, flags, tags), ERR_NONE);
    set_plugin_init_phase(outer);
  }
  ~ScopedDisplayAdapter() { display_adapter_remove(); }
  ScopedDisplayAdapter(const ScopedDisplayAdapter&) = delete;
  ScopedDisplayAdapter& operator=(const ScopedDisplayAdapter&) = delete;
};

}  // namespace pm_test
