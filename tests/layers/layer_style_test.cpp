// The style parser on the fixture's windowless display, where what no
// applet can reach is seen: a table given to a group (no command names one
// yet) reads no kind keys for its members; every filter of the table
// written by push_layer_filters reads back into the same slot bytes; the
// parser leaves the stack as it found it, on success and on every error,
// and reads a table given by a relative index as the drawing options do.
#include <cstring>

#include "layers/filter_chain.h"
#include "layers/layer_style.h"
#include "layer_fixture.h"
#include "script_run.h"

namespace {

using layer_test::LayerTest;

class LayerStyleParser : public LayerTest {};

TEST_F(LayerStyleParser, AGroupsMembersReadNoKindKeys)
{
  BrushRecord* red = brush(1, 4, 4, 0xFF0000);
  brush(2, 6, 6, 0x00FF00);
  pmLayer* first = show(red, 2, 2);
  pmLayer* second = show(red, 10, 12);
  std::strncpy(first->group, "pair", sizeof first->group - 1);
  std::strncpy(second->group, "pair", sizeof second->group - 1);
  vm_set_top(vm_, 0);
  vm_push_string(vm_, "PAIR");
  vm_new_table(vm_);
  table_set_int(vm_, "id", 2);
  table_set_int(vm_, "partwidth", 2);
  table_set_int(vm_, "translatex", 5);
  table_set_int(vm_, "transparency", 40);
  ASSERT_EQ(set_layer_style_args(vm_, 2, 1), ERR_NONE);
  vm_set_top(vm_, 0);
  // The group's own pair of layers, moved and made transparent, still
  // showing the whole red brush.
  ASSERT_EQ(layer_count(p_), 2);
  for (const pmLayer* l : order()) {
    EXPECT_EQ(l->kind, uint32_t{OBJ_BRUSH});
    EXPECT_EQ(l->object.id, 1);
    EXPECT_EQ(l->base->width, 4);
    EXPECT_EQ(l->transparency, 40);
  }
  EXPECT_EQ(order()[0]->base->x, 7);
  EXPECT_EQ(order()[1]->base->x, 15);
}

// Slots with every argument away from its default, one filter at a time.
TEST_F(LayerStyleParser, EveryFilterReadsBackWhatItWrote)
{
  for (const FilterInfo& f : kFilterTable) {
    SCOPED_TRACE(f.name);
    FilterSlot written[FILTER_SLOT_COUNT] = {};
    FilterSlot& slot = written[f.slot];
    filter_slot_set_defaults(&slot, f);
    slot.enabled = 1;
    slot.priority = 77;
    for (int i = 0; f.args[i]; i++) filter_slot_set_arg(&slot, f, i, f.args[i] == 'R' ? 1.25 + i : 3 + 7 * i);
    vm_set_top(vm_, 0);
    vm_new_table(vm_);
    push_layer_filters(vm_, written);
    FilterSlot read[FILTER_SLOT_COUNT] = {};
    int present = 0;
    ASSERT_EQ(parse_layer_filters(vm_, 1, read, &present), ERR_NONE);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(std::memcmp(read, written, sizeof read), 0);
    EXPECT_EQ(vm_get_top(vm_), 1);
  }
}

TEST_F(LayerStyleParser, TheStackIsLeftAsItWasAndRelativeIndicesWork)
{
  struct Case {
    const char* filters;  // the "filters" value, as a script writes it
    ErrorCode code;
  };
  const Case cases[] = {
      {"{{name = 'invert', priority = 3}, {name = 'blur', args = {4}}}", ERR_NONE},
      {"{{name = 'blurr'}}", ERR_UNKNOWNFILTER},
      {"{{name = 'blur'}, {priority = 2}}", ERR_NOFILTERNAME},
      {"{5}", ERR_TABEXPECTED2},
      {"{{name = 7}}", ERR_STRTABLEARG},
      {"{{name = 'blur', args = {'x'}}}", ERR_NUMTABLEARG},
      {"{{name = 'blur', args = 3}}", ERR_TABEXPECTED2},
      {"{{name = 'blur', priority = 'high'}}", ERR_NUMTABLEARG},
      {"{{name = 'gamma', args = {10 ^ 400}}}", ERR_WRONGUSAGE},
      {"3", ERR_TABEXPECTED2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filters);
    vm_set_top(vm_, 0);
    ASSERT_EQ(pm_test::run_script(vm_, std::string("options = {filters = ") + c.filters + "}"), 0);
    vm_push_number(vm_, 1);  // something below the table
    vm_push_string(vm_, "options");
    vm_get_table(vm_, VM_GLOBALS_INDEX);
    vm_push_number(vm_, 2);  // and above it: the table is -2
    FilterSlot slots[FILTER_SLOT_COUNT] = {};
    slots[FILTER_TINT].enabled = 1;
    FilterSlot before[FILTER_SLOT_COUNT];
    std::memcpy(before, slots, sizeof before);
    EXPECT_EQ(parse_layer_filters(vm_, -2, slots, nullptr), c.code);
    EXPECT_EQ(vm_get_top(vm_), 3);
    EXPECT_EQ(vm_to_number(vm_, 3), 2);
    if (c.code) {
      EXPECT_EQ(std::memcmp(slots, before, sizeof slots), 0) << "a refused array writes nothing";
    } else {
      EXPECT_TRUE(slots[FILTER_TINT].enabled) << "slots the array does not name are kept";
      EXPECT_EQ(slots[filter_by_name("blur")->slot].enabled, 1);
    }
  }
}

}  // namespace
