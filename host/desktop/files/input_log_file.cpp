/*
 * Turns an input log into text and back, leaving the format itself to format_input_log and
 * parse_input_log. Saving goes through an OutputFile the caller has opened; loading gathers the
 * whole text before parsing it.
 */
#include "host/desktop/files/input_log_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace host {

namespace {

// Far more than any session types; a larger file is no log of ours.
constexpr std::size_t most_bytes = std::size_t{1} << 30;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool save_input_log(OutputFile& file, const InputLog& log) {
  const std::string text = format_input_log(log);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // The rename happens only after a full write; otherwise the OutputFile's destructor removes any
  // temporary.
  return file.write(bytes) && file.commit();
}

std::variant<InputLog, std::string> load_input_log(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    return "cannot read " + path + ": " + std::strerror(errno);
  }
  std::string text;
  std::array<char, 65536> chunk{};
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    text.append(chunk.data(), got);
    // Checked after each piece, so the text passes the limit by at most 64 KiB; exactly 1 GiB is
    // accepted.
    if (text.size() > most_bytes) {
      return "cannot read " + path + ": larger than an input log can be (1 GiB)";
    }
    // A short read means end of file or an error, which ferror tells apart below.
    if (got < chunk.size()) {
      break;
    }
  }
  if (std::ferror(file.get()) != 0) {
    return "cannot read " + path + ": " + std::strerror(errno);
  }
  std::variant<InputLog, InputLogFault> parsed = parse_input_log(text);
  if (const auto* fault = std::get_if<InputLogFault>(&parsed)) {
    return path + ":" + std::to_string(fault->line) + ": " + fault->fault;
  }
  return std::get<InputLog>(std::move(parsed));
}

}  // namespace host
