// Musics: sounds decoded while they play. A MUSIC object holds a sound
// stream read frame by frame by its audio channel (kind 1: a file or a
// custom stream the script fills), or a tracker module the module player
// renders (kind 2). This is the record, the music list, the play states
// with the current and the paused music, and starting, stopping, freeing
// and querying a music; the commands are in music_commands.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"
#include "core/objects/object_registry.h"

struct VmState;
struct SoundStream;
struct ModuleState;

enum MusicKind : int32_t { MUSIC_STREAM = 1, MUSIC_MODULE = 2 };
enum MusicState : int32_t { MUSIC_STOPPED = 0, MUSIC_PLAYING = 1, MUSIC_PAUSED = 2 };

// The module player runs at this output rate.
constexpr int32_t MUSIC_MODULE_RATE = 48000;

struct MusicRecord {
  ObjectHeader header;      // OBJ_MUSIC
  char* file;               // owned; NULL for a custom stream
  SoundStream* stream;      // kind 1
  ModuleState* module;      // kind 2, over module_data
  uint8_t* module_data;     // the module file, kept for initialising again
  size_t module_bytes;
  MusicKind kind;
  int32_t state;            // MusicState
  int32_t volume;           // 0..64
  int32_t times;            // passes to play, set at each start; 0 without end
  int32_t passes;           // 1 after a stop; the count reached when paused
  int32_t custom;           // made by CreateMusic
  int32_t seekable, subsongs, subsong;  // subsong 1-based
  int32_t channel;          // the "channel" option of the last start, 1-based; 0 for any
  const void* loader;       // as sound_stream_open gives it
  char adapter[256];
};

// What music_stream_open made of a file.
struct MusicSource {
  MusicKind kind;
  SoundStream* stream;
  ModuleState* module;
  uint8_t* module_data;
  size_t module_bytes;
  int32_t seekable, subsongs;
  const void* loader;
};

// ---- Opening ----------------------------------------------------------------------------
// Opens file as a music stream (subsong index from 0): a module is read
// into memory (at most the bytes a module can use) and its player state
// built at 48000 Hz. The stream's errors; ERR_OPENSOUND2 for a module too
// short for its patterns, ERR_MEM.
ErrorCode music_stream_open(const char* file, const char* loaders, const char* adapter, int32_t subsong,
                            MusicSource* out);
// Frees the stream or the module of a source.
void music_source_free(MusicSource* source);
// Appends a record over source under ref (or an automatic handle): volume
// 64, passes 1, subsong 1. NULL when out of memory (the source is freed).
MusicRecord* music_record_add(ObjectRef ref, bool automatic, const char* file, MusicSource* source,
                              const char* adapter);

// ---- The list and the library state -----------------------------------------------------
ObjectHeader** music_list();
// 0, ERR_FINDARRAY for an automatic handle, ERR_FINDMUSIC with the id stored.
ErrorCode music_find(ObjectRef ref, MusicRecord** out);
// The one most recently started and still playing; the one most recently paused.
MusicRecord* music_current();
MusicRecord* music_paused();
// 1 while the script's FillMusicBuffer handler runs.
int music_in_callback();

// ---- Playing ------------------------------------------------------------------------------
// Starts the music on a channel with its times, passes, volume and channel;
// it becomes the current music, state 1. A custom stream marked for a
// refill asks its handler for two seconds first.
ErrorCode music_start(VmState* s, MusicRecord* music);
// StopMusic (keep 0) and PauseMusic (keep 1); ERR_NOCALLBACK inside a
// FillMusicBuffer handler.
ErrorCode music_stop(VmState* s, MusicRecord* music, int keep);
// The music played to its end: state 0, no longer the current music.
void music_mark_stopped(MusicRecord* music);
// The row (1) or song position (2) of a module playing on a channel, -1
// otherwise; 0 sets the module's jump to song position value.
int32_t music_module_position(MusicRecord* music, int question, int32_t value);

// ---- Freeing ------------------------------------------------------------------------------
// CloseMusic: ERR_NOCALLBACK for a playing music inside a FillMusicBuffer
// handler; a numbered id that is not found is ERR_FINDMUSIC.
ErrorCode music_free_by_id(VmState* s, ObjectRef ref);
// Unlinks, stops and frees the record; with object data, its object data too.
void music_free_record(VmState* s, MusicRecord* music, int object_data);
void music_free_all(VmState* s);

// ---- Questions ----------------------------------------------------------------------------
// music_query's questions.
enum MusicQuestion : int {
  MUSICQ_DURATION = 0, MUSICQ_POSITION = 1, MUSICQ_FORMAT_NAME = 2, MUSICQ_FORMAT = 3,
  MUSICQ_FREQUENCY = 4, MUSICQ_BIT_RATE = 5,
};
// A number for every question but MUSICQ_FORMAT_NAME, whose text goes to
// *name; -1 for a question a module does not answer.
int64_t music_query(const MusicRecord* music, MusicQuestion question, const char** name);

// Installs the channels' music seams and the dispatcher's data request.
void music_install();
