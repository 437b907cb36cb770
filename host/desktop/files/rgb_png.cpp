#include "host/desktop/files/rgb_png.h"

#include <png.h>

#include <csetjmp>
#include <string>

namespace host {

namespace {

// As for the screenshot: libpng's errors end in a long jump back to
// write_rows, with the cause kept in the OutputFile; its warnings are not
// ours to print.
[[noreturn]] void failed(png_structp png, png_const_charp message) {
  auto& file = *static_cast<OutputFile*>(png_get_error_ptr(png));
  file.fail(std::string("libpng: ") + message);
  png_longjmp(png, 1);
}

void warned(png_structp /*png*/, png_const_charp /*message*/) {}

void write_bytes(png_structp png, png_bytep bytes, png_size_t count) {
  auto& file = *static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!file.write({bytes, count})) {
    png_error(png, "write failed");
  }
}

void flush_nothing(png_structp /*png*/) {}

// Nothing with a destructor is made between the setjmp and a jump to it.
bool write_rows(OutputFile& file, png_structp png, png_infop info, int width, int height,
                std::span<const std::uint8_t> rgb) {
  // NOLINTNEXTLINE(cert-err52-cpp)
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_write_fn(png, &file, write_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb.subspan(static_cast<std::size_t>(y) * row_bytes, row_bytes).data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_rgb_png(OutputFile& file, int width, int height, std::span<const std::uint8_t> rgb) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    file.fail("no picture to write");
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, failed, warned);
  if (png == nullptr) {
    file.fail("libpng: out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    file.fail("libpng: out of memory");
  }
  const bool ok = info != nullptr && write_rows(file, png, info, width, height, rgb);
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace host
