// The tEXt chunks of a PNG file, keyword to text, as a reader of the file
// finds them (empty when the file cannot be read as a PNG).
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace test_support {

inline std::map<std::string, std::string> png_texts(const std::filesystem::path& path) {
  std::map<std::string, std::string> texts;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return texts;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    png_textp text = nullptr;
    int count = 0;
    png_get_text(png, info, &text, &count);
    for (int i = 0; i < count; ++i) {
      texts[text[i].key] = std::string(text[i].text, text[i].text_length);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return texts;
}

}  // namespace test_support
