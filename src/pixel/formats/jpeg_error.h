// The error manager of the JPEG reader and writer: libjpeg's record followed
// by the recovery point that its error exit jumps to; libjpeg's messages are
// dropped.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf recovery;
};

// Fills the record and returns the pointer to store in the codec's err field.
jpeg_error_mgr* jpeg_error_manager_init(JpegErrorManager* manager);
