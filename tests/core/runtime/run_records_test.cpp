// The run records in the registry and the source map lookup.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/auxlib/auxlib.h"
#include "core/runtime/run_records.h"

namespace {

TEST(RunRecords, PublishedInTheRegistry) {
  VmState* vm = vm_open();
  ASSERT_NE(vm, nullptr);
  RunOptions options{};
  AppletRecord applet{};
  runtime_publish_records(vm, &options, &applet);
  EXPECT_EQ(get_applet_record(vm), &applet);
  EXPECT_EQ(get_clargs_record(vm), &options);
  // NULL selects the machine of start-up.
  EXPECT_EQ(get_applet_record(nullptr), &applet);
  EXPECT_EQ(get_clargs_record(nullptr), &options);

  vm_push_string(vm, "inclevels");
  vm_raw_get(vm, VM_REGISTRY_INDEX);
  ASSERT_EQ(vm_type(vm, -1), VM_TTABLE);
  vm_push_string(vm, "count");
  vm_raw_get(vm, -2);
  EXPECT_EQ(vm_type(vm, -1), VM_TNUMBER);
  EXPECT_EQ(vm_to_number(vm, -1), 0);
  vm_set_top(vm, 0);

  vm_push_string(vm, "_g");
  vm_raw_get(vm, VM_GLOBALS_INDEX);
  vm_push_value(vm, VM_GLOBALS_INDEX);
  EXPECT_EQ(vm_raw_equal(vm, -1, -2), 1);
  vm_set_top(vm, 0);
  vm_close(vm);
}

TEST(RunRecords, SourceMapLookup) {
  SourceMapEntry second{};
  second.first_line = 101;
  second.last_line = 150;
  second.file_start_line = 0;
  std::snprintf(second.file_name, sizeof second.file_name, "%s", "inc.pms");
  SourceMapEntry first{};
  first.next = &second;
  first.first_line = 1;
  first.last_line = 100;
  first.file_start_line = 0;
  std::snprintf(first.file_name, sizeof first.file_name, "%s", "main.pms");
  std::snprintf(first.chunk_name, sizeof first.chunk_name, "%s", "@app");
  AppletRecord applet{};
  applet.source_map = &first;
  struct Case {
    const char* source;
    int raw;
    int found;
    const char* file;
    int line;
  } cases[] = {
      {"@app", 12, 1, "main.pms", 12},
      {"@app", 100, 1, "main.pms", 100},
      {"@app", 101, 0, nullptr, 0},      // the second entry belongs to the unnamed chunk
      {"?", 112, 1, "inc.pms", 12},       // '?' sources match the empty chunk name
      {"", 150, 1, "inc.pms", 50},
      {"?", 151, 0, nullptr, 0},
      {"@other", 12, 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + ":" + std::to_string(c.raw));
    const char* file = nullptr;
    int line = 0;
    EXPECT_EQ(source_map_lookup(&applet, c.source, c.raw, &file, &line), c.found);
    if (!c.found) continue;
    EXPECT_STREQ(file, c.file);
    EXPECT_EQ(line, c.line);
  }
  EXPECT_EQ(source_map_lookup(nullptr, "@app", 1, nullptr, nullptr), 0);
}

}  // namespace
