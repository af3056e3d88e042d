// InKeyStr: a line typed at the text cursor, echoed as layers.
#include "text/text_commands.h"

#include "base/error_codes.h"

int cmd_in_key_str(VmState*) { return ERR_UNIMPLCMD; }
