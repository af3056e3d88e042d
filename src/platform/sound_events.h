// The sound-event queue: notices that threads other than the script's (sound
// channels, the watcher of a started program) post for the event dispatcher.
// Kinds: 5 sample end, 6 sample loop, 7 music end, 8 video end, 10 a program
// started by Run has ended.
#pragma once

#include <cstdint>

enum : int { SOUND_EVENT_RUN_FINISHED = 10 };

struct SoundEvent {
  int kind;
  int32_t object_id;     // the object the notice is about: id, or 0 and
  void* object_handle;   // the record's address
  double time;
  int starts;
  void* payload;
};

// Appends a notice (any thread); with wake set the main loop runs a pass.
void sound_event_post(const SoundEvent& event, int wake);
// Takes the oldest notice; 0 when there is none.
int sound_event_take(SoundEvent* out);
// Drops every notice whose payload is payload (its owner goes away).
void sound_event_drop_payload(const void* payload);
