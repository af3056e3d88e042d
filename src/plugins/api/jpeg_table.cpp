// JpegApiTable: libjpeg's own functions (API 62). Plug-ins bring their own
// error manager: the library's default one ends the program.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "plugins/api/api_slot.h"
#include "plugins/api/api_tables.h"

namespace {

// Collects libjpeg's functions in one constant table, so that plug-ins read and write JPEG data
// through pointers without linking to the library. Nothing is wrapped, so libjpeg's order of calls
// holds: set the error manager, create the object, read the header or set the defaults, start,
// pass the scanlines, finish and destroy. The two create functions are the ones behind the
// header's macros, so a plug-in passes the library version and struct size itself, and libjpeg
// raises an error if they don't match.
const JpegApiTable kTable = {
    .jpeg_CreateDecompress = api_slot(jpeg_CreateDecompress),
    .jpeg_finish_decompress = api_slot(jpeg_finish_decompress),
    .jpeg_destroy_decompress = api_slot(jpeg_destroy_decompress),
    .jpeg_std_error = api_slot(jpeg_std_error),
    .jpeg_read_header = api_slot(jpeg_read_header),
    .jpeg_read_scanlines = api_slot(jpeg_read_scanlines),
    .jpeg_start_decompress = api_slot(jpeg_start_decompress),
    .jpeg_resync_to_restart = api_slot(jpeg_resync_to_restart),
    .jpeg_CreateCompress = api_slot(jpeg_CreateCompress),
    .jpeg_finish_compress = api_slot(jpeg_finish_compress),
    // One routine destroys either kind of object.
    .jpeg_destroy_compress = api_slot(jpeg_destroy_decompress),
    .jpeg_start_compress = api_slot(jpeg_start_compress),
    .jpeg_set_defaults = api_slot(jpeg_set_defaults),
    .jpeg_write_scanlines = api_slot(jpeg_write_scanlines),
    .jpeg_set_quality = api_slot(jpeg_set_quality),
    .jpeg_set_colorspace = api_slot(jpeg_set_colorspace),
    .jpeg_default_colorspace = api_slot(jpeg_default_colorspace),
    .jpeg_destroy = api_slot(jpeg_destroy),
    .jpeg_abort = api_slot(jpeg_abort),
    .jpeg_suppress_tables = api_slot(jpeg_suppress_tables),
    .jpeg_write_raw_data = api_slot(jpeg_write_raw_data),
    .jpeg_write_tables = api_slot(jpeg_write_tables),
    .jpeg_read_raw_data = api_slot(jpeg_read_raw_data),
    .jpeg_save_markers = api_slot(jpeg_save_markers),
    .jpeg_calc_output_dimensions = api_slot(jpeg_calc_output_dimensions),
};

}  // namespace

// Returns the same static table each time; it is not the caller's to free.
const JpegApiTable* jpeg_api_table() { return &kTable; }
