// The tracker module player: reading the file into the state, the rows and
// their effects, the ticks and the mixer.
#include "media/sound/module_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/applet/byte_reader.h"

namespace {

// The period of each note in the 16 finetune rows (0 to 7, then -8 to -1).
constexpr int16_t kPeriods[16][36] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339,
     320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
};

constexpr uint8_t kSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                               255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};
constexpr uint8_t kInvertSpeed[16] = {0, 5, 6, 7, 8, 10, 11, 13, 16, 19, 22, 26, 32, 43, 64, 128};

// The clock that turns periods into steps, kept as this player always had
// it: 0.9 % above the PAL clock other players use, so tones sound that much
// sharper here.
constexpr int64_t kClock = 1172874197;
// The last index of a kPeriods row: 36 notes, from the lowest pitch to the highest, so periods
// fall as the index rises.
constexpr int kLastNote = 35;
// The ends of the untuned first row; slides and vibrato are clamped to them.
constexpr int32_t kMinPeriod = 113, kMaxPeriod = 856;
// One sample byte in fixed point. Voice positions, steps, sample lengths and loop bounds all use
// this scale, and shifting right by MODULE_FRACTION_BITS gives the byte index.
constexpr int64_t kOne = int64_t{1} << MODULE_FRACTION_BITS;

size_t align8(size_t n) { return (n + 7) & ~size_t{7}; }

// What the file holds where: its pattern count and each sample's bytes
// (their start and how many the file holds of them). False when the file
// cannot hold its patterns.
struct SampleSpan {
  uint64_t offset;
  size_t bytes;
};
// spans is indexed by sample number from 1, as notes name samples; entry 0 stands for no sample.
struct ModuleLayout {
  int32_t patterns;
  SampleSpan spans[MODULE_SAMPLES + 1];
};

bool module_layout(const ByteSource& source, ModuleLayout* l)
{
  // The order table follows a 20-byte title, 31 sample headers of 30 bytes, the song length and
  // one more byte: 20 + 930 + 2 = 952.
  ByteReader orders(source, 952);
  uint8_t table[MODULE_ORDERS];
  if (!orders.read(table, sizeof table) || source.size < MODULE_HEADER_BYTES) return false;
  // The maximum is taken over the whole table, not just the song's length, so an order entry can't
  // index past the notes. A highest entry of 9 means 10 patterns.
  l->patterns = *std::max_element(table, table + MODULE_ORDERS) + 1;
  ByteReader patterns(source, MODULE_HEADER_BYTES);
  if (!patterns.skip(uint64_t(l->patterns) * MODULE_PATTERN_BYTES)) return false;
  uint64_t at = patterns.pos();
  for (int i = 1; i <= MODULE_SAMPLES; i++) {
    ByteReader header(source, 20 + uint64_t(i - 1) * 30 + 22);
    // Lengths are stored in 16-bit words, hence the doubling.
    const uint64_t declared = uint64_t{header.u16()} * 2;
    // A cut file shortens its samples instead of failing: 4000 bytes declared with 1500 left give
    // 1500, and later samples get 0. The offset still advances by the declared length, which keeps
    // each following sample at its proper place.
    l->spans[i] = {at, at < source.size ? static_cast<size_t>(std::min(declared, source.size - at)) : 0};
    at += declared;
  }
  return true;
}

// Looks for an exact match in the untuned row: 428 gives 12. A period that isn't in the table
// gives the highest note.
int note_index(int32_t period)
{
  for (int i = 0; i <= kLastNote; i++)
    if (kPeriods[0][i] == period) return i;
  return kLastNote;
}

// Fixed-point bytes to advance per internal sample. At an internal rate of 88200, period 428 gives
// 428 * 88200 / 50 = 754992 and a step of 1553; half the period gives about twice the step. A step
// of 0 holds the voice on its byte.
int64_t step_of(const ModuleState* m, int32_t period)
{
  if (period <= 0) return 0;
  const int64_t divisor = int64_t{period} * m->internal_rate / 50;
  return divisor > 0 ? kClock / divisor : 0;
}

