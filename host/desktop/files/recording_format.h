// The formats a run can be recorded in, chosen by the file name's extension
// (--record) or by name (--record-format, for F9's recordings).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

enum class RecordingFormat : std::uint8_t {
  gif,   // GIF89a, the DAC's colours; at most 50 images a second unless every frame
  mp4,   // H.264, yuv420p: for sharing, plays in every browser and phone
  webm,  // VP9, yuv420p
  mkv,   // Matroska, FFV1 in RGB: lossless, every frame exactly
  apng,  // animated PNG, the DAC's colours, every frame exactly
};

// By the extension, in any case: .gif .mp4 .webm .mkv .png .apng; none for
// any other.
[[nodiscard]] std::optional<RecordingFormat> format_of_path(std::string_view path);
// By name, as --record-format takes it: gif mp4 webm mkv apng.
[[nodiscard]] std::optional<RecordingFormat> format_named(std::string_view name);
[[nodiscard]] std::string_view format_name(RecordingFormat format);
// The extension F9's names get: ".gif", ".mp4", ..., ".apng" (".png"
// would look like a screenshot).
[[nodiscard]] std::string_view format_extension(RecordingFormat format);

// Whether this build can write the format: MP4, WebM and Matroska need
// FFmpeg's libraries, which a build may lack.
[[nodiscard]] bool format_built(RecordingFormat format);
// Each pixel N x N unless --video-scale says otherwise: 4 for the lossy
// formats, whose halved colour resolution (4:2:0) and block transforms
// would blur single pixels; 1 for the exact ones.
[[nodiscard]] unsigned default_video_scale(RecordingFormat format);

}  // namespace host
