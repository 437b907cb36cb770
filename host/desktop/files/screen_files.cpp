/*
 * Takes the machine's screen as a ScreenImage and writes it into an open OutputFile, as a raw dump
 * or as a PNG with a palette. The write functions fill the file without committing it; the save
 * functions commit once the writing has succeeded. For the PNG, the sizes are checked, the palette
 * widened and the text prepared before the libpng calls that may jump, which sit in a function of
 * their own.
 */
#include "host/desktop/files/screen_files.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop/files/png_output.h"
#include "host/palette_widening.h"
#include "host/text_screen.h"
#include "pc/video_modes.h"
#include "pc/virtual/machine.h"

namespace host {

Status save_png(OutputFile& file, const ScreenImage& image,
                const std::optional<PictureOrigin>& origin) {
  // Returning here leaves the file uncommitted, so a half-written picture does not get the final
  // name.
  if (Status written = write_png(file, image, origin); !written) {
    return written;
  }
  return file.commit();
}

Status save_dump(OutputFile& file, const ScreenImage& image) {
  if (Status written = write_dump(file, image); !written) {
    return written;
  }
  return file.commit();
}

ScreenImage screen_image(pc::Machine& machine) {
  if (!shows_text(machine)) {
    return {machine.video_memory().first(screen_bytes), machine.dac().levels()};
  }
  // Text mode: the cells drawn as the display shows them.
  const TextScreen text = text_screen(machine);
  // The buffer is shared because it has to outlive this function: the image carries the pointer in
  // `drawn` beside its pixels.
  auto drawn = std::make_shared<std::vector<std::uint8_t>>(text_picture_bytes);
  draw_text_screen(text, std::span<std::uint8_t, text_picture_bytes>(*drawn));
  return {.pixels = *drawn,
          .dac = machine.dac().levels(),
          .width = text_picture_width,
          .height = text_picture_height,
          .text_cells = text.cells,
          .drawn = drawn};
}

Status write_dump(OutputFile& file, const ScreenImage& image) {
  bool written = false;
  // Empty text cells mark a graphics picture, whose dump has a fixed size and fits an array on the
  // stack. With cells, dump_bytes_of supplies the bytes and their number.
  if (image.text_cells.empty()) {
    std::array<std::uint8_t, dump_bytes> bytes{};
    dump_into(image, bytes);
    written = file.write(bytes);
  } else {
    written = file.write(dump_bytes_of(image));
  }
  if (!written) {
    return Failure{file.error()};
  }
  return {};
}

namespace {

// libpng reports errors by longjmp; nothing in this function has a
// destructor, so the jump skips no clean-up.
bool write_png_rows(OutputFile& file, png_structp png, png_infop info,
                    const std::array<png_color, 256>& palette, const ScreenImage& image,
                    std::span<png_text> texts) {
  // libpng reports its errors by a long jump back to here; nothing with a
  // destructor is made between the two.
  // NOLINTNEXTLINE(cert-err52-cpp)
  if (setjmp(png_jmpbuf(png)) != 0) {
    // A libpng failure lands here with its cause already in the file; the caller still destroys
    // png and info.
    return false;
  }
  png_set_write_fn(png, &file, png_output_write, png_output_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // The text is set before png_write_info, which writes it out ahead of the pixels.
  if (!texts.empty()) {
    png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // One byte a pixel, a palette index, so row y starts at y * width: row 2 of a 320-wide picture
    // at 640.
    png_write_row(png, image.pixels.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// A log takes the place of the tick count when there is one. Without a log, 5 ticks, 70 frames and
// an empty output give "mode13 --headless --ticks 5 --frames 70". The parts are joined without
// quoting.
std::string redraw_command(const PictureOrigin& origin, const std::string& output) {
  const std::string run = origin.input_log.empty() ? "--ticks " + std::to_string(origin.ticks)
                                                   : "--replay " + origin.input_log;
  return origin.program + " --headless " + run + " --frames " + std::to_string(origin.frames) +
         (output.empty() ? "" : " " + output);
}

namespace {

// The text of a picture's PNG.
struct OriginText {
  std::string software;
  std::string ticks;
  std::string frames;
  std::string comment;
  // These point into the strings above, so the struct has to stay where it was built while libpng
  // uses them: a copy's chunks would still point at the original's strings.
  std::array<png_text, 4> chunks{};

  explicit OriginText(const PictureOrigin& origin)
      : software(software_line(origin.software)),
        ticks(std::to_string(origin.ticks)),
        frames(std::to_string(origin.frames)),
        comment(redraw_command(origin, "--screenshot FILE.png") + " draws this picture again") {
    // The order matches the four chunks; the loop below reads one entry for each, so the two
    // counts have to change together.
    const std::pair<const char*, std::string*> entries[] = {
        {"Software", &software}, {"Ticks", &ticks}, {"Frames", &frames}, {"Comment", &comment}};
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
      chunks[i].key = const_cast<char*>(entries[i].first);  // libpng only reads them
      chunks[i].text = entries[i].second->data();
      chunks[i].text_length = entries[i].second->size();
    }
  }
};

}  // namespace

std::string software_line(const std::string& software) {
  return software.empty() ? std::string("mode13 ") + MODE13_VERSION : software;
}

Status write_png(OutputFile& file, const ScreenImage& image,
                 const std::optional<PictureOrigin>& origin) {
  // Checked up front because the loops below index without bounds: the palette reads levels up to
  // 3 * 255 + 2 = 767, and the rows read width * height pixels. More pixels than that are accepted
  // and ignored.
  if (image.width <= 0 || image.height <= 0 || image.dac.size() < dac_bytes ||
      image.pixels.size() <
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    file.fail("the picture holds fewer pixels than its size");
    return Failure{file.error()};
  }
  std::array<png_color, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Palette entry i takes three neighbouring levels, red, green and blue: entry 2 reads levels
    // 6, 7 and 8.
    palette[i] = {widen_level(image.dac[3 * i]), widen_level(image.dac[3 * i + 1]),
                  widen_level(image.dac[3 * i + 2])};
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, png_output_failed, png_output_warned);
  if (png == nullptr) {
    file.fail("libpng: out of memory");
    return Failure{file.error()};
  }
  png_infop info = png_create_info_struct(png);
  // No return here, since png still has to be freed below; the null info stops the writing
  // instead.
  if (info == nullptr) {
    file.fail("libpng: out of memory");
  }
  // Declared out here, not beside the setjmp, because its strings have destructors that a jump
  // would skip; it also has to outlive the writing.
  std::optional<OriginText> text;
  std::span<png_text> chunks;
  if (origin) {
    // Built in place, so the chunk pointers set by the constructor stay good. Without an origin
    // the span stays empty and no text is written.
    text.emplace(*origin);
    chunks = text->chunks;
  }
  const bool ok = info != nullptr && write_png_rows(file, png, info, palette, image, chunks);
  // Runs after success and failure alike, and before the result is looked at, so neither path
  // leaks libpng's structures.
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    return Failure{file.error()};
  }
  return {};
}

}  // namespace host
