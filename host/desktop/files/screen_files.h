// The files a run writes from the final screen: the raw dump (its layout in
// host/screen_image.h) and the indexed PNG screenshot.
//
//   PNG:  320 x 200, 8-bit indexed, the DAC widened to 8 bits as the palette,
//         and the run it came from in tEXt chunks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/desktop/files/output_file.h"
#include "host/result.h"
#include "host/screen_image.h"

namespace pc {
class Machine;
}  // namespace pc

namespace host {

// Which run drew a picture, for the text of the PNG.
struct PictureOrigin {
  std::uint32_t ticks = 0;   // the tick count at boot
  std::uint64_t frames = 0;  // frames drawn up to this picture
  // The program that drew it: its name, the command that runs it again, and
  // what its files say wrote them (empty: mode13's own version line).
  std::string program = "mode13";
  std::string software = {};
  // The input log of the run (written by it, or replayed), when it has one:
  // the picture is drawn again by replaying it.
  std::string input_log{};
};

// "mode13 1.0.0", or `software` when it is given.
[[nodiscard]] std::string software_line(const std::string& software);

// The headless command that draws frame `frames` of the run again, into
// `output` (--screenshot FILE.png; empty: none named).
[[nodiscard]] std::string redraw_command(const PictureOrigin& origin, const std::string& output);

// Write into an open OutputFile; a failure (also in file.error()) when
// writing failed.
[[nodiscard]] Status write_dump(OutputFile& file, const ScreenImage& image);
// With `origin`, the PNG says in text chunks which program drew it and how
// to draw it again: Software, Ticks, Frames and a Comment with the command.
[[nodiscard]] Status write_png(OutputFile& file, const ScreenImage& image,
                               const std::optional<PictureOrigin>& origin = std::nullopt);

// The PNG and the dump written and committed under their names, or the
// failure (also in file.error()) of either step.
[[nodiscard]] Status save_png(OutputFile& file, const ScreenImage& image,
                              const std::optional<PictureOrigin>& origin);
[[nodiscard]] Status save_dump(OutputFile& file, const ScreenImage& image);

// What is on `machine`'s screen now, as the files see it.
[[nodiscard]] ScreenImage screen_image(pc::Machine& machine);

}  // namespace host
