// libpng's handlers for a PNG written into an OutputFile, shared by the
// screenshot and the stage pictures. libpng's own print on stderr ("libpng
// error: Write Error"), a second line beside ours; these keep the cause in
// the OutputFile instead, and its errors end in a long jump back to the
// writer's setjmp.
//
//   png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, png_output_failed, png_output_warned);
//   png_set_write_fn(png, &file, png_output_write, png_output_flush);
#pragma once

#include <png.h>

namespace host {

[[noreturn]] void png_output_failed(png_structp png, png_const_charp message);
void png_output_warned(png_structp png, png_const_charp message);
void png_output_write(png_structp png, png_bytep bytes, png_size_t count);
void png_output_flush(png_structp png);

}  // namespace host
