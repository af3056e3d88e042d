// The "sound" library's commands, then its command and constant tables and
// its open function.
#include "media/sound/sound_library.h"

#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/events/event_hooks.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/runtime/runtime_tags.h"
#include "core/vm/vm.h"
#include "display/attribute_query.h"
#include "media/sound/audio_adapter.h"
#include "media/sound/audio_channels.h"
#include "media/sound/music_commands.h"
#include "media/sound/music_record.h"
#include "media/sound/sample_commands.h"
#include "media/sound/sample_data.h"
#include "media/sound/sample_format.h"
#include "media/sound/sample_save.h"
#include "media/sound/sound_args.h"
#include "media/sound/sound_stream.h"

namespace {

int cmd_is_sample(VmState* s)
{
  // One or two arguments are taken: the file name, then the optional table that
  // read_sound_file_args looks for at index 2.
  arg_check_count(s, 1, 2, 0, 0);
  SoundFileArgs a;
  read_sound_file_args(s, 1, 2, &a);
  // The test opens the file and closes it again, so a file that can't be opened gives false here
  // and raises no error.
  vm_push_boolean(s, sound_file_is_sample(a.file, a.loader, a.adapter));
  return 1;
}

// IsMusic and IsModule.
int cmd_is_music(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  SoundFileArgs a;
  read_sound_file_args(s, 1, 2, &a);
  char name[256];
  // The name is filled on both outcomes, with "Unknown" when the open fails, so the push below has
  // a string to give whatever the answer was.
  vm_push_boolean(s, music_file_identify(a.file, a.loader, a.adapter, name, sizeof name));
  vm_push_string(s, name);
  return 2;
}

// The sound library's runtime tags: NOSOUND, the event wishes of the
// handlers the event library installs, and tag 3, which it takes unused.
int runtime_set(VmState*, int tag, int value)
{
  // The result tells the caller whether the tag was taken: 1 for the tags listed, 0 for any other,
  // with nothing changed.
  switch (tag) {
    case 2: sound_set_nosound(value); return 1;
    case 3: return 1;
    case 12: sound_set_wish(WISH_SAMPLE_LOOP, value); return 1;
    case 13: sound_set_wish(WISH_SAMPLE_END, value); return 1;
    case 18: sound_set_wish(WISH_MUSIC_END, value); return 1;
    case 23: sound_set_wish(WISH_VIDEO_END, value); return 1;
    default: return 0;
  }
}

// Adds the poll step that reaps channels, unless it is already in the hook list. Opening the
// library a second time therefore does not make the step run twice in each poll.
void add_reap_step()
{
  const EventHooks& h = event_hooks();
  for (int i = 0; i < h.poll_step_count; i++)
    if (h.poll_steps[i] == channel_reap_poll_step) return;
  poll_step_add(channel_reap_poll_step);
}

}  // namespace