// position runs from 0 to 63. The sine table holds half a wave, and the second half is its
// negative. The ramp climbs from 0 to 248, drops to -256 at position 32 and ends at -8. Waves 1
// and 3 both use the ramp.
int32_t wave_value(int32_t wave, int32_t position)
{
  switch (wave & 3) {
    case 0: return position < 32 ? kSine[position & 31] : -int32_t{kSine[position & 31]};
    case 2: return position < 32 ? 255 : -255;
    default: return position < 32 ? position * 8 : position * 8 - 512;
  }
}

// module_render goes silent on song_ends when MODULE_SILENT_AFTER_END is set; otherwise the song
// just goes on from where it jumped.
void count_song_end(ModuleState* m)
{
  m->flags |= MODULE_SONG_ENDED;
  m->song_ends++;
}

// B, D, the end of a pattern and jumps: positions past the song wrap to 0.
void go_to_position(ModuleState* m, int32_t position, int32_t row)
{
  if (position >= m->song_length) {
    position = 0;
    count_song_end(m);
  }
  // Relaxed order is enough: module_position reads these two as separate numbers, and no other
  // data is published through them.
  m->song_position.store(position, std::memory_order_relaxed);
  m->row.store(row, std::memory_order_relaxed);
}

// The invert loop: turns one byte of the sample's loop over per run of the
// accumulator, in the state's own copy of the sample.
void invert_loop(ModuleState* m, ModuleVoice* v)
{
  // glissando holds two settings: E3y stores its value in the low four bits, EFy in the high four.
  // Below 16 there is no invert speed.
  if (v->glissando < 16) return;
  v->invert_accumulator += kInvertSpeed[(v->glissando >> 4) & 15];
  // The loop is touched only when the sum reaches a multiple of 8: a speed of 8 acts on each row,
  // a speed of 10 on each fourth (10, 20, 30, 40).
  if (v->invert_accumulator & 7) return;
  v->invert_accumulator = 0;
  ModuleSample& s = m->samples[v->sample];
  const int64_t loop_bytes = s.loop_length >> MODULE_FRACTION_BITS;
  if (++v->invert_position >= loop_bytes) v->invert_position = 0;
  const int64_t at = (s.loop_start >> MODULE_FRACTION_BITS) + v->invert_position;
  // Loops that begin at byte 0 are left alone, and so are bytes past the data held.
  if (s.loop_start != 0 && at < (s.length >> MODULE_FRACTION_BITS)) {
    int8_t* bytes = const_cast<int8_t*>(s.data);
    bytes[at] = static_cast<int8_t>(~bytes[at]);
  }
  // A silent voice stays silent.
  if (v->position >= 0) {
    v->position += int64_t{v->invert_position} << MODULE_FRACTION_BITS;
    v->offset = v->position;
  }
}

// Collected while the voices of one row are processed and applied by next_row afterwards. When two
// channels set the same field, the later channel wins.
struct RowJumps {
  int32_t position = -1;  // B
  bool next_position = false;  // D without a valid row
  int32_t loop_row = -1;  // E6y
};

