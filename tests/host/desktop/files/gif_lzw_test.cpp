#include "host/desktop/files/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demo/driver.h"
#include "host/desktop/command_line/command_line.h"
#include "host/desktop/run/run.h"
#include "tests/support/subprocess.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What giflib's EGifPutLine writes for an image of `width` x `height`
// `pixels` under a table of `colours`, and the code size it writes first.
struct GiflibCoding {
  int code_bits = 0;
  Bytes data;
};

int collect(GifFileType* gif, const GifByteType* bytes, int count) {
  auto& out = *static_cast<Bytes*>(gif->UserData);
  out.insert(out.end(), bytes, bytes + count);
  return count;
}

GiflibCoding giflib_coding(Bytes pixels, int width, int height, int colours) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, collect, &error);
  ColorMapObject* map = GifMakeMapObject(colours, nullptr);
  GiflibCoding coding;
  if (gif == nullptr || map == nullptr ||
      EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_OK) {
    ADD_FAILURE() << "giflib could not start a file";
  } else {
    out.clear();
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    // The image separator, 4 words and the flags, then the code size.
    constexpr std::size_t descriptor_bytes = 10;
    EXPECT_EQ(out.size(), descriptor_bytes + 1);
    coding.code_bits = out.back();
    out.clear();
    for (int y = 0; y < height; ++y) {
      EXPECT_EQ(EGifPutLine(gif, pixels.data() + static_cast<std::ptrdiff_t>(y) * width, width),
                GIF_OK);
    }
    coding.data = out;
  }
  if (gif != nullptr) {
    EGifCloseFile(gif, nullptr);
  }
  GifFreeMapObject(map);
  return coding;
}

struct Picture {
  std::string name;
  int width;
  int height;
  int colours;  // of the table: 2, 4, 16 or 256
  Bytes pixels;
};

Bytes random_pixels(std::size_t count, int values, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, values - 1);
  Bytes pixels(count);
  for (std::uint8_t& p : pixels) {
    p = static_cast<std::uint8_t>(value(random));
  }
  return pixels;
}

// Runs of one value, of random lengths from 1 to `longest`.
Bytes random_runs(std::size_t count, int values, int longest, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(0, values - 1);
  std::uniform_int_distribution<int> length(1, longest);
  Bytes pixels;
  while (pixels.size() < count) {
    pixels.insert(pixels.end(), static_cast<std::size_t>(length(random)),
                  static_cast<std::uint8_t>(value(random)));
  }
  pixels.resize(count);
  return pixels;
}

std::vector<Picture> pictures() {
  std::vector<Picture> table;
  const auto add = [&](std::string name, int width, int height, int colours, Bytes pixels) {
    table.push_back({std::move(name), width, height, colours, std::move(pixels)});
  };
  // One colour: the runs' strings grow until the codes are spent, twice.
  add("one colour, 4000 x 4000", 4000, 4000, 256, Bytes(16'000'000, 7));
  add("one colour, 320 x 200", 320, 200, 256, Bytes(64000, 0));
  for (const int colours : {2, 4, 16, 256}) {
    add("random, " + std::to_string(colours) + " colours", 320, 200, colours,
        random_pixels(64000, colours, static_cast<std::uint32_t>(colours)));
    add("runs, " + std::to_string(colours) + " colours", 320, 200, colours,
        random_runs(64000, colours, 300, static_cast<std::uint32_t>(colours) + 1));
  }
  add("short runs, 256 colours", 320, 200, 256, random_runs(64000, 256, 6, 3));
  // Values above the table's are taken modulo its size.
  add("random bytes, 16 colours", 320, 200, 16, random_pixels(64000, 256, 5));
  for (const int width : {1, 320}) {
    for (const int height : {1, 200}) {
      const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
      const std::string size = std::to_string(width) + " x " + std::to_string(height);
      add("random, " + size, width, height, 256, random_pixels(count, 256, 11));
      add("runs, " + size, width, height, 256, random_runs(count, 4, 40, 12));
    }
  }
  return table;
}

TEST(GifLzw, WritesTheBytesGiflibWrites) {
  host::GifLzw lzw;  // one coder for all: nothing carries over from image to image
  for (const Picture& picture : pictures()) {
    SCOPED_TRACE(picture.name);
    const GiflibCoding giflib =
        giflib_coding(picture.pixels, picture.width, picture.height, picture.colours);
    Bytes ours = {0xAB};  // appended to, not replaced
    lzw.encode(picture.pixels, giflib.code_bits, ours);
    ASSERT_FALSE(giflib.data.empty());
    ASSERT_EQ(ours.size(), giflib.data.size() + 1);
    EXPECT_EQ(ours[0], 0xAB);
    EXPECT_TRUE(std::equal(giflib.data.begin(), giflib.data.end(), ours.begin() + 1));
  }
}

