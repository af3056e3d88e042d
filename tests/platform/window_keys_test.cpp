// The window procedure's key passes over the classic desktop's key numbering:
// what one key message posts (raw key, key, vanilla key), the held press that
// waits for its text, and the flags Ctrl+C and Escape set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display_window.h"
#include "platform/window_keys.h"
#include "platform/window_sink.h"

namespace {

struct Posted {
  uint32_t type;
  int a, b, c;
  bool operator==(const Posted&) const = default;
};
std::vector<Posted> g_posted;

int capture(void*, uint32_t type, int32_t a, int32_t b, int32_t c, void*)
{
  g_posted.push_back({type, a, b, c});
  return 1;
}

std::string show(const std::vector<Posted>& list)
{
  std::string s;
  for (const Posted& p : list)
    s += std::to_string(p.type) + "(" + std::to_string(p.a) + "," + std::to_string(p.b) + "," +
         std::to_string(p.c) + ") ";
  return s;
}

KeyInput key(int vk, int down, int scan = 0) { return {vk, scan, down, 0, 0, 0, 0}; }

class Keys : public ::testing::Test {
 protected:
  void SetUp() override
  {
    saved_ = window_event_sink();
    window_event_sink().post = capture;
    g_posted.clear();
    w_ = display_window_new(nullptr, nullptr);
    batch_ = new KeyBatch{};
  }
  void TearDown() override
  {
    window_event_sink() = saved_;
    display_window_delete(w_);
    delete batch_;
  }
  void message(const KeyInput& in, int slot = 4, int menu = 0) { window_key_message(w_, batch_, in, slot, menu); }
  void text(std::vector<uint32_t> codes) { window_key_text(w_, batch_, codes.data(), static_cast<int>(codes.size())); }
  void expect(std::vector<Posted> want)
  {
    EXPECT_EQ(g_posted, want) << show(g_posted);
    g_posted.clear();
  }