// Runs once per row, after row_voice has set up the note and cleared the running effects. It
// mostly stores settings that tick_period and tick_volume then apply on each tick.
void row_effect(ModuleState* m, ModuleVoice* v, const ModuleNote& n, int64_t old_position, RowJumps* jumps)
{
  const int32_t p = n.param, x = n.x, y = n.y;
  const bool period = n.period != 0;
  switch (n.effect) {
    case 0x0:
      if (p) v->arpeggio = p;
      break;
    case 0x1:
    case 0x2:
      // A smaller period is a higher pitch, so effect 1 slides up with a negative step. The skip
      // flag keeps the row's first tick from sliding.
      v->porta_step = n.effect == 1 ? -p : p;
      v->flags |= MODULE_VOICE_SKIP_TICK;
      break;
    case 0x3:
    case 0x5:
      if (n.effect == 3) {
        if (p) v->porta_speed = p;
      } else {
        // The high digit wins when it isn't zero: 0x25 slides up by 2, 0x05 down by 5.
        v->volume_slide = p > 15 ? x : -y;
      }
      if (period) v->target_period = module_period(n.period, v->finetune, 0);
      if (v->porta_speed) {
        v->flags |= MODULE_VOICE_TONE_PORTA | MODULE_VOICE_SKIP_TICK;
      }
      break;
    case 0x4:
      // A zero digit keeps the depth or speed of an earlier vibrato. row_voice clears only
      // vibrato_running, so effect 6 can resume with the stored speed.
      if (y) v->vibrato_depth = y;
      if (x) v->vibrato_speed = x;
      v->vibrato_running = v->vibrato_speed;
      v->flags |= MODULE_VOICE_SKIP_TICK;
      break;
    case 0x6:
      v->volume_slide = p > 15 ? x : -y;
      v->vibrato_running = v->vibrato_speed;
      v->flags |= MODULE_VOICE_SKIP_TICK;
      break;
    case 0x7:
      // tick_volume shifts the product by 8 where vibrato shifts by 7. With y = 4 the depth is 8,
      // and a wave peak of 255 changes the volume by 255 * 8 >> 8 = 7.
      if (y) v->tremolo_depth = 2 * y;
      if (x) v->tremolo_speed = x;
      v->tremolo_running = v->tremolo_speed;
      break;
    case 0x9:
      if (period) {
        // Parameter 0x10 starts 16 * 256 = 4096 bytes into the sample. A parameter of 0 uses the
        // stored offset again.
        if (p) v->offset = int64_t{p} * 256 * kOne;
        v->position = v->offset;
      }
      break;
    case 0xA: v->volume_slide = p > 15 ? x : -y; break;
    case 0xB:
      // A jump to the present position or an earlier one counts as the song's end, as the song
      // would loop from there.
      if (m->song_position.load(std::memory_order_relaxed) >= p) {
        m->flags |= MODULE_SONG_ENDED;
        if (m->flags & MODULE_SILENT_AFTER_END) m->song_ends++;
      }
      jumps->position = p;
      break;
    case 0xC: v->volume = std::min(p, 63); break;
    case 0xD:
      // The two digits are read as decimal: 0x12 means row 12. break_row uses 0 for no break, so a
      // break to row 0, or to a row out of range, goes through next_position instead.
      if (p && x * 10 + y < MODULE_ROWS) m->break_row = x * 10 + y;
      else jumps->next_position = true;
      break;
    case 0xE:
      switch (x) {
        case 0x0:
          // An even parameter turns the filter on, an odd one turns it off.
          if (m->flags & MODULE_FILTER_COMMAND) m->filter_on = 1 - (y & 1);
          break;
        case 0x1:
        case 0x2:
          if (y) {
            // A fine slide happens once, here, and not per tick. The target moves along with the
            // period, and the step is recomputed for the new pitch.
            const int32_t d = x == 1 ? -y : y;
            v->period += d;
            v->target_period += d;
            v->step = step_of(m, v->period);
          }
          break;
        case 0x3: v->glissando = y; break;
        case 0x4: v->vibrato_wave = y; break;
        case 0x5:
          if (period) {
            v->finetune = y;
            v->period = v->target_period = v->current_period = module_period(n.period, y, 0);
            v->step = step_of(m, v->period);
            v->position = 0;
          }
          break;
        case 0x6: {
          const int32_t row = m->row.load(std::memory_order_relaxed);
          // The loop's start is marked only in state 0, so passing it again during the repeats
          // changes nothing.
          if (y == 0) {
            if (v->loop_state == 0) {
              v->loop_row = row;
              v->loop_state = 1;
            }
          } else {
            // The count is loaded on the first arrival only. With y = 2 the first two arrivals
            // jump back and the third resets the state, so the rows play three times in all.
            if (v->loop_state != 2) {
              v->loop_count = y;
              v->loop_state = 2;
            }
            if (v->loop_count >= 1) {
              v->loop_count--;
              jumps->loop_row = v->loop_row;
            } else {
              v->loop_state = 0;
            }
          }
          break;
        }
        case 0x7: v->tremolo_wave = y; break;
        case 0x9:
          v->retrigger_interval = y;
          // tick_volume already counts down on the row's first tick, hence the + 1. With y = 3 the
          // counter starts at 4, and the sample restarts on tick 3 and then every 3 ticks.
          v->retrigger_counter = y + 1;
          v->position = 0;
          break;
        case 0xA: v->volume = std::min(v->volume + y, 63); break;
        case 0xB: v->volume = std::max(v->volume - y, 0); break;
        case 0xC: v->cut_counter = y + 1; break;
        case 0xD:
          if (period) {
            v->retrigger_counter = y + 1;
            // The new note has already set the position to 0. Putting the old one back lets the
            // voice play on from there until the counter restarts it on tick y; the interval of 0
            // makes that happen once.
            v->position = old_position;
          }
          break;
        case 0xE: m->pattern_delay = y; break;
        case 0xF: v->glissando = y * 16; break;
        default: break;
      }
      break;
    case 0xF:
      if (p == 0) {
        m->flags |= MODULE_SONG_ENDED;
        if (m->flags & MODULE_SILENT_AFTER_END) m->song_ends++;
      } else if (p < 32) {
        m->speed = p;
      } else {
        m->tempo = p;
        m->samples_per_tick = m->internal_rate * 60 / (p * 24);
      }
      break;
    default: break;
  }
}

