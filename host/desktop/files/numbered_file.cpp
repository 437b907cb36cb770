#include "host/desktop/files/numbered_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace host {

namespace {
constexpr int numbers = 10000;
}

bool name_taken(const std::string& name) {
  std::error_code error;
  // A link is a taken name, even one that leads nowhere; and a name that
  // cannot even be looked at is not free either.
  const bool present = std::filesystem::exists(std::filesystem::symlink_status(name, error));
  return present || (error && error != std::errc::no_such_file_or_directory);
}

std::string first_free_name(std::string_view stem, std::string_view extension,
                            const std::function<bool(const std::string&)>& exists) {
  for (int n = 0; n < numbers; ++n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "-%04d", n);
    std::string name = std::string(stem) + digits + std::string(extension);
    if (!exists(name)) {
      return name;
    }
  }
  return {};
}

std::string first_free_name(std::string_view stem, std::string_view extension) {
  return first_free_name(stem, extension, [](const std::string& name) { return name_taken(name); });
}

}  // namespace host
