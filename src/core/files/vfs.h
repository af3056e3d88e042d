// The file layer: every file and directory access of the runtime and the
// script libraries goes through these headers.
#pragma once

#include "core/files/dir_handle.h"
#include "core/files/file_adapters.h"
#include "core/files/file_handle.h"
#include "core/files/file_transfer.h"
#include "core/files/file_types.h"
#include "core/files/linked_names.h"
#include "core/files/virtual_file.h"