void row_voice(ModuleState* m, ModuleVoice* v, const ModuleNote& n, RowJumps* jumps)
{
  const int64_t old_position = v->position;
  const bool period = n.period != 0;
  int32_t sample = n.sample >= 1 && n.sample <= MODULE_SAMPLES ? n.sample : 0;
  bool keep_volume = false;
  v->previous_volume = v->volume;
  if (sample) v->last_sample = sample;
  // A note without a sample number takes the channel's last sample and leaves the volume as it is.
  if (period && !sample && (n.effect == 0x0 || n.effect == 0xC || n.effect == 0xF)) {
    sample = v->last_sample;
    keep_volume = true;
  }
  // Slides start from current_period, so it is brought back to the period here. This must come
  // before the clearing below, because it tests whether the previous row ran a vibrato.
  if (period ? n.effect != 0x3 : (v->vibrato_running && n.effect != 0x4 && n.effect != 0x6))
    v->current_period = v->period;

  v->flags &= ~MODULE_VOICE_TONE_PORTA;
  // Running effects last one row. Speeds, depths and the tone slide's target stay for later rows
  // that leave their parameter at 0.
  v->vibrato_running = v->tremolo_running = 0;
  v->volume_slide = v->porta_step = v->arpeggio = 0;
  v->retrigger_counter = v->retrigger_interval = 0;

  if (sample) {
    if (period) {
      v->sample = sample;
      v->waiting_sample = 0;
    } else {
      // A sample number without a note doesn't cut the sound: voice_byte switches over when the
      // playing sample reaches its loop end.
      v->waiting_sample = sample;
    }
    if (!keep_volume) v->volume = v->out_volume = std::min<int32_t>(m->samples[sample].volume, 63);
    if (period) {
      v->finetune = m->samples[sample].finetune;
      v->position = 0;
    }
  }
  if (period) {
    v->note_period = n.period;
    v->vibrato_position = v->tremolo_position = 0;
    // Effects 3 and 5 keep the present pitch and slide from it to the new note, which row_effect
    // sets as the target.
    if (n.effect != 0x3 && n.effect != 0x5) {
      v->position = 0;
      v->period = v->target_period = v->current_period = module_period(n.period, v->finetune, 0);
      v->step = step_of(m, v->period);
    }
  }
  invert_loop(m, v);
  row_effect(m, v, n, old_position, jumps);
}

