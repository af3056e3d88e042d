// Sources served through the seams of the floors above: music, sound,
// network, layers.
#include <gtest/gtest.h>

#include "core/events/buttons.h"
#include "core/events/event_hooks.h"
#include "events_fixture.h"
#include "platform/timer.h"

namespace {

// Checks event sources that live outside the event code by putting small fakes into event_hooks
// and reading what the script handlers log. The first test loads music, sound and network items
// and fires a timer, then takes them one CheckEvent at a time to pin their order. The second ties
// a button to a fake layer and follows it through visibility and removal. The counters are globals
// because the hook lambdas capture nothing.
int g_music_requests = 0;
int g_sound_events = 0;
int g_connects = 0;

TEST_F(EventsTest, MusicThenTimersThenSoundThenNetwork)
{
  g_music_requests = 1;
  g_sound_events = 2;
  g_connects = 1;
  EventHooks& h = event_hooks();
  h.music_find_needing_data = [](ObjectRef* music, int* samples, int* count) {
    // Returning 0 means there is nothing to serve; the count goes down per call, so the source
    // runs dry after one request.
    if (!g_music_requests) return 0;
    g_music_requests--;
    *music = ObjectRef{7, nullptr};
    *samples = 4096;
    *count = 2;
    return 1;
  };
  // g_sound_events is 2 on the first call, giving kind 6, and 1 on the next, giving kind 5. A
  // single CheckEvent has to pass over the first and deliver the second.
  h.sound_event_take = [](int* kind, ObjectRef* obj, double* time, int* starts, void** payload) {
    if (!g_sound_events) return 0;
    // First a loop event nobody handles (dropped), then a sample end.
    *kind = g_sound_events-- == 2 ? 6 : 5;
    *obj = ObjectRef{3, nullptr};
    *time = 1.5;
    *starts = 2;
    *payload = nullptr;
    return 1;
  };
  h.server_next_accept = [](void** cursor, ObjectRef* server, ObjectRef* client) {
    if (!g_connects) return 0;
    g_connects--;
    *server = ObjectRef{1, nullptr};
    *client = ObjectRef{2, nullptr};
    return 1;
  };
  ok(R"(
    log = ""
    function music(m) log = log .. m.action .. m.id .. "/" .. m.samples .. "/" .. m.count .. ";" end
    function sound(m) log = log .. m.action .. m.id .. "/" .. m.time .. "/" .. m.starts .. ";" end
    function net(m) log = log .. m.action .. m.serverid .. m.clientid .. ";" end
    function tick(m) log = log .. m.action .. ";" end
    InstallEventHandler({fillmusicbuffer = music, onsampleend = sound, onconnect = net})
    SetTimeout(1, tick, 5)
  )");
  timer_fake_advance(5);
  std::string expected;
  for (const char* step : {"FillMusicBuffer7/4096/2;", "Timeout;", "OnSampleEnd3/1.5/2;", "OnConnect12;"}) {
    ok("CheckEvent()");
    expected += step;
    EXPECT_EQ(text("log"), expected);
  }
  ok("local r = CheckEvent() t = r.triggered");
  EXPECT_EQ(number("t"), 0);
  // Passing 0 removes the handler, and with it the ticker that network handlers keep running.
  ok("InstallEventHandler({onconnect = 0})");
}

// Just a token: the hooks below hand it out or ignore it and do not read through it.
void* const kLayer = reinterpret_cast<void*>(0x1234);
int g_layer_visible = 1;

TEST_F(EventsTest, LayerButtonsFollowTheirLayer)
{
  EventHooks& h = event_hooks();
  h.layer_from_arg = [](VmState* s, int index) -> void* {
    return vm_to_number(s, index) == 2 ? kLayer : nullptr;
  };
  h.layer_visible = [](void*) { return g_layer_visible; };
  h.layer_hit = [](EventDisplay*, void*, int x, int y, int) { return x < 10 && y < 10 ? 1 : 0; };
  h.layer_position = [](void*) { return 2; };
  h.layer_name = [](void*) -> const char* { return "bar"; };
  g_layer_visible = 1;
  ok(R"(
    function d(m) layer = m.layer layername = m.layername action = m.action end
    MakeButton(1, 1, 2, 0, 0, {onmousedown = d})
  )");
  EXPECT_EQ(run("MakeButton(2, 1, 2, 0, 0, {onmousedown = d})"), ERR_WRONGUSAGE);
  // Layer 2 resolves to kLayer while 3 gives null, which ends in ERR_LAYERRANGE.
  EXPECT_EQ(run("MakeButton(2, 1, 3, 0, 0, {onmousedown = d})"), ERR_LAYERRANGE);
  post_button(1, 1, 5, 5);
  ok("CheckEvent()");
  EXPECT_EQ(text("action"), "OnMouseDown");
  EXPECT_EQ(number("layer"), 2);
  EXPECT_EQ(text("layername"), "bar");
  // A hidden layer's button reacts only with the when-hidden flag.
  g_layer_visible = 0;
  // Clears the text left by the first click, so that an empty action proves the handler stayed
  // silent.
  ok("action = \"\"");
  post_button(1, 1, 5, 5);
  ok("CheckEvent()");
  EXPECT_EQ(text("action"), "");
  button_remove_for_layer(s, display.bgpic, kLayer);
  EXPECT_EQ(display.bgpic->first, nullptr);
}

}  // namespace
