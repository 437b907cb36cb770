/*
 * Maps recording formats to names and extensions and back through one table, so that parsing and
 * printing agree. Lookups from text lower their input first and give nullopt when no row matches;
 * lookups from a format expect a row to exist.
 */
#include "host/desktop/files/recording_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace host {

namespace {

struct Entry {
  RecordingFormat format;
  std::string_view name;
  std::string_view extension;
};

constexpr std::array<Entry, 5> formats{{
    {RecordingFormat::gif, "gif", ".gif"},
    {RecordingFormat::mp4, "mp4", ".mp4"},
    {RecordingFormat::webm, "webm", ".webm"},
    {RecordingFormat::mkv, "mkv", ".mkv"},
    {RecordingFormat::apng, "apng", ".apng"},
}};

// The result of the search is dereferenced unchecked, so a new RecordingFormat needs its row in
// the table before any lookup.
const Entry& entry(RecordingFormat format) {
  return *std::find_if(formats.begin(), formats.end(),
                       [format](const Entry& e) { return e.format == format; });
}

std::string lower(std::string_view text) {
  std::string out(text);
  // Taken as unsigned char because tolower is undefined for negative values other than EOF, which
  // bytes above 127 may be.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::optional<RecordingFormat> format_of_path(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: in "run.v2/out" the dot is at 3 and the slash
  // at 6, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  const std::string extension = lower(path.substr(dot));
  // Handled apart from the table, whose row for this format holds ".apng".
  if (extension == ".png") {
    return RecordingFormat::apng;
  }
  for (const Entry& e : formats) {
    if (extension == e.extension) {
      return e.format;
    }
  }
  return std::nullopt;
}

std::optional<RecordingFormat> format_named(std::string_view name) {
  const std::string wanted = lower(name);
  for (const Entry& e : formats) {
    if (wanted == e.name) {
      return e.format;
    }
  }
  return std::nullopt;
}

std::string_view format_name(RecordingFormat format) {
  return entry(format).name;
}

std::string_view format_extension(RecordingFormat format) {
  return entry(format).extension;
}

bool format_built(RecordingFormat format) {
#ifdef MODE13_HAVE_VIDEO
  constexpr bool video = true;
#else
  constexpr bool video = false;
#endif
  return video || format == RecordingFormat::gif || format == RecordingFormat::apng;
}

unsigned default_video_scale(RecordingFormat format) {
  return format == RecordingFormat::mp4 || format == RecordingFormat::webm ? 4 : 1;
}

}  // namespace host
