// The JPEG error manager.
#include "pixel/formats/jpeg_error.h"

namespace {

// libjpeg requires that this handler never return. The cast works because pub is the first member
// of JpegErrorManager; recovery must have been set by setjmp before libjpeg can raise an error.
[[noreturn]] void jpeg_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1);
}
void jpeg_emit_message(j_common_ptr, int) {}
void jpeg_output_message(j_common_ptr) {}
void jpeg_format_message(j_common_ptr, char* buffer) { buffer[0] = 0; }

}  // namespace

jpeg_error_mgr* jpeg_error_manager_init(JpegErrorManager* manager) {
  // Fills the whole record with defaults, so the overrides must come after it.
  jpeg_error_mgr* err = jpeg_std_error(&manager->pub);
  err->error_exit = jpeg_error_exit;
  err->emit_message = jpeg_emit_message;
  err->output_message = jpeg_output_message;
  err->format_message = jpeg_format_message;
  return err;
}