// Order of priority: a position jump, then a break or the pattern's end, then a pattern loop, then
// the next row. A position jump also uses break_row, so B and D on one row land on D's row. A
// pattern loop on the last row keeps the pattern from ending.
void next_row(ModuleState* m, const RowJumps& jumps)
{
  const int32_t row = m->row.load(std::memory_order_relaxed);
  const int32_t position = m->song_position.load(std::memory_order_relaxed);
  if (jumps.position >= 0) {
    go_to_position(m, jumps.position, m->break_row);
  } else if (m->break_row || jumps.next_position || (jumps.loop_row < 0 && row >= MODULE_ROWS - 1)) {
    go_to_position(m, position + 1, m->break_row);
  } else if (jumps.loop_row >= 0) {
    m->row.store(jumps.loop_row, std::memory_order_relaxed);
  } else {
    m->row.store(row + 1, std::memory_order_relaxed);
  }
}

void process_row(ModuleState* m)
{
  // The delayed row isn't read again. Its voices run on for another speed ticks, once per unit of
  // delay.
  if (m->pattern_delay) {
    m->pattern_delay--;
    m->tick_counter = m->speed;
    return;
  }
  m->break_row = 0;
  const int32_t position = m->song_position.load(std::memory_order_relaxed);
  const int32_t row = m->row.load(std::memory_order_relaxed);
  const ModuleNote* notes = m->notes + (size_t{m->orders[position]} * MODULE_ROWS + size_t(row)) * MODULE_CHANNELS;
  RowJumps jumps;
  for (int i = 0; i < MODULE_CHANNELS; i++) row_voice(m, &m->voices[i], notes[i], &jumps);
  // Must follow the voice loop, as E60 reads the present row from m->row.
  next_row(m, jumps);
  m->tick_counter = m->speed;
}

// Returns the period to sound for this tick. A slide comes before an arpeggio and an arpeggio
// before vibrato; arpeggio and vibrato leave v->period unchanged.
int32_t tick_period(ModuleState* m, ModuleVoice* v)
{
  if (v->porta_step || (v->flags & MODULE_VOICE_TONE_PORTA)) {
    int32_t p = v->current_period;
    if (v->porta_step) {
      p += v->porta_step;
    } else if (p < v->target_period) {
      // Stops exactly at the target: from 400 towards 428 at speed 16 it goes 416, then 428.
      p = std::min(p + v->porta_speed, v->target_period);
    } else if (p > v->target_period) {
      p = std::max(p - v->porta_speed, v->target_period);
    }
    p = std::clamp(p, kMinPeriod, kMaxPeriod);
    v->period = v->current_period = p;
    // The slide is heard in note steps while current_period keeps the exact value. The rows fall,
    // so the first entry not above p is taken: 410 sounds as 404 without finetune.
    if (v->glissando) {
      for (int i = 0; i <= kLastNote; i++)
        if (kPeriods[v->finetune & 15][i] <= p) {
          v->period = kPeriods[v->finetune & 15][i];
          break;
        }
    }
    return v->period;
  }
  if (v->arpeggio) {
    // tick_counter has already been decremented: at speed 6 it runs 5, 4, 3, 2, 1, 0. Parameter
    // 0x47 therefore adds 7, 4 and 0 notes in turn.
    const int phase = m->tick_counter % 3;
    if (phase == 0) return v->period;
    const int32_t offset = phase == 1 ? v->arpeggio >> 4 : v->arpeggio & 15;
    return module_period(v->note_period, v->finetune, offset);
  }
  if (v->vibrato_running) {
    // A depth of 8 at the wave's peak of 255 adds 2040 >> 7 = 15 to the period.
    const int32_t p = v->period + (wave_value(v->vibrato_wave, v->vibrato_position) * v->vibrato_depth >> 7);
    v->vibrato_position = (v->vibrato_position + v->vibrato_running) % 64;
    return std::clamp(p, kMinPeriod, kMaxPeriod);
  }
  return v->period;
}