// Small images coded by hand. Four colours: codes of 3 bits from the clear
// code 4, the end code 5 and the first string's code 6; the size is raised
// to 4 bits once code 8 is the next to be given out, after the code written
// then. The codes go out low bit first.
TEST(GifLzw, CodesSmallImagesAsWorkedByHand) {
  struct Case {
    const char* name;
    Bytes pixels;
    Bytes data;  // the sub-blocks and their terminator
  };
  const Case cases[] = {
      // 4 (clear), 0 ("0 0" becomes 6), 6 ("0 0 0" 7), 0 ("0 1" 8) in 3
      // bits, then 1 and 5 (end) in 4: 0x84, 0x11, 0x05.
      {"four zeros and a one", {0, 0, 0, 0, 1}, {3, 0x84, 0x11, 0x05, 0}},
      // 4, 2, 5 in 3 bits: 9 bits, two bytes.
      {"one pixel", {2}, {2, 0x54, 0x01, 0}},
      // Values above the table's are taken modulo its size: 6 is 2.
      {"one pixel past the table", {6}, {2, 0x54, 0x01, 0}},
      // 4, 1 ("1 2" becomes 6), 2 ("2 1" 7), 6 (the string met again, with 8
      // next) in 3 bits, then 5 in 4: 0x8C, 0x5C.
      {"a string met again", {1, 2, 1, 2}, {2, 0x8C, 0x5C, 0}},
  };
  host::GifLzw lzw;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes ours;
    lzw.encode(c.pixels, 2, ours);
    EXPECT_EQ(ours, c.data);
    const GiflibCoding giflib = giflib_coding(c.pixels, static_cast<int>(c.pixels.size()), 1, 4);
    EXPECT_EQ(giflib.code_bits, 2);
    EXPECT_EQ(Bytes(giflib.data.begin(), giflib.data.end()), c.data);
  }
}

// The image data of a GIF file, image by image: the code size and the
// sub-blocks with their terminator.
std::vector<Bytes> image_data_of(const Bytes& file) {
  std::vector<Bytes> images;
  std::size_t at = 6;  // "GIF89a"
  const auto table_bytes = [](std::uint8_t flags) {
    return (flags & 0x80U) != 0 ? std::size_t{3} << ((flags & 7U) + 1) : 0;
  };
  const auto skip_sub_blocks = [&] {
    while (at < file.size() && file[at] != 0) {
      at += file[at] + std::size_t{1};
    }
    ++at;
  };
  if (file.size() < 13) {
    return images;
  }
  at = 13 + table_bytes(file[10]);
  while (at < file.size() && file[at] != 0x3B) {
    if (file[at] == 0x21) {  // an extension: its label, then sub-blocks
      at += 2;
      skip_sub_blocks();
    } else if (file[at] == 0x2C && at + 10 <= file.size()) {
      at += 10 + table_bytes(file[at + 9]);
      const std::size_t from = at;
      ++at;  // the code size
      skip_sub_blocks();
      images.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(from),
                          file.begin() + static_cast<std::ptrdiff_t>(std::min(at, file.size())));
    } else {
      ADD_FAILURE() << "no block at " << at;
      break;
    }
  }
  return images;
}

struct GifClose {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// Every image of a real recording (300 frames, a third of the pixels
// changing, the rest transparent) holds the bytes giflib writes for its
// pixels as giflib decodes them.
TEST(GifLzw, ARecordingHoldsGiflibsCodingOfEveryImage) {
  const test_support::ScratchFolder folder;
  host::Options options;
  options.headless = true;
  options.ticks = 12345;
  options.frames = 300;
  options.every_frame = true;
  options.record = (folder.path() / "run.gif").string();
  ASSERT_EQ(host::run(options, demo::main), host::exit_ok);

  const Bytes file = test_support::read_file(options.record);
  const std::vector<Bytes> coded = image_data_of(file);
  int error = 0;
  const std::unique_ptr<GifFileType, GifClose> gif(
      DGifOpenFileName(options.record.c_str(), &error));
  ASSERT_TRUE(gif);
  ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 300);
  ASSERT_EQ(coded.size(), 300U);
  for (int i = 0; i < gif->ImageCount; ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const SavedImage& image = gif->SavedImages[i];
    const int width = image.ImageDesc.Width;
    const int height = image.ImageDesc.Height;
    const GiflibCoding giflib = giflib_coding(
        Bytes(image.RasterBits, image.RasterBits + static_cast<std::ptrdiff_t>(width) * height),
        width, height, 256);
    const Bytes& ours = coded[static_cast<std::size_t>(i)];
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours[0], giflib.code_bits);
    EXPECT_TRUE(std::equal(ours.begin() + 1, ours.end(), giflib.data.begin(), giflib.data.end()));
  }
}

}  // namespace
