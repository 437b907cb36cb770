/*
 * Carries libpng's output and errors into an OutputFile, which has to be both the error pointer
 * and the io pointer, since the casts are unchecked. A refused write passes through png_error into
 * the failure handler.
 */
#include "host/desktop/files/png_output.h"

#include <string>

#include "host/desktop/files/output_file.h"

namespace host {

void png_output_failed(png_structp png, png_const_charp message) {
  auto& file = *static_cast<OutputFile*>(png_get_error_ptr(png));
  file.fail(std::string("libpng: ") + message);  // a write failure has named its cause already
  // The joined message is destroyed by now; the jump would skip its destructor.
  png_longjmp(png, 1);
}

void png_output_warned(png_structp /*png*/, png_const_charp /*message*/) {}

void png_output_write(png_structp png, png_bytep bytes, png_size_t count) {
  auto& file = *static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!file.write({bytes, count})) {
    png_error(png, "write failed");
  }
}

void png_output_flush(png_structp /*png*/) {}

}  // namespace host