void tick_volume(ModuleVoice* v)
{
  if (v->volume_slide) v->volume = std::clamp(v->volume + v->volume_slide, 0, 63);
  // Tremolo changes only out_volume, so the voice's own volume is intact when the effect ends.
  v->out_volume = v->volume;
  if (v->tremolo_running) {
    v->out_volume =
        std::clamp(v->volume + (wave_value(v->tremolo_wave, v->tremolo_position) * v->tremolo_depth >> 8), 0, 63);
    v->tremolo_position = (v->tremolo_position + v->tremolo_running) % 64;
  }
  if (v->cut_counter) {
    // The cut clears volume too, so the voice stays mute until something sets its volume again.
    if (v->cut_counter == 1) v->volume = v->out_volume = 0;
    v->cut_counter--;
  }
  if (v->retrigger_counter) {
    if (v->retrigger_counter == 1) {
      v->position = 0;
      v->retrigger_counter = v->retrigger_interval;
    } else {
      v->retrigger_counter--;
    }
  }
}

// The voice's next byte, its loop and end applied first; false when silent.
bool voice_byte(ModuleState* m, ModuleVoice* v, int32_t* value)
{
  if (v->position < 0 || v->sample == 0) return false;
  // The second pass checks the position against the waiting sample's own loop and length after a
  // switch. Without it the position could lie past the new sample's data.
  for (int pass = 0; pass < 2; pass++) {
    const ModuleSample& s = m->samples[v->sample];
    // A loop of two bytes or less counts as no loop, and the sample then plays once.
    if (s.loop_length > 2 * kOne) {
      if (v->position < s.loop_end) break;
      // The remainder copes with a step longer than the loop: with a loop of 50 bytes from 100,
      // position 157 becomes 107.
      v->position = s.loop_start + (v->position - s.loop_start) % s.loop_length;
      if (!v->waiting_sample) break;
      // The waiting sample takes over at the old one's loop end.
      v->sample = v->waiting_sample;
      v->waiting_sample = 0;
    } else {
      if (v->position < s.length) break;
      // -1 marks the voice silent until a note or a retrigger sets a position again.
      v->position = -1;
      return false;
    }
  }
  const ModuleSample& s = m->samples[v->sample];
  *value = s.data[v->position >> MODULE_FRACTION_BITS];
  return true;
}

float filter_stage(float x, float* px, float* py, float a, float d)
{
  // A first-order low-pass. px and py hold the stage's last input and output, so each stage on
  // each side needs its own pair.
  const float y = (x + *px) * a + *py * d;
  *px = x;
  *py = y;
  return y;
}

int32_t clamp16(int32_t v) { return std::clamp(v, -32768, 32767); }

}  // namespace

int32_t module_period(int32_t note_period, int32_t finetune, int32_t offset)
{
  // The note is found in the untuned row and its period read from the finetune's row: 428 with
  // finetune 1 and offset 4 is index 16, period 337. Offsets past the top stay on the last note.
  const int index = std::min(note_index(note_period) + std::max(offset, 0), kLastNote);
  return kPeriods[finetune & 15][index];
}

