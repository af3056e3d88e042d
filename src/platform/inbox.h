// The main loop's inbox: everything other threads ask of the main thread, as
// flags under one mutex. It stands where a wait on an array of events would:
// the fixed slots keep their order, every audio channel has a count of its
// notifications (two notifications before a pass are two, not one), and
// other modules register flags of their own with a handler the pass runs.
//
// The mutex is innermost: a poster may hold any other lock; nothing is called
// while it is held. After every post the poke function (the SDL layer's
// coalesced wake-up event while video runs) is called outside the mutex, so
// a wait inside SDL ends too.
#pragma once

#include <cstdint>
#include <vector>

// The fixed slots, handled in this order by a pass.
enum : int {
  INBOX_WAKE = 0,              // one pass: a thread queued work for the script
  INBOX_POINTER_MOVED = 1,     // the cursor position changed
  INBOX_REQUEST = 2,           // a GUI request waits (platform/gui_request.h)
  INBOX_SCRIPT_END = 3,        // the script thread (or the adapter event thread) ended
  INBOX_ADAPTER_LOOP_END = 4,  // adapter mode: the script returned on the main thread
  INBOX_SLOT_COUNT = 5,
};
constexpr int INBOX_FLAG_MAX = 16;

// What one take found: a bit per slot and per registered flag, and per
// channel the notifications since the last take (index = channel number).
struct InboxTake {
  uint32_t slots = 0;
  uint32_t flags = 0;
  std::vector<uint32_t> channel_counts;  // kept by the caller: reused without allocation
  uint32_t channel_total = 0;
};

// Any thread: sets a slot.
void inbox_post(int slot);
// Any thread: one more notification of an audio channel (>= 0). Call
// inbox_reserve_channels first where no allocation may happen (an audio
// callback); a channel beyond the reserve grows the table.
void inbox_channel_post(int channel);
void inbox_reserve_channels(int count);
// Registers a flag of another module; its handler runs on the main thread
// in a pass that took the flag, after the slots and channels, without the
// display-state lock. The flag's number, -1 when all are taken. Start-up only.
int inbox_flag_register(void (*handler)());
void inbox_flag_post(int flag);
// The handler of channel notifications (the sound output's
// channel_event_signalled): called per channel with its count.
void inbox_set_channel_handler(void (*handler)(int channel, uint32_t count));

// The main thread: takes and clears everything pending.
void inbox_take(InboxTake* out);
// Runs the handlers of the channels and flags in a take, in order.
void inbox_run_handlers(const InboxTake& take);
// Blocks until something is pending or timeout_ms passed (< 0: no limit);
// 1 when something is pending. Takes nothing.
int inbox_wait(int timeout_ms);
int inbox_pending();

// Called after every post, outside the mutex; NULL for none.
void inbox_set_poke(void (*poke)());
// Clears every slot, flag and count (start of a loop, tests). Handlers stay.
void inbox_clear();
