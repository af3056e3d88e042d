// The music commands of the "sound" library.
#include "media/sound/music_commands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/error_text.h"
#include "base/mem.h"
#include "base/text_encoding.h"
#include "base/text_util.h"
#include "core/applet/applet_reader.h"
#include "core/args/command_args.h"
#include "core/error/error.h"
#include "core/events/event_dispatcher.h"
#include "core/vm/vm.h"
#include "media/sound/audio_channels.h"
#include "media/sound/custom_stream.h"
#include "media/sound/module_player.h"
#include "media/sound/music_channels.h"
#include "media/sound/music_record.h"
#include "media/sound/sample_commands.h"
#include "media/sound/sample_data.h"
#include "media/sound/sound_args.h"
#include "media/sound/sound_plugins.h"
#include "media/sound/sound_stream.h"
#include "platform/timer.h"
#include "stdlib/system/system_library.h"

namespace {

// Carries out the script commands for music: they check the arguments, find the MusicRecord and
// leave the playing to music_start, music_stop and the stream or module code. The int returned
// holds an error code or the number of pushed values. Most commands refresh the channel states
// first, since a music may have ended since the last call. A custom music has no file:
// cmd_create_music asks the script's handler for the first frames, and cmd_fill_music_buffer,
// which works only inside that handler, converts table data, silence or a sample and appends the
// result to the stream.
constexpr int kMinPitch = 256;

// Every command sees the play states as the channels left them.
ErrorCode music_arg(VmState* s, int index, MusicRecord** out)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, index);
  music_channels_refresh();
  return music_find(ref, out);
}

// The music of argument index, or fallback when the argument is absent
// (ERR_WRONGUSAGE when there is none).
ErrorCode music_or(VmState* s, int index, MusicRecord* fallback, MusicRecord** out)
{
  if (!arg_is_absent(s, index)) return music_arg(s, index, out);
  music_channels_refresh();
  *out = fallback;
  return fallback ? ERR_NONE : ERR_WRONGUSAGE;
}

// A numbered id's old music goes before the new one is made; its error
// (inside a FillMusicBuffer handler) is the command's.
ErrorCode free_numbered(VmState* s, bool automatic, ObjectRef ref)
{
  MusicRecord* old = nullptr;
  // An automatic id has no earlier music behind it, and an unknown number is no error here; both
  // leave nothing to free.
  if (automatic || music_find(ref, &old) != ERR_NONE) return ERR_NONE;
  return music_free_by_id(s, ref);
}

// PlayMusic from its second step on: the options at index (a table of
// "volume", "times" and "channel", or the times).
ErrorCode play(VmState* s, MusicRecord* m, int index)
{
  if (sound_nosound()) return ERR_NONE;
  // Where only one music may play, the current one is stopped and rewound first. This happens even
  // if the checks below then refuse to start m.
  if (MusicRecord* current = music_current(); current && current != m &&
                                              (legacy_single_music() || !require_version(6, 0)))
    if (ErrorCode code = music_stop(s, current, 0)) return code;
  if (m->state == MUSIC_PLAYING) return ERR_MUSPLAYING;
  if (m->state == MUSIC_PAUSED) return ERR_MUSPAUSED;
  // Times and channel go back to their defaults so that an earlier play does not carry over. The
  // volume is kept unless the table gives one.
  m->times = 1;
  m->channel = 0;
  if (!arg_is_absent(s, index)) {
    if (vm_type(s, index) == VM_TTABLE) {
      int v = 0;
      if (opt_get_int(s, index, "volume", &v, nullptr)) m->volume = std::clamp(v, 0, 64);
      if (opt_get_int(s, index, "times", &v, nullptr)) m->times = v;
      if (opt_get_int(s, index, "channel", &v, nullptr)) m->channel = std::max(v, 0);
    } else {
      // A nil that does not count as absent gives 0, while leaving the argument out gives 1.
      m->times = vm_type(s, index) == VM_TNIL ? 0 : arg_check_int(s, index);
    }
  }
  return music_start(s, m);
}

