// GetAttribute's answers for SAMPLE objects.
#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "media/sound/audio_channels.h"
#include "media/sound/sample_channels.h"
#include "media/sound/sample_commands.h"
#include "media/sound/sample_data.h"
#include "media/sound/sound_plugins.h"

// Looks up the sample named by argument 2 and pushes the answer to attr; the two cases that push
// by themselves return how many values they pushed. Facts about the data need no open device,
// while position and playing state are read from the channels and do.
int sample_attribute_row(VmState* s, int attr)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  SampleRecord* r = nullptr;
  if (ErrorCode code = sample_find(ref, &r)) return code;
  switch (attr) {
    case ATTR_TYPE: return attribute_number(s, sample_format_to_constant(r->format));
    // Uses the record's current pitch, so cmd_set_pitch changes the duration: 44100 frames at
    // pitch 22050 give 2000 ms.
    case ATTR_DURATION: return attribute_number(s, static_cast<double>(frames_to_ms(r->data->frames, r->pitch)));
    case ATTR_PITCH: return attribute_number(s, r->pitch);
    case ATTR_NUMFRAMES: return attribute_number(s, r->data->frames);
    case ATTR_LOADER: vm_push_string(s, sound_loader_name(r->loader)); return 1;
    case ATTR_POSITION:
      if (audio_is_open()) {
        int32_t ms = -1, passes = -1;
        sample_channel_position(r->data, &ms, &passes);
        vm_push_number(s, ms);
        vm_push_number(s, passes);
        return 2;
      }
      // With the device closed, both channel cases leave the switch and end in ERR_UNKNOWNATTR.
      break;
    case ATTR_PLAYING:
      if (audio_is_open()) {
        vm_push_boolean(s, channel_is_playing(r->data));
        return 1;
      }
      break;
    default: break;
  }
  return ERR_UNKNOWNATTR;
}
