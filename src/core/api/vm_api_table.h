// The machine interface table that every plug-in receives: the machine's
// stack operations, the auxiliary library and four argument adapters, in the
// fixed slot order of include/pantomime/vm_api.h.
#pragma once

#include "pantomime/vm_api.h"

// The one table, filled at first use; it lives for the whole run.
const VmApiTable* vm_api_table();