// Shared by stopping (keep 0, back to the beginning) and pausing (keep 1, position held). Without
// an argument it acts on the current music.
int stop_command(VmState* s, int keep)
{
  arg_check_count(s, 0, 1, 0, 0);
  if (sound_nosound()) return 0;
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_or(s, 1, music_current(), &m)) return code;
  return music_stop(s, m, keep);
}

// question is 1 for the row and 2 for the song position, as module_position defines them.
int position_command(VmState* s, int question)
{
  arg_check_count(s, 0, 0, 0, 0);
  music_channels_refresh();
  vm_push_number(s, music_module_position(music_current(), question, 0));
  return 1;
}

// Waits until the current module reaches value; returns at once when that
// cannot come, and when the music stops or another one starts.
int wait_position_command(VmState* s, int question)
{
  arg_check_count(s, 1, 1, 0, 0);
  const int value = arg_check_int(s, 1);
  music_channels_refresh();
  MusicRecord* m = music_current();
  if (!m || m->kind != MUSIC_MODULE) return 0;
  // Rows run from 0 to 63 and song positions to song_length - 1, so a value at or above the limit
  // could never be reached.
  const int limit = question == 1 ? MODULE_ROWS : m->module->song_length;
  if (value >= limit) return 0;
  for (;;) {
    const int32_t at = music_module_position(m, question, 0);
    // Reached also means passed: waiting for row 32 while row 40 plays returns at once and does
    // not wait for the next pattern. A negative answer ends the wait too.
    if (at < 0 || at >= value || music_current() != m) return 0;
    ErrorCode stop = ERR_NONE;
    // Events are handled while waiting, so the script's handlers may stop this music or start
    // another, which the check at the top of the loop then notices.
    if (poll_system_events(s, 0, &stop)) return stop;
    sleep_ms(10);
    music_channels_refresh();
  }
}

// ---- FillMusicBuffer's sources -----------------------------------------------------------

struct MemFree {
  void operator()(void* p) const { mem_free(p); }
};
using Buffer = std::unique_ptr<uint8_t, MemFree>;

// count frames of the table data[0 ...], each value stored as it is in the
// stream's sample size; after the first entry that is not a number, silence.
ErrorCode pcm_frames(VmState* s, const CustomStream* c, int64_t count, uint8_t* out)
{
  if (vm_type(s, 4) != VM_TTABLE) return ERR_WRONGUSAGE;
  vm_push_string(s, "data");
  vm_get_table(s, 4);
  if (vm_type(s, -1) != VM_TTABLE) {
    vm_set_top(s, -2);
    return ERR_WRONGUSAGE;
  }
  // The table's absolute index is needed, because each value pushed in the loop shifts the
  // relative ones.
  const int data = vm_get_top(s);
  // Channels are interleaved: 100 stereo frames take the entries 0 to 199.
  const int64_t values = count * c->channels;
  // The whole buffer is silence first, so breaking out of the loop early leaves a valid rest.
  std::memset(out, sample_format_silence(c->format), static_cast<size_t>(count * c->bytes_per_frame));
  for (int64_t i = 0; i < values; i++) {
    vm_raw_get_index(s, data, static_cast<int>(i));
    const bool number = vm_type(s, -1) == VM_TNUMBER;
    const double v = number ? vm_to_number(s, -1) : 0;
    vm_set_top(s, -2);
    if (!number) break;
    // Values outside the range are clamped and fractions dropped: in 8 bits 300 becomes 255, in 16
    // bits 40000 becomes 32767 and 12.7 becomes 12.
    if (c->bits == 8) out[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    else reinterpret_cast<int16_t*>(out)[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
  }
  vm_set_top(s, -2);
  return ERR_NONE;
}

// The options of the fourth argument applied to raw frames in the stream's
// own format.
ErrorCode apply_options(VmState* s, const CustomStream* c, int64_t count, uint8_t* frames)
{
  if (arg_is_absent(s, 4) || vm_type(s, 4) != VM_TTABLE) return ERR_NONE;
  FrameConvertOptions o;
  read_frame_options(s, 4, &o);
  // The conversion reads one buffer and writes the other, so the source has to be a copy of the
  // frames it replaces.
  Buffer copy(static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(count * c->bytes_per_frame), 0)));
  if (!copy) return ERR_MEM;
  std::memcpy(copy.get(), frames, static_cast<size_t>(count * c->bytes_per_frame));
  // raw only borrows the copy, which must live until the conversion returns. 16-bit data are
  // marked signed, 8-bit data count as unsigned.
  const SampleData raw{copy.get(), c->bits, c->bytes_per_frame, c->channels,
                       c->bits == 16 ? STREAMFLAG_SIGNED : 0u, static_cast<int32_t>(count), nullptr,
                       c->format, c->frequency};
  return sample_frames_convert(&raw, o, frames, c->bits, 0, c->channels, count);
}

