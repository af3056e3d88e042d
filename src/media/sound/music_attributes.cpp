// GetAttribute's answers for MUSIC objects.
#include "core/args/command_args.h"
#include "core/vm/vm.h"
#include "display/attribute_codes.h"
#include "display/attribute_query.h"
#include "media/sound/music_channels.h"
#include "media/sound/music_commands.h"
#include "media/sound/music_record.h"
#include "media/sound/sample_format.h"
#include "media/sound/sound_plugins.h"

// Answers one attribute query about a music object, whose reference is argument 2. The channel
// states are refreshed before the lookup, so a stream that has just played out already reads as
// stopped. Stream properties such as duration and format come from music_query, the others from
// the record's fields. The int returned carries either an error code or the count of pushed
// values.
int music_attribute_row(VmState* s, int attr)
{
  ObjectRef ref;
  arg_check_object_ref(&ref, s, 2);
  music_channels_refresh();
  MusicRecord* m = nullptr;
  if (ErrorCode code = music_find(ref, &m)) return code;
  const char* name = "";
  switch (attr) {
    case ATTR_DURATION: return attribute_number(s, static_cast<double>(music_query(m, MUSICQ_DURATION, &name)));
    case ATTR_POSITION: return attribute_number(s, static_cast<double>(music_query(m, MUSICQ_POSITION, &name)));
    case ATTR_FORMAT:
      // The format name comes back through the name pointer, so the numeric result is ignored.
      music_query(m, MUSICQ_FORMAT_NAME, &name);
      vm_push_string(s, name);
      return 1;
    case ATTR_BITRATE: return attribute_number(s, static_cast<double>(music_query(m, MUSICQ_BIT_RATE, &name)));
    case ATTR_PITCH: return attribute_number(s, static_cast<double>(music_query(m, MUSICQ_FREQUENCY, &name)));
    case ATTR_TYPE:
      // Scripts get the format as their own constant, not as the internal number.
      return attribute_number(s, sample_format_to_constant(static_cast<int32_t>(music_query(m, MUSICQ_FORMAT, &name))));
    case ATTR_CANSEEK: return attribute_number(s, m->seekable);
    case ATTR_NUMSUBSONGS: return attribute_number(s, m->subsongs);
    case ATTR_CURSUBSONG: return attribute_number(s, m->subsong);
    case ATTR_PLAYING: vm_push_boolean(s, m->state == MUSIC_PLAYING); return 1;
    case ATTR_PAUSED: vm_push_boolean(s, m->state == MUSIC_PAUSED); return 1;
    case ATTR_LOADER: vm_push_string(s, sound_loader_name(m->loader)); return 1;
    default: return ERR_UNKNOWNATTR;
  }
}
