// UTF-8 text as code points for the native and TrueType engines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_codes.h"

// Decodes byte_count bytes of text. A lead byte with two to five leading one
// bits starts a sequence of that many bytes whose following bytes each give
// six bits. Fails (ERR_TEXTCONVERT) when encoding is not ENCODING_UTF8 and
// on malformed text (a lone continuation byte, six or more leading ones, an
// end inside a sequence): the caller then takes one character a byte. The
// code points go into buffer when four bytes per input byte fit in
// buffer_size bytes, else into a new array (*allocated 1, mem_free it);
// ERR_MEM when that allocation fails.
ErrorCode utf8_to_codepoints(const char* text, size_t byte_count, int encoding, uint32_t* buffer, size_t buffer_size,
                             uint32_t** out, size_t* count, int* allocated);