ErrorCode sample_frames(VmState* s, const CustomStream* c, int64_t count, uint8_t* out)
{
  if (arg_is_absent(s, 4) || vm_type(s, 4) != VM_TTABLE) return ERR_WRONGUSAGE;
  ObjectRef ref;
  int present = 0, free_after = 0;
  opt_get_object_ref(s, 4, "id", &ref, &present);
  if (!present) return ERR_WRONGUSAGE;
  SampleRecord* sample = nullptr;
  if (ErrorCode code = sample_find(ref, &sample)) return code;
  FrameConvertOptions o;
  read_frame_options(s, 4, &o);
  opt_get_int(s, 4, "free", &free_after, nullptr);
  if (ErrorCode code = sample_frames_convert(sample->data, o, out, c->bits, 0, c->channels, count)) return code;
  // Freed only after a successful conversion, so a failed fill leaves the script its sample.
  if (free_after) sample_free(s, sample);
  return ERR_NONE;
}

}  // namespace

int cmd_open_music(VmState* s)
{
  arg_check_count(s, 2, 3, 0, 0);
  ObjectRef ref;
  const bool automatic = read_new_id(s, 1, &ref);
  SoundFileArgs a;
  read_sound_file_args(s, 2, 3, &a);
  if (!sound_device_ready(s)) return 0;
  // With a numbered id the old music is gone from here on, even if the new file then cannot be
  // opened.
  if (ErrorCode code = free_numbered(s, automatic, ref)) return code;
  set_error_arg_string(a.file);
  console_status(message_text(MSG_LOADING_MUSIC), a.file, 1);
  MusicSource source;
  if (ErrorCode code = music_stream_open(a.file, a.loader, a.adapter, 0, &source)) return code;
  MusicRecord* m = music_record_add(ref, automatic, a.file, &source, a.adapter);
  if (!m) return ERR_MEM;
  print_done();
  return push_new_id(s, automatic, m);
}

int cmd_close_music(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  if (sound_nosound()) return 0;
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 1);
  return music_free_by_id(s, ref);
}

int cmd_play_music(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  if (sound_nosound()) return 0;
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_arg(s, 1, &m)) return code;
  return play(s, m, 2);
}

int cmd_stop_music(VmState* s) { return stop_command(s, 0); }
int cmd_pause_music(VmState* s) { return stop_command(s, 1); }

int cmd_resume_music(VmState* s)
{
  arg_check_count(s, 0, 1, 0, 0);
  if (sound_nosound()) return 0;
  MusicRecord* m = nullptr;
  // Without an argument this takes the paused music, not the current one.
  if (ErrorCode code = music_or(s, 1, music_paused(), &m)) return code;
  if (m->state != MUSIC_PAUSED) return ERR_MUSNOTPAUSED;
  // Starts directly and not through play, which would refuse a paused music and reset its times
  // and channel.
  return music_start(s, m);
}

