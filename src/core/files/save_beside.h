// Savers write a plain file whole beside the target and move it over the
// target only once it is complete, so a failure leaves the old file.
#pragma once

#include <functional>

#include "base/error_codes.h"

// Calls write with the name to write: a new file beside file, or file
// itself where no file can stand beside it (a device, a link, a name that a
// file adapter may serve, a folder that takes no new file). A failed move
// is ERR_WRITEFILE with file named; the file beside never stays.
ErrorCode save_beside(const char* file, const std::function<ErrorCode(const char* name)>& write);
