// ZlibApiTable: zlib's own functions.
#include <zlib.h>

#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

const ZlibApiTable kTable = {
    .inflateInit_ = api_slot(inflateInit_),
    .inflate = api_slot(inflate),
    .inflateEnd = api_slot(inflateEnd),
    .deflateInit_ = api_slot(deflateInit_),
    .deflate = api_slot(deflate),
    .deflateEnd = api_slot(deflateEnd),
    .deflateReset = api_slot(deflateReset),
    .deflateParams = api_slot(deflateParams),
    .inflateReset = api_slot(inflateReset),
    .inflateSync = api_slot(inflateSync),
    .inflateInit2_ = api_slot(inflateInit2_),
    .deflateInit2_ = api_slot(deflateInit2_),
    .crc32 = api_slot(crc32),
};

}  // namespace

const ZlibApiTable* zlib_api_table() { return &kTable; }