int cmd_seek_music(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  if (sound_nosound()) return 0;
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_arg(s, 1, &m)) return code;
  const double ms = arg_check_number(s, 2);
  if (!m->seekable || m->kind != MUSIC_STREAM) return ERR_SEEKFORMAT;
  // Written as !(ms >= 0) so that NaN is refused as well. For a music of 10000 ms the last
  // position allowed is 9999.
  if (!(ms >= 0) || ms > static_cast<double>(music_query(m, MUSICQ_DURATION, nullptr) - 1)) return ERR_SEEKRANGE;
  const bool playing = m->state == MUSIC_PLAYING;
  // A playing stream is stopped with its position kept, moved, then started again, so that nothing
  // reads from it during the seek. A music that is not playing is only moved.
  if (playing)
    if (ErrorCode code = music_stop(s, m, 1)) return code;
  stream_seek_ms(m->stream, static_cast<int64_t>(ms));
  return playing ? music_start(s, m) : ERR_NONE;
}

int cmd_set_music_volume(VmState* s)
{
  arg_check_count(s, 2, 2, 0, 0);
  if (sound_nosound()) return 0;
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_arg(s, 1, &m)) return code;
  // The record keeps the volume for later starts; the call below changes a channel only if one is
  // playing this music.
  m->volume = read_volume(s, 2);
  channel_set_music_volume(m->stream, m->module, m->volume, -1);
  return 0;
}

int cmd_is_music_playing(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_arg(s, 1, &m)) return code;
  vm_push_boolean(s, m->state == MUSIC_PLAYING);
  return 1;
}

int cmd_play_subsong(VmState* s)
{
  arg_check_count(s, 1, 3, 0, 0);
  const int n = arg_check_int(s, 1);
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_or(s, 2, music_current(), &m)) return code;
  if (m->kind == MUSIC_MODULE) {
    // For a module n is a song position, not a subsong. The jump is taken at the next rendering,
    // so a playing module simply goes on from there.
    music_module_position(m, 0, n);
  } else if (n < 1 || n > m->subsongs) {
    return ERR_WRONGUSAGE;
  } else if (n == m->subsong || !m->file) {
    // The same subsong restarts from its beginning.
    if (m->state == MUSIC_STOPPED) sound_stream_seek(m->stream, 0);
    else if (ErrorCode code = music_stop(s, m, 0)) return code;
  } else {
    if (m->state == MUSIC_PLAYING && music_in_callback()) return ERR_NOCALLBACK;
    MusicSource source;
    // Subsongs count from 1 for scripts and from 0 for the loader: 3 opens index 2. The new source
    // is opened before the old one is stopped, so a failure here leaves the music playing as it
    // was.
    if (ErrorCode code = music_stream_open(m->file, sound_loader_name(m->loader), m->adapter, n - 1, &source))
      return code;
    if (ErrorCode code = music_stop(s, m, 0)) {
      // The record has not taken the new source yet, so it must be freed here.
      music_source_free(&source);
      return code;
    }
    // The old stream and module are freed only once the music has stopped using them. The record
    // itself stays, and with it the id and the volume.
    sound_stream_close(m->stream);
    mem_free(m->module);
    mem_free(m->module_data);
    m->kind = source.kind;
    m->stream = source.stream;
    m->module = source.module;
    m->module_data = source.module_data;
    m->module_bytes = source.module_bytes;
    m->seekable = source.seekable;
    m->passes = 1;
    m->subsong = n;
  }
  // Only a module can still be playing here; the other paths have stopped the music, which play
  // needs.
  if (m->state == MUSIC_PLAYING) return 0;
  return play(s, m, 3);
}

int cmd_get_pattern_position(VmState* s) { return position_command(s, 1); }
int cmd_get_song_position(VmState* s) { return position_command(s, 2); }
int cmd_wait_pattern_position(VmState* s) { return wait_position_command(s, 1); }
int cmd_wait_song_position(VmState* s) { return wait_position_command(s, 2); }