// Called twice: with m null it returns the bytes needed, then with a block of that size it fills
// it and returns 1. Both calls return 0 for a file that can't hold its patterns. The block holds
// the state, then the notes, then the samples.
size_t module_init(ModuleState* m, const uint8_t* file, size_t length, int32_t output_rate)
{
  if (!file) return 0;
  MemorySource memory{file, length};
  const ByteSource source = memory.source();
  ModuleLayout layout{};
  if (!module_layout(source, &layout)) return 0;
  size_t sample_bytes = 0;
  for (int i = 1; i <= MODULE_SAMPLES; i++) sample_bytes += layout.spans[i].bytes;
  const size_t notes = size_t(layout.patterns) * MODULE_ROWS * MODULE_CHANNELS;
  const size_t header = align8(sizeof(ModuleState));
  if (!m) return header + notes * sizeof(ModuleNote) + sample_bytes;

  new (m) ModuleState{};
  m->notes = reinterpret_cast<ModuleNote*>(reinterpret_cast<uint8_t*>(m) + header);
  m->sample_copy = reinterpret_cast<int8_t*>(m) + header + notes * sizeof(ModuleNote);
  m->file = file;
  m->file_length = length;
  // The bounds prevent a division by 0 and keep internal_rate * 60 within 32 bits: at most 2097152
  // * 60, about 126 million.
  m->output_rate = std::clamp<int32_t>(output_rate, 1, 1 << 20);
  m->patterns = static_cast<uint16_t>(layout.patterns);
  // Everything read below lies inside what module_layout checked.
  ByteReader r(source, 0);
  r.read(m->title, 20);
  struct Loop {
    uint16_t start, length;
  } loops[MODULE_SAMPLES + 1] = {};
  for (int i = 1; i <= MODULE_SAMPLES; i++) {
    ModuleSample& s = m->samples[i];
    r.read(s.name, 22);
    r.u16();  // the length, in the layout
    s.finetune = r.u8() & 0x0F;
    s.volume = r.u8();
    loops[i].start = r.u16();
    loops[i].length = r.u16();
  }
  // At least 1, so that position 0 is always inside the song.
  m->song_length = static_cast<uint16_t>(std::clamp<int>(r.u8(), 1, MODULE_ORDERS));
  r.skip(1);
  r.read(m->orders, MODULE_ORDERS);
  r.skip(4);  // the tag
  for (size_t i = 0; i < notes; i++) {
    uint8_t in[4] = {};
    r.read(in, 4);
    ModuleNote& n = m->notes[i];
    // Period and sample number are split over the bytes: 11 AC 2C 20 (hex) gives period 0x1AC =
    // 428, sample 0x12 = 18, effect C and parameter 0x20.
    n.period = (in[0] & 0x0F) << 8 | in[1];
    n.sample = (in[0] & 0xF0) | in[2] >> 4;
    n.effect = in[2] & 0x0F;
    n.param = in[3];
    n.x = in[3] >> 4;
    n.y = in[3] & 0x0F;
  }
  int8_t* copy = m->sample_copy;
  for (int i = 1; i <= MODULE_SAMPLES; i++) {
    ModuleSample& s = m->samples[i];
    r.seek(layout.spans[i].offset);
    r.read(copy, layout.spans[i].bytes);
    s.data = copy;
    copy += layout.spans[i].bytes;
    s.length = static_cast<int64_t>(layout.spans[i].bytes) * kOne;
    // Loop bounds are stored in words, like the lengths, so they are doubled before scaling.
    s.loop_start = int64_t{loops[i].start} * 2 * kOne;
    s.loop_length = int64_t{loops[i].length} * 2 * kOne;
    // Loops stay inside what the file holds of the sample.
    if (s.loop_start >= s.length) s.loop_start = s.loop_length = 0;
    // voice_byte wraps only at loop_end, so an end past the data would read into the next sample's
    // bytes.
    if (s.loop_start + s.loop_length > s.length) s.loop_length = s.length - s.loop_start;
    s.loop_end = s.loop_start + s.loop_length;
  }
  m->flags = MODULE_FILTER_COMMAND;
  m->master_volume = 256;
  // The mixer runs at twice the output rate, and module_render joins each two samples into one
  // frame.
  m->internal_rate = 2 * m->output_rate;
  for (int i = 0; i < MODULE_CHANNELS; i++) {
    m->voices[i].position = -1;
    // 255 puts a voice wholly on the left and 0 wholly on the right: voices 1 and 2 left, the
    // others right.
    m->voices[i].panning = i == 1 || i == 2 ? 255 : 0;
  }
  m->speed = 6;
  m->tempo = 125;
  m->samples_per_tick = m->internal_rate / 50;
  const double x = std::atan(12566.370614359172 / m->output_rate);
  const double d = (1 - x) / (1 + x);
  m->filter_d = static_cast<float>(d);
  // With a at half of 1 - d, a constant input comes out of filter_stage at its own level.
  m->filter_a = static_cast<float>((1 - d) * 0.5);
  return 1;
}