// The row of nulls ends the table, so new commands go above it. Two names may share one function,
// which then can't tell by which name it was called.
const CommandTable kSoundCommands[] = {
    // Samples and channels.
    {"LoadSample", cmd_load_sample},
    {"CreateSample", cmd_create_sample},
    {"MixSample", cmd_mix_sample},
    {"CopySample", cmd_copy_sample},
    {"InsertSample", cmd_insert_sample},
    {"FreeSample", cmd_free_sample},
    {"PlaySample", cmd_play_sample},
    {"StopSample", cmd_stop_sample},
    {"SetVolume", cmd_set_volume},
    {"SetPitch", cmd_set_pitch},
    {"SetPanning", cmd_set_panning},
    {"WaitSampleEnd", cmd_wait_sample_end},
    {"IsSamplePlaying", cmd_is_sample_playing},
    {"IsSample", cmd_is_sample},
    {"IsSound", cmd_is_sound},
    {"GetSampleData", cmd_get_sample_data},
    {"SaveSample", cmd_save_sample},
    {"SetMasterVolume", cmd_set_master_volume},
    {"IsChannelPlaying", cmd_is_channel_playing},
    {"HaveFreeChannel", cmd_have_free_channel},
    {"StopChannel", cmd_stop_channel},
    {"GetChannels", cmd_get_channels},
    {"SetChannelVolume", cmd_set_channel_volume},
    // Musics and modules; every module command is another name of a music one.
    {"OpenMusic", cmd_open_music},
    {"LoadModule", cmd_open_music},
    {"CloseMusic", cmd_close_music},
    {"FreeModule", cmd_close_music},
    {"PlayMusic", cmd_play_music},
    {"PlayModule", cmd_play_music},
    {"StopMusic", cmd_stop_music},
    {"StopModule", cmd_stop_music},
    {"PauseMusic", cmd_pause_music},
    {"PauseModule", cmd_pause_music},
    {"ResumeMusic", cmd_resume_music},
    {"ResumeModule", cmd_resume_music},
    {"IsMusic", cmd_is_music},
    {"IsModule", cmd_is_music},
    {"SeekMusic", cmd_seek_music},
    {"SetMusicVolume", cmd_set_music_volume},
    {"IsMusicPlaying", cmd_is_music_playing},
    {"PlaySubsong", cmd_play_subsong},
    {"GetPatternPosition", cmd_get_pattern_position},
    {"GetSongPosition", cmd_get_song_position},
    {"WaitPatternPosition", cmd_wait_pattern_position},
    {"WaitSongPosition", cmd_wait_song_position},
    {"CreateMusic", cmd_create_music},
    {"FillMusicBuffer", cmd_fill_music_buffer},
    {"FlushMusicBuffer", cmd_flush_music_buffer},
    {nullptr, nullptr},
};

// Also ended by a row without a name. The object types OBJ_SAMPLE and OBJ_MUSIC are the same
// values under which the attribute rows are added below.
const ConstantTable kSoundConstants[] = {
    {"MONO8", nullptr, SOUND_MONO8},
    {"MONO16", nullptr, SOUND_MONO16},
    {"STEREO8", nullptr, SOUND_STEREO8},
    {"STEREO16", nullptr, SOUND_STEREO16},
    {"SAMPLE", nullptr, OBJ_SAMPLE},
    {"MUSIC", nullptr, OBJ_MUSIC},
    {"SMPFMT_WAVE", nullptr, SMPFMT_WAVE},
    {nullptr, nullptr, 0},
};

ErrorCode sound_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kSoundCommands, 0);
  // An ErrorCode other than zero is a failure, and each one ends the open at once with that code,
  // so later steps may count on the earlier ones.
  ErrorCode code = register_library(kSoundCommands, "sound");
  if (code) return code;
  register_constants(vm, kSoundConstants, 0);
  // Both object lists are registered here and taken out again in sound_free_all; a list added here
  // needs its counterpart there.
  if ((code = register_object_list(sample_list()))) return code;
  if ((code = register_object_list(music_list()))) return code;
  if ((code = sound_locks_create())) return code;
  if ((code = runtime_set_handler_add(runtime_set))) return code;
  // From here on the steps report no failure. They come after the ones that can fail, so hooks,
  // attribute rows and the poll step are put in place only once lists, locks and tag handler
  // exist.
  sound_audio_hooks_install();
  attribute_row_add(OBJ_SAMPLE, sample_attribute_row);
  attribute_row_add(OBJ_MUSIC, music_attribute_row);
  music_install();
  add_reap_step();
  return ERR_NONE;
}

void sound_stop_all_at_exit(VmState* vm)
{
  // A program that never opened the audio output has no channels to stop.
  if (audio_is_open()) channel_stop_all(vm);
}

void sound_free_all(VmState* vm)
{
  // The order matters: musics and samples are freed while the device is still open, the device
  // closes next, and the hooks are removed only after that. The lists are unregistered last, when
  // their objects are gone.
  music_free_all(vm);
  sample_free_all(vm);
  audio_close();
  audio_adapter_forget();
  audio_free_queues();
  audio_set_hooks(nullptr);
  unregister_object_list(sample_list());
  unregister_object_list(music_list());
  // NOSOUND is a setting that outlives the objects, so it is put back to 0 for a later open of the
  // library.
  sound_set_nosound(0);
}