int cmd_create_music(VmState* s)
{
  arg_check_count(s, 3, 3, 0, 0);
  ObjectRef ref;
  const bool automatic = read_new_id(s, 1, &ref);
  const int pitch = arg_check_int(s, 2);
  const int constant = arg_check_int(s, 3);
  if (music_in_callback()) return ERR_NOCALLBACK;
  if (!custom_stream_handler_installed()) return ERR_NOFMBHANDLER;
  SampleFormat format = sample_format_from_constant(constant);
  if (format == SAMPLEFMT_NONE) return ERR_WRONGUSAGE;
  // The script's 8-bit data are unsigned here.
  if (format == SAMPLEFMT_MONO8S) format = SAMPLEFMT_MONO8U;
  if (format == SAMPLEFMT_STEREO8S) format = SAMPLEFMT_STEREO8U;
  if (pitch < kMinPitch) return ERR_LOWFREQ;
  if (!sound_device_ready(s)) return 0;
  if (ErrorCode code = free_numbered(s, automatic, ref)) return code;
  MusicSource source{};
  if (ErrorCode code = custom_stream_create(pitch, format, &source.stream)) return code;
  source.kind = MUSIC_STREAM;
  source.subsongs = 1;
  MusicRecord* m = music_record_add(ref, automatic, nullptr, &source, "");
  if (!m) return ERR_MEM;
  m->custom = 1;
  // The reference is copied before the handler is asked, as script code runs there and may free
  // the music. After that call m is not used again.
  const ObjectRef made = m->header.ref;
  // Two seconds of frames are asked for: 88200 at a pitch of 44100.
  if (ErrorCode code = custom_stream_ask(s, made, 2 * pitch, 0)) return code;
  return push_new_id(s, automatic, made.handle);
}

int cmd_fill_music_buffer(VmState* s)
{
  arg_check_count(s, 3, 4, 0, 0);
  if (!music_in_callback()) return ERR_NOMUSICCB;
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_arg(s, 1, &m)) return code;
  char source[16] = {};
  // Names longer than 15 characters are cut, which cannot make them match one of the known words.
  text_copy_bounded(source, sizeof source, arg_check_string(s, 2, nullptr));
  const double count_arg = arg_check_number(s, 3);
  if (!m->custom) return ERR_WRONGUSAGE;
  CustomStream* c = m->stream->custom;
  // Ends the supply by appending no frames. The third argument must still be a number, though its
  // value is not used.
  if (text_compare_nocase(source, "end") == 0) return custom_stream_append(c, nullptr, 0);
  const bool pcm = text_compare_nocase(source, "pcm") == 0, mute = text_compare_nocase(source, "mute") == 0;
  if (!pcm && !mute && text_compare_nocase(source, "sample") != 0) return ERR_WRONGUSAGE;
  // Refuses NaN, zero, negative counts and fractions below 1; a count of 2.9 later becomes 2.
  if (!(count_arg >= 1)) return ERR_WRONGUSAGE;
  // Compared as doubles before the conversion to an integer, so a huge count is refused here and
  // cannot overflow the sizes below.
  if (count_arg * c->bytes_per_frame > static_cast<double>(kSampleMaxBytes)) return ERR_MEM;
  const auto count = static_cast<int64_t>(count_arg);
  Buffer frames(static_cast<uint8_t*>(mem_alloc(static_cast<size_t>(count * c->bytes_per_frame), 0)));
  if (!frames) return ERR_MEM;
  ErrorCode code = ERR_NONE;
  if (pcm) {
    code = pcm_frames(s, c, count, frames.get());
  } else if (mute) {
    std::memset(frames.get(), sample_format_silence(c->format), static_cast<size_t>(count * c->bytes_per_frame));
  } else {
    code = sample_frames(s, c, count, frames.get());
  }
  // sample_frames has already applied the options while converting, so doing it again would apply
  // them twice.
  if (!code && (pcm || mute)) code = apply_options(s, c, count, frames.get());
  // Nothing has been appended at this point, and the buffer frees itself.
  if (code) return code;
  return custom_stream_append(c, frames.get(), static_cast<int32_t>(count));
}

int cmd_flush_music_buffer(VmState* s)
{
  arg_check_count(s, 1, 1, 0, 0);
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_arg(s, 1, &m)) return code;
  if (!m->custom || m->state != MUSIC_PLAYING) return ERR_WRONGUSAGE;
  if (ErrorCode code = music_stop(s, m, 0)) return code;
  // The count is cleared between stop and start, when the stream is not playing, so the new start
  // does not count frames supplied before the flush.
  m->stream->custom->supplied = 0;
  m->times = 1;
  return music_start(s, m);
}