void module_tick(ModuleState* m)
{
  // A new row is read when the last one's ticks are used up, and process_row sets the counter
  // again, so the decrement below never starts from 0.
  if (m->tick_counter == 0) process_row(m);
  m->tick_counter--;
  for (ModuleVoice& v : m->voices) {
    // Such a voice keeps its step for this one tick; the flag is cleared so that the slide or
    // vibrato begins on the next.
    if (v.flags & MODULE_VOICE_SKIP_TICK) {
      v.flags &= ~MODULE_VOICE_SKIP_TICK;
    } else {
      v.step = step_of(m, tick_period(m, &v));
    }
    tick_volume(&v);
  }
}

void module_render(ModuleState* m, int16_t* out, int frames)
{
  // Taking and clearing the request in one exchange means that one stored meanwhile isn't lost.
  // The current row still finishes its ticks before the row at the new position is read.
  const uint32_t jump = m->jump.exchange(0, std::memory_order_acquire);
  if (jump & MODULE_JUMP_PENDING) go_to_position(m, static_cast<int32_t>(jump & 0xFF), 0);
  int32_t left_pair = 0, right_pair = 0;
  for (int64_t i = 0; i < int64_t{frames} * 2; i++) {
    int32_t left = 0, right = 0;
    // After the end in this mode, ticks and voices stand still and the buffer is filled with
    // zeros.
    if (!((m->flags & MODULE_SILENT_AFTER_END) && m->song_ends)) {
      if (m->tick_samples >= m->samples_per_tick) {
        // Subtracting keeps the surplus when a tempo change has just made the tick shorter.
        m->tick_samples -= m->samples_per_tick;
        module_tick(m);
      }
      m->tick_samples++;
      for (ModuleVoice& v : m->voices) {
        int32_t byte = 0;
        if (!voice_byte(m, &v, &byte)) continue;
        // A byte of -128 at volume 63 and panning 255 gives -2056320. Two such voices on one side
        // come to -32130 after the shift by 7, which still fits 16 bits.
        const int32_t value = byte * v.out_volume;
        left += value * v.panning;
        right += value * (255 - v.panning);
        v.position += v.step;
      }
      left >>= 7;
      right >>= 7;
      if (m->filter_on) {
        float l = static_cast<float>(left), r = static_cast<float>(right);
        l = filter_stage(l, &m->filter_x[0][0], &m->filter_y[0][0], m->filter_a, m->filter_d);
        l = filter_stage(l, &m->filter_x[0][1], &m->filter_y[0][1], m->filter_a, m->filter_d);
        r = filter_stage(r, &m->filter_x[1][0], &m->filter_y[1][0], m->filter_a, m->filter_d);
        r = filter_stage(r, &m->filter_x[1][1], &m->filter_y[1][1], m->filter_a, m->filter_d);
        left = static_cast<int32_t>(std::clamp(l, -32768.0f, 32767.0f));
        right = static_cast<int32_t>(std::clamp(r, -32768.0f, 32767.0f));
      }
      left = clamp16(left);
      right = clamp16(right);
    }
    left_pair += left;
    right_pair += right;
    // At a master volume of 256 the shift by 9 gives the mean of the pair: 1000 and 2000 make 3000
    // * 256 >> 9 = 1500.
    if (i & 1) {
      *out++ = static_cast<int16_t>(m->master_volume * left_pair >> 9);
      *out++ = static_cast<int16_t>(m->master_volume * right_pair >> 9);
      left_pair = right_pair = 0;
    }
  }
}

int32_t module_position(ModuleState* m, int question, int32_t value)
{
  switch (question) {
    case 0:
      // Only records the wish, and module_render carries it out at its next call, so until then
      // questions 1 and 2 answer with the old place. The pending bit tells a jump to position 0
      // from no request, and a second request replaces the first.
      m->jump.store(MODULE_JUMP_PENDING | static_cast<uint32_t>(std::clamp(value, 0, 255)), std::memory_order_release);
      return 0;
    case 1: return m->row.load(std::memory_order_relaxed);
    case 2: return m->song_position.load(std::memory_order_relaxed);
    default: return -1;
  }
}
