// Inside the sound output: the channel-table lock held for a scope, and the
// notes by which the mixer's notifications reach a channel. A buffer's
// notify target carries the channel's index and the serial of the buffer's
// use of the channel; a note that arrives after the channel moved on to
// another buffer finds another serial and is dropped.
#pragma once

#include <cstdint>

#include "platform/audio_channel.h"

struct Lock;

constexpr uint32_t kNoteSerialMask = 0x7FFF;

// Holds the table's lock (when there is a table) for its scope.
class TableLock {
 public:
  TableLock();
  ~TableLock();
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

 private:
  Lock* lock_;
};

// A new serial for the channel's next buffer: the buffer's notify target.
int channel_note_target(AudioChannel* channel);
// Notes still on their way for the channel's last buffer are dropped.
void channel_drop_notes(AudioChannel* channel);
// The mixer's notify function (audio thread): counts the notes, pokes the
// main loop's inbox.
void audio_mixer_notify(void* user, int target, uint32_t count);
