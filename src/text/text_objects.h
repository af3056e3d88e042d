// The TEXTOBJECT list of the "text" library.
#pragma once

#include "core/objects/object_registry.h"

extern ObjectHeader* text_object_list;
