// The tracker module player: four-channel modules ("M.K." at offset 1080)
// rendered into 16-bit stereo at an output rate. It mixes at twice the
// output rate and averages each pair of internal samples into one frame.
//
// Pure: it allocates nothing, takes no lock and calls nothing outside.
// The caller asks module_init for the size of the state a file needs,
// allocates one block of it and lets module_init fill it; the patterns and
// a copy of the sample data (the invert loop writes into it) follow the
// header in that block. The file data stay the caller's and must outlive
// the state: a stopped module is initialised again from them.
//
// Rendering runs on the output's thread; the script thread only reads the
// row and song position and sets a jump, which are atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr int MODULE_CHANNELS = 4;
constexpr int MODULE_ROWS = 64;
constexpr int MODULE_SAMPLES = 31;
constexpr int MODULE_ORDERS = 128;
constexpr size_t MODULE_HEADER_BYTES = 1084;
constexpr size_t MODULE_PATTERN_BYTES = 1024;
constexpr size_t MODULE_MAX_SAMPLE_BYTES = 131070;  // 65535 words
// The most a module can use: the header, 256 patterns and 31 full samples.
constexpr size_t MODULE_MAX_FILE_BYTES =
    MODULE_HEADER_BYTES + 256 * MODULE_PATTERN_BYTES + MODULE_SAMPLES * MODULE_MAX_SAMPLE_BYTES;

// Positions, lengths and steps are bytes x 16384 (18.14 fixed point).
constexpr int MODULE_FRACTION_BITS = 14;

struct ModuleNote {
  int32_t period;
  int32_t sample;  // 1..31, 0 for none
  uint8_t effect, x, y, param;
};

struct ModuleSample {
  char name[23];
  const int8_t* data;  // inside the state's own copy
  int64_t length, loop_start, loop_length, loop_end;
  uint8_t finetune;  // 0..15
  uint8_t volume;    // 0..64
};

struct ModuleVoice {
  int32_t sample;       // the current sample, 0 for none
  int32_t last_sample;  // the last sample number given
  int64_t position;     // negative: silent
  int32_t period;
  int64_t step;
  int64_t offset;       // the remembered sample offset (9xx)
  int32_t porta_step;
  int32_t volume, previous_volume, out_volume;  // 0..63
  int32_t volume_slide;
  int32_t finetune;
  uint32_t flags;       // MODULE_VOICE_*
  int32_t porta_speed, target_period, current_period;
  int32_t retrigger_interval, cut_counter, retrigger_counter;
  int32_t arpeggio;
  int32_t note_period;
  int32_t vibrato_speed, vibrato_depth, vibrato_running, vibrato_position;
  int32_t tremolo_depth, tremolo_speed, tremolo_running, tremolo_position;  // the depth x 2
  int32_t vibrato_wave, tremolo_wave;
  int32_t glissando;    // E3y's value, or EFy's y x 16 for the invert loop
  int32_t invert_accumulator, invert_position;
  int32_t waiting_sample;  // switched to at the loop end, 0 for none
  int32_t loop_row, loop_count, loop_state;
  int32_t panning;      // 0..255: the weight on the left
};
constexpr uint32_t MODULE_VOICE_SKIP_TICK = 1;   // no period effects on this tick
constexpr uint32_t MODULE_VOICE_TONE_PORTA = 2;  // tone portamento runs

// Song flags.
constexpr uint32_t MODULE_SILENT_AFTER_END = 1;  // never set by module_init
constexpr uint32_t MODULE_FILTER_COMMAND = 4;    // E0y is obeyed
constexpr uint32_t MODULE_SONG_ENDED = 8;        // ended or jumped back at least once

struct ModuleState {
  char title[21];
  uint16_t patterns, song_length;
  ModuleSample samples[MODULE_SAMPLES + 1];  // 1..31; 0 is the empty sample
  ModuleVoice voices[MODULE_CHANNELS];
  uint8_t orders[MODULE_ORDERS];
  ModuleNote* notes;    // patterns x 64 rows x 4 voices, after the header
  int8_t* sample_copy;  // the samples, after the notes
  // The song.
  uint32_t flags;
  int32_t internal_rate, master_volume;
  std::atomic<int32_t> song_position, row;
  int32_t speed, tempo;
  int32_t samples_per_tick, tick_samples;
  int32_t tick_counter, pattern_delay, break_row;
  int32_t filter_on;
  int32_t song_ends;
  float filter_a, filter_d;
  float filter_x[2][2], filter_y[2][2];  // [side][stage]
  // The jump module_position sets: MODULE_JUMP_PENDING | position.
  std::atomic<uint32_t> jump;
  // The file, kept for initialising again.
  const uint8_t* file;
  size_t file_length;
  int32_t output_rate;
};
constexpr uint32_t MODULE_JUMP_PENDING = 0x100;

// With state NULL: the size of the block the file needs, 0 when it is no
// module that can play (too short for its patterns). With a state of that
// size: fills it and returns 1 (0 for such a file).
size_t module_init(ModuleState* state, const uint8_t* file, size_t length, int32_t output_rate);
// frames of 16-bit stereo, left first; a pending jump is taken first.
void module_render(ModuleState* state, int16_t* buffer, int frames);
// One tick: a row when one is due, then the effects of the tick.
void module_tick(ModuleState* state);
// The row (1) or the song position (2); 0 sets the jump to song position
// value, row 0, for the next rendering (the result is 0).
int32_t module_position(ModuleState* state, int question, int32_t value);
// The period of the same note in finetune row, offset entries further (at
// most entry 35); a period not in row 0 counts as entry 35.
int32_t module_period(int32_t note_period, int32_t finetune, int32_t offset);