  WindowEventSink saved_{};
  DisplayWindow* w_ = nullptr;
  KeyBatch* batch_ = nullptr;
};

TEST_F(Keys, PassZeroCodes)
{
  struct Case {
    int vk, scan, code;
  } cases[] = {
      {'A', 30, 65},         {'7', 8, 55},           {VK_RETURN, 28, 274},  {VK_RETURN, 284, 273},
      {VK_SHIFT, 42, 306},   {VK_SHIFT, 54, 307},    {VK_CONTROL, 29, 312}, {VK_CONTROL, 285, 313},
      {VK_MENU, 56, 308},    {VK_MENU, 312, 309},    {VK_SHIFT, 99, 0},     {VK_NUMPAD0 + 5, 76, 296},
      {VK_DIVIDE, 309, 305}, {VK_F16, 0, 290},       {VK_ESCAPE, 1, 275},   {VK_CLEAR, 76, 0},
      {186, 39, 0},  // a punctuation key has no raw key
  };
  for (const Case& c : cases) EXPECT_EQ(key_raw_code(c.vk, c.scan), c.code) << c.vk << "/" << c.scan;
  // The key pass stops before the keypad pairs.
  EXPECT_EQ(key_table_code(VK_NUMPAD0 + 5), 0);
  EXPECT_EQ(key_table_code(VK_F10), 270);
  EXPECT_EQ(key_table_code('A'), 0);
}

TEST_F(Keys, ALetterGivesRawKeyKeyAndVanillaKey)
{
  message(key('A', 1));
  expect({{29, 1, 0, 65}});  // the key waits for its text
  text({'a'});
  expect({{3, 1, 0, 97}, {28, 0, 0, 97}});
  EXPECT_EQ(w_->key_states[97], 1);
  EXPECT_EQ(w_->raw_key_states[65], 1);
  EXPECT_TRUE(w_->pending & WINDOW_PENDING_KEYS);
  message(key('A', 0));
  expect({{29, 0, 0, 65}, {3, 0, 0, 97}});
  EXPECT_EQ(w_->key_states[97], 0);
}

TEST_F(Keys, AReleaseKeepsTheCodeOfItsPress)
{
  message(key('A', 1));
  text({'A'});  // shifted
  g_posted.clear();
  message(key('A', 0));  // Shift let go first: the text would now be 'a'
  expect({{29, 0, 0, 65}, {3, 0, 0, 65}});
}

TEST_F(Keys, KeypadFiveIsARawKeyAndTypesItsDigit)
{
  message(key(VK_NUMPAD0 + 5, 1, 76));
  text({'5'});
  expect({{29, 1, 0, 296}, {3, 1, 0, 53}, {28, 0, 0, 53}});
}

TEST_F(Keys, ModifiersGiveOnlyRawKeys)
{
  message(key(VK_SHIFT, 1, 42));
  KeyInput rctrl = key(VK_CONTROL, 1, 285);
  rctrl.ctrl = 1;
  message(rctrl);
  window_key_flush(w_, batch_);  // the batch ends without text
  expect({{29, 1, 0, 306}, {29, 1, 0, 313}});
}

TEST_F(Keys, CtrlCSetsTheFlagAfterItsRawKey)
{
  KeyInput c = key('C', 1);
  c.ctrl = 1;
  message(c);
  expect({{29, 1, 0, 67}});
  EXPECT_EQ(w_->ctrlc_pressed, 1);
  // With AltGr it is an ordinary key that types what the layout gives.
  w_->ctrlc_pressed = 0;
  c.altgr = 1;
  message(c);
  text({0xA9});
  expect({{29, 1, 0, 67}, {3, 1, 0, 0xA9}, {28, 0, 0, 0xA9}});
  EXPECT_EQ(w_->ctrlc_pressed, 0);
}

TEST_F(Keys, SystemKeys)
{
  KeyInput alt = key(VK_MENU, 1, 56);
  alt.alt = 1;
  message(alt);
  KeyInput x = key('X', 1);
  x.alt = 1;
  message(x);
  text({});  // no key waits: nothing more
  expect({{29, 1, 0, 308}, {29, 1, 0, 88}});
  message(key(VK_F10, 1));
  expect({{29, 1, 0, 270}, {3, 1, 0, 270}});
  message(key(VK_F10, 1), 4, 1);  // a display with a menu keeps F10 for it
  expect({{29, 1, 0, 270}});
  KeyInput ctrl_alt = x;
  ctrl_alt.ctrl = 1;
  EXPECT_FALSE(key_is_system(ctrl_alt));
}

TEST_F(Keys, EscapeSetsItsFlagOnPressAndRelease)
{
  message(key(VK_ESCAPE, 1, 1));
  EXPECT_EQ(w_->escape_pressed, 1);
  w_->escape_pressed = 0;
  message(key(VK_ESCAPE, 0, 1));
  EXPECT_EQ(w_->escape_pressed, 1);
  expect({{29, 1, 0, 275}, {3, 1, 0, 275}, {29, 0, 0, 275}, {3, 0, 0, 275}});
}

TEST_F(Keys, CodesBeyondTheTablesArePostedButNotStored)
{
  KeyInput e = key('E', 1);
  e.altgr = 1;
  e.ctrl = 1;
  w_->pending = 0;
  message(e);
  uint8_t before[KEY_TABLE_SIZE];
  std::copy(std::begin(w_->key_states), std::end(w_->key_states), before);
  text({8364});
  expect({{29, 1, 0, 69}, {3, 1, 0, 8364}, {28, 0, 0, 8364}});
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(w_->key_states)));
  message({'E', 0, 0, 0, 0, 0, 0});
  expect({{29, 0, 0, 69}, {3, 0, 0, 8364}});
}

TEST_F(Keys, AHeldPressWithoutTextGivesNoKey)
{
  message(key(186, 1, 39));
  window_key_flush(w_, batch_);
  text({';'});  // a later text names no key, it is only typed
  expect({{28, 0, 0, ';'}});
  message(key(186, 0, 39));
  expect({});
}

TEST_F(Keys, Shortcuts)
{
  KeyInput enter = key(VK_RETURN, 1, 28);
  enter.alt = 1;
  EXPECT_TRUE(key_is_alt_enter(enter));
  enter.shift = 1;
  EXPECT_FALSE(key_is_alt_enter(enter));
  enter.shift = 0, enter.down = 0;
  EXPECT_FALSE(key_is_alt_enter(enter));
  KeyInput q = key('Q', 1);
  q.ctrl = 1;
  EXPECT_EQ(key_ctrl_shortcut(q), 'Q');
  q.alt = 1;
  EXPECT_EQ(key_ctrl_shortcut(q), 0);
}

}  // namespace
