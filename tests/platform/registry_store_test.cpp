// The registry store's text form: every byte survives a round trip, a
// damaged text is refused whole, and keys compare without regard to case.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry_store.h"

namespace {

TEST(RegistryStore, EveryValueSurvivesTheTextForm)
{
  RegistryStore store;
  std::string all_bytes;
  for (int c = 0; c < 256; c++) all_bytes += static_cast<char>(c);
  RegistryValue text{REGVAL_STRING, "tab\there \\x41 line\nend", 0};
  RegistryValue bytes{REGVAL_BINARY, all_bytes, 0};
  RegistryValue number{REGVAL_NUMBER, "", 4294967295u};
  registry_set_value(&store, 4, "Software\\Tab\tKey\\\xc3\xa4", "name with \\ and \n", text);
  registry_set_value(&store, 2, "", "bytes", bytes);
  registry_set_value(&store, 4, "Software\\N", "n", number);
  std::string form = registry_store_format(store);
  EXPECT_EQ(form.find('\0'), std::string::npos);
  RegistryStore back;
  ASSERT_TRUE(registry_store_parse(form, &back)) << form;
  EXPECT_EQ(registry_store_format(back), form);
  const RegistryValue* v = registry_find_value(back, 4, "SOFTWARE\\tab\tkey\\\xc3\x84", "NAME WITH \\ AND \n");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->bytes, text.bytes);
  ASSERT_NE(v = registry_find_value(back, 2, "", "bytes"), nullptr);
  EXPECT_EQ(v->bytes, all_bytes);
  ASSERT_NE(v = registry_find_value(back, 4, "software\\n", "N"), nullptr);
  EXPECT_EQ(v->number, 4294967295u);
  EXPECT_EQ(registry_find_value(back, 3, "Software\\N", "n"), nullptr) << "roots are apart";
  // Every level of a value's key exists.
  for (const char* key : {"Software", "software\\TAB\tkey", "Software\\Tab\tKey\\\xc3\xa4", ""})
    EXPECT_TRUE(registry_key_exists(back, 4, key)) << key;
  EXPECT_FALSE(registry_key_exists(back, 4, "Software\\Tab"));
  // A value set again replaces the old one.
  registry_set_value(&back, 4, "software\\n", "N", text);
  ASSERT_NE(v = registry_find_value(back, 4, "Software\\N", "n"), nullptr);
  EXPECT_EQ(v->type, REGVAL_STRING);
}

TEST(RegistryStore, DamagedTextsAreRefusedWhole)
{
  const char* bad[] = {
      "PMREG 2\n",
      "PMREG 1",                               // no line end
      "PMREG 1\nK\t4\tA",                      // the last line has none
      "PMREG 1\nK\t5\tA\n",                    // no such root
      "PMREG 1\nK\t4\tA\textra\n",
      "PMREG 1\nV\t4\tA\tx\tn\t4294967296\n",  // more than 32 bits
      "PMREG 1\nV\t4\tA\tx\tn\t\n",
      "PMREG 1\nV\t4\tA\tx\tn\t-1\n",
      "PMREG 1\nV\t4\tA\tx\tq\t1\n",
      "PMREG 1\nV\t4\tA\tx\ts\tbad \\xZZ escape\n",
      "PMREG 1\nV\t4\tA\tx\ts\tcut \\x4\n",
      "PMREG 1\nV\t4\tA\tx\ts\n",
      "PMREG 1\nX\t4\tA\n",
      "PMREG 1\nV\t4\tA\tx\ts\tcontrol \x01 byte\n",
  };
  for (const char* text : bad) {
    RegistryStore s;
    EXPECT_FALSE(registry_store_parse(text, &s)) << text;
  }
  RegistryStore empty;
  EXPECT_TRUE(registry_store_parse("", &empty));
  EXPECT_TRUE(registry_store_parse("PMREG 1\n", &empty));
  EXPECT_TRUE(empty.entries.empty());
}

}  // namespace
