// A file written under a temporary name beside its final one and renamed when
// complete, so that a failed run leaves no partial file.
#pragma once

#include <cstdio>
#include <string>

namespace host {

class OutputFile {
 public:
  // Creates the temporary file; ok() tells whether that worked, error() why.
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless committed

  [[nodiscard]] bool ok() const { return stream_ != nullptr; }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::FILE* stream() const { return stream_; }

  // Flushes, closes and renames to the final name; false (and error()) if
  // any of that failed.
  bool commit();

 private:
  void fail(const std::string& what);

  std::string path_;
  std::string temp_path_;
  std::FILE* stream_ = nullptr;
  std::string error_;
  bool committed_ = false;
};

}  // namespace host
