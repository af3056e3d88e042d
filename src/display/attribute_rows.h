// GetAttribute's rows of memory blocks, event handlers, intervals, timeouts,
// files and directories, and of the kinds that answer ATTRCOUNT only.
#pragma once

// Start-up (the graphics library).
void attribute_rows_install();
