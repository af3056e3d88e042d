// The "sound" library's commands, then its command and constant tables and
// its open function.
#include "media/sound/sound_library.h"

#include "base/text_util.h"
#include "core/args/command_args.h"
#include "core/auxlib/auxlib.h"
#include "core/objects/object_registry.h"
#include "core/runtime/library_registry.h"
#include "core/vm/vm.h"
#include "media/sound/sample_format.h"
#include "media/sound/sound_stream.h"

namespace {

constexpr int kSaveFormatWave = 0;  // SaveSample's RIFF WAVE writer

// The file argument and the "loader" and "adapter" options of the commands
// that open a sound file.
struct SoundFileArgs {
  char file[4096] = {};
  char loader[256] = {};
  char adapter[256] = {};
};

void read_file_args(VmState* s, int options_index, SoundFileArgs* a)
{
  // The file layer's buffer holds a linked name only until the next lookup.
  text_copy_bounded(a->file, sizeof a->file, arg_check_file_name(s, 1, 0, nullptr));
  if (arg_is_absent(s, options_index) || vm_type(s, options_index) == VM_TNIL) return;
  arg_check_table(s, options_index);
  opt_get_string(s, options_index, "loader", a->loader, sizeof a->loader, nullptr);
  opt_get_string(s, options_index, "adapter", a->adapter, sizeof a->adapter, nullptr);
}

int cmd_unimplemented(VmState*) { return ERR_UNIMPLCMD; }

int cmd_is_sample(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  SoundFileArgs a;
  read_file_args(s, 2, &a);
  vm_push_boolean(s, sound_file_is_sample(a.file, a.loader, a.adapter));
  return 1;
}

// IsMusic and IsModule.
int cmd_is_music(VmState* s)
{
  arg_check_count(s, 1, 2, 0, 0);
  SoundFileArgs a;
  read_file_args(s, 2, &a);
  char name[256];
  vm_push_boolean(s, music_file_identify(a.file, a.loader, a.adapter, name, sizeof name));
  vm_push_string(s, name);
  return 2;
}

}  // namespace

const CommandTable kSoundCommands[] = {
    // Samples and channels.
    {"LoadSample", cmd_unimplemented},
    {"CreateSample", cmd_unimplemented},
    {"MixSample", cmd_unimplemented},
    {"CopySample", cmd_unimplemented},
    {"InsertSample", cmd_unimplemented},
    {"FreeSample", cmd_unimplemented},
    {"PlaySample", cmd_unimplemented},
    {"StopSample", cmd_unimplemented},
    {"SetVolume", cmd_unimplemented},
    {"SetPitch", cmd_unimplemented},
    {"SetPanning", cmd_unimplemented},
    {"WaitSampleEnd", cmd_unimplemented},
    {"IsSamplePlaying", cmd_unimplemented},
    {"IsSample", cmd_is_sample},
    {"IsSound", cmd_unimplemented},
    {"GetSampleData", cmd_unimplemented},
    {"SaveSample", cmd_unimplemented},
    {"SetMasterVolume", cmd_unimplemented},
    {"IsChannelPlaying", cmd_unimplemented},
    {"HaveFreeChannel", cmd_unimplemented},
    {"StopChannel", cmd_unimplemented},
    {"GetChannels", cmd_unimplemented},
    {"SetChannelVolume", cmd_unimplemented},
    // Musics and modules; every module command is another name of a music one.
    {"OpenMusic", cmd_unimplemented},
    {"LoadModule", cmd_unimplemented},
    {"CloseMusic", cmd_unimplemented},
    {"FreeModule", cmd_unimplemented},
    {"PlayMusic", cmd_unimplemented},
    {"PlayModule", cmd_unimplemented},
    {"StopMusic", cmd_unimplemented},
    {"StopModule", cmd_unimplemented},
    {"PauseMusic", cmd_unimplemented},
    {"PauseModule", cmd_unimplemented},
    {"ResumeMusic", cmd_unimplemented},
    {"ResumeModule", cmd_unimplemented},
    {"IsMusic", cmd_is_music},
    {"IsModule", cmd_is_music},
    {"SeekMusic", cmd_unimplemented},
    {"SetMusicVolume", cmd_unimplemented},
    {"IsMusicPlaying", cmd_unimplemented},
    {"PlaySubsong", cmd_unimplemented},
    {"GetPatternPosition", cmd_unimplemented},
    {"GetSongPosition", cmd_unimplemented},
    {"WaitPatternPosition", cmd_unimplemented},
    {"WaitSongPosition", cmd_unimplemented},
    {"CreateMusic", cmd_unimplemented},
    {"FillMusicBuffer", cmd_unimplemented},
    {"FlushMusicBuffer", cmd_unimplemented},
    {nullptr, nullptr},
};

const ConstantTable kSoundConstants[] = {
    {"MONO8", nullptr, SOUND_MONO8},
    {"MONO16", nullptr, SOUND_MONO16},
    {"STEREO8", nullptr, SOUND_STEREO8},
    {"STEREO16", nullptr, SOUND_STEREO16},
    {"SAMPLE", nullptr, OBJ_SAMPLE},
    {"MUSIC", nullptr, OBJ_MUSIC},
    {"SMPFMT_WAVE", nullptr, kSaveFormatWave},
    {nullptr, nullptr, 0},
};

ErrorCode sound_library_open(VmState* vm)
{
  // Called with the globals table on the top.
  register_commands(vm, nullptr, kSoundCommands, 0);
  ErrorCode code = register_library(kSoundCommands, "sound");
  if (code) return code;
  register_constants(vm, kSoundConstants, 0);
  return ERR_NONE;
}
