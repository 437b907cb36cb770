/*
 * Joins the folder part of a path to a fixed ten-character file name, using one scan to find where
 * the folder ends.
 */
#include "dos/temporary_name.h"

namespace dos {

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (upper(*a) != upper(*b)) {
      return false;
    }
  }
  return *a == *b;
}

}  // namespace

bool temporary_name(const char* path, std::span<char> out) {
  std::size_t folder_end = 0;  // just after the last \, / or drive colon
  std::size_t length = 0;
  for (; path[length] != '\0'; ++length) {
    const char c = path[length];
    if (c == '\\' || c == '/' || c == ':') {
      folder_end = length + 1;
    }
  }
  // Case is ignored, so mode13.$$$ also gets the other name: the temporary file must never be the
  // final file itself.
  const char* const name = same_name(path + folder_end, "MODE13.$$$") ? "MODE13.$$0" : "MODE13.$$$";
  constexpr std::size_t name_length = 10;
  // The extra 1 is the NUL, which the second loop copies with the name.
  if (folder_end + name_length + 1 > out.size()) {
    return false;
  }
  for (std::size_t i = 0; i < folder_end; ++i) {
    out[i] = path[i];
  }
  for (std::size_t i = 0; i <= name_length; ++i) {
    out[folder_end + i] = name[i];
  }
  return true;
}

}  // namespace dos
