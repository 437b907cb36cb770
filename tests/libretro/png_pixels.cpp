/*
 * Decodes a PNG through libpng in two steps, header then pixels, with a test failure for either.
 */
#include "tests/libretro/png_pixels.h"

#include <gtest/gtest.h>
#include <png.h>

namespace libretro_test {

Rgb read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb rgb;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path;
    return rgb;
  }
  // Set before PNG_IMAGE_SIZE, which depends on it: 320 x 200 gives 192000 bytes.
  image.format = PNG_FORMAT_RGB;
  rgb.width = image.width;
  rgb.height = image.height;
  rgb.bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.bytes.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "cannot decode " << path;
    rgb = {};
  }
  return rgb;
}

}  // namespace libretro_test
