// --stages DIR: one PNG a view of the final frame and stages.json, under
// the rules of every output (temporaries, one-line errors, nothing left on
// failure), the same on the fast path and with --plain.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host/palette_widening.h"
#include "tests/support/subprocess.h"

namespace {

using test_support::read_file;
using test_support::run_program;
using test_support::ScratchFolder;

// In sorted order, because the folder's listing is sorted before it is compared with this.
const std::vector<std::string> stage_files = {
    "colour-index.png", "frame-parameters.png", "gradient.png", "heat-field.png",
    "palette.png",      "shade-table.png",      "stages.json"};

struct RgbPicture {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<png_byte> rgb;
};

// A file that cannot be read gives width 0 and no pixels, so callers see the failure in their size
// checks.
RgbPicture read_rgb(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbPicture p;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return p;
  }
  // Set between the two libpng calls: the header must be read first, and PNG_IMAGE_SIZE works from
  // the format. Three bytes a pixel without padding make 192000 bytes for 320 x 200.
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows, which the index sums in the tests rely
  // on.
  if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) == 0) {
    p.rgb.clear();
    return p;
  }
  p.width = image.width;
  p.height = image.height;
  return p;
}

std::string text_of(const std::filesystem::path& path) {
  const std::vector<unsigned char> bytes = read_file(path);
  return {bytes.begin(), bytes.end()};
}

// The whole numbers of the array that follows "key": in a JSON text.
std::vector<long> numbers_after(const std::string& json, const std::string& key) {
  // Stays empty when the key is absent or its array is empty. The search text includes the colon,
  // one space and the bracket, so the JSON must be spaced that way.
  std::vector<long> numbers;
  std::size_t at = json.find("\"" + key + "\": [");
  if (at == std::string::npos) {
    return numbers;
  }
  at = json.find('[', at) + 1;
  const std::size_t end = json.find(']', at);
  while (at < end) {
    std::size_t used = 0;
    numbers.push_back(std::stol(json.substr(at, end - at), &used));
    // In "[3, 40]" the first pass reads 3 and steps past the comma; stol then skips the blank and
    // reads 40, and the step past the bracket puts at beyond end, which stops the loop.
    at = json.find_first_of(",]", at + used) + 1;
  }
  return numbers;
}

// The 4 covers two quotes, the colon and the space. A missing key gives -1, and stol stops by
// itself at the comma or line end after the number.
long number_after(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::stol(json.substr(at + key.size() + 4));
}

TEST(Stages, EveryViewAndTheNumbersOfTheFinalFrame) {
  const ScratchFolder folder;
  const auto run = run_program({MODE13_BINARY, "--headless", "--ticks", "12345", "--frames", "100",
                                "--stages", "out", "--dump", "d.bin"},
                               folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "out")) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, stage_files);

  // The palette view is the DAC of the dump, swatch by swatch.
  const std::vector<unsigned char> dump = read_file(folder.path() / "d.bin");
  // 320 x 200 colour indices fill the first 64000 bytes; 256 DAC entries of three levels fill the
  // other 768.
  ASSERT_EQ(dump.size(), 64768U);
  const RgbPicture palette = read_rgb(folder.path() / "out" / "palette.png");
  ASSERT_EQ(palette.width, 128U);
  ASSERT_EQ(palette.height, 128U);
  for (std::size_t c = 0; c < 256; ++c) {
    // Swatches are 8 x 8 pixels, 16 to a row of 128 pixels, and this is the top left pixel of one.
    // Colour 17 is in row 1, column 1: 3 * (1024 + 8) = 3096.
    const std::size_t at = 3 * ((c / 16) * 8 * 128 + (c % 16) * 8);
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(palette.rgb[at + k], host::widen_level(dump[64000 + 3 * c + k])) << "colour " << c;
    }
  }
  // The frame-parameters view is the screen, but where its marks are.
  const RgbPicture screen = read_rgb(folder.path() / "out" / "frame-parameters.png");
  ASSERT_EQ(screen.width, 320U);
  int same = 0;
  for (std::size_t i = 0; i < 64000; ++i) {
    // The dump holds indices, so each pixel goes through its DAC entry and is widened before it
    // can be compared with the PNG.
    const std::size_t c = dump[i];
    same += screen.rgb[3 * i] == host::widen_level(dump[64000 + 3 * c]) &&
                    screen.rgb[3 * i + 2] == host::widen_level(dump[64000 + 3 * c + 2])
                ? 1
                : 0;
  }
  // The marks may cover at most 128 + 264 pixels, so more than 63608 must match.
  EXPECT_GT(same, 64000 - 2 * 64 - 4 * 66);  // two band lines, the ring

  const std::string json = text_of(folder.path() / "out" / "stages.json");
  EXPECT_EQ(number_after(json, "ticks"), 12345);
  EXPECT_EQ(number_after(json, "frame"), 100);
  const std::vector<long> counts = numbers_after(json, "counts");
  // Fatal, so that max_element below has a range that is not empty to point into.
  ASSERT_EQ(counts.size(), 512U);
  long sum = 0;
  for (const long c : counts) {
    sum += c;
  }
  // The totals are worked out again from the buckets, so the JSON cannot contradict itself.
  EXPECT_EQ(number_after(json, "candidates"), sum);
  EXPECT_EQ(number_after(json, "largest_bucket"), *std::max_element(counts.begin(), counts.end()));
  EXPECT_EQ(number_after(json, "replayed_as_on_screen"), 8192);
}

TEST(Stages, FastPathAndPlainWriteTheSameFiles) {
  const ScratchFolder folder;
  for (const char* how : {"--plain", "--threads=1", "--threads=3"}) {
    // The option is part of the folder name, as in "out--plain", which keeps the three runs apart
    // in one scratch folder.
    const auto run = run_program({MODE13_BINARY, "--headless", "--ticks", "0", "--frames", "60",
                                  how, "--stages", std::string("out") + how},
                                 folder.path());
    ASSERT_EQ(run.status, 0) << how << ": " << run.err;
  }
  for (const std::string& name : stage_files) {
    const auto plain = read_file(folder.path() / "out--plain" / name);
    // Two empty files would compare equal, so the plain one must hold something before the others
    // are measured against it.
    ASSERT_FALSE(plain.empty()) << name;
    EXPECT_EQ(read_file(folder.path() / "out--threads=1" / name), plain) << name;
    EXPECT_EQ(read_file(folder.path() / "out--threads=3" / name), plain) << name;
  }
}

// Failures leave nothing behind: no files, and no folder made for them.
TEST(Stages, FailuresLeaveNothing) {
  // Status 2 is for a command line refused before the run, 1 for a run that could not deliver its
  // files. On Linux every write to /dev/full fails for lack of space, so the last row fails after
  // the stages were asked for too.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* said;
  } cases[] = {
      {"a file where the folder goes", {"--stages", "plain.txt"}, 1, "is not one"},
      {"a folder in a missing one", {"--stages", "missing/out"}, 1, "cannot make the folder"},
      {"no name", {"--stages", ""}, 2, "--stages takes a folder name"},
      {"a recording that fails", {"--stages", "made", "--record", "/dev/full"}, 1, "/dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchFolder folder;
    { std::ofstream(folder.path() / "plain.txt") << "kept"; }
    std::vector<std::string> argv = {MODE13_BINARY, "--headless", "--ticks", "1", "--frames", "3"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto run = run_program(argv, folder.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // One line end means one message, even where several outputs were asked for.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // The file set down beforehand is all that remains: the folder "made" is gone too, and the
    // first row did not replace the file it named as a folder.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(text_of(folder.path() / "plain.txt"), "kept");
  }
}

// docs/how-it-works.md's figures are the program's: each pattern's numbers
// (commas dropped) equal the JSON's at its key, for the run of
// scripts/stage_pictures.sh; and the pictures and numbers in docs/stages/
// are that run's.
TEST(Stages, DocsAgreeWithTheProgram) {
  // The page and pictures are read from the source tree, while the run writes to a scratch folder,
  // so the test never alters the docs.
  const std::filesystem::path source = MODE13_SOURCE_DIR;
  const ScratchFolder folder;
  const auto run = run_program(
      {MODE13_BINARY, "--headless", "--ticks", "12345", "--frames", "100", "--stages", "out"},
      folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = text_of(folder.path() / "out" / "stages.json");
  const std::string page = text_of(source / "docs" / "how-it-works.md");
  // Where the page may wrap a sentence, the pattern has \s+ in place of a blank, since a line
  // break must match as well.
  const struct {
    const char* pattern;
    std::vector<std::string> keys;  // one a number caught, or one array key for all of them
  } figures[] = {
      {R"(Frame (\d+) of the run with tick count (\d+))", {"frame", "ticks"}},
      {R"(the index holds ([\d,]+) candidates in all)", {"candidates"}},
      {R"(no bucket holds more\s+than (\d+))", {"largest_bucket"}},
      {R"(\((\d+) buckets hold that many\))", {"buckets_of_largest"}},
      {R"(top left \((\d+), (\d+), (\d+)\))", {"top_left"}},
      {R"(top right\s+\((\d+), (\d+), (\d+)\))", {"top_right"}},
      {R"(bottom left \((\d+), (\d+), (\d+)\))", {"bottom_left"}},
      {R"(bottom right \((\d+), (\d+), (\d+)\))", {"bottom_right"}},
      {R"(band limits (\d+) and\s+(\d+))", {"band_low", "band_high"}},
      {R"(blur square's corner at \((\d+), (\d+)\))", {"blur_x", "blur_y"}},
      {R"(at ([\d,]+) of its\s+([\d,]+) pixels)", {"exact_colour_matches", "pixels"}},
      {R"(only (\d+) pixels keep every whole level)", {"whole_levels_kept"}},
      {R"(the hottest shown cell is (\d+))", {"shown_hottest"}},
  };
  for (const auto& f : figures) {
    SCOPED_TRACE(f.pattern);
    std::smatch found;
    // Rewording a sentence on the page fails here, so its pattern must be changed along with it.
    ASSERT_TRUE(std::regex_search(page, found, std::regex(f.pattern)));
    std::vector<long> on_page;
    // Entry 0 is the whole match; the caught numbers start at 1.
    for (std::size_t i = 1; i < found.size(); ++i) {
      std::string digits = found[i].str();
      // stol would stop at a comma and read 12,345 as 12.
      digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
      on_page.push_back(std::stol(digits));
    }
    std::vector<long> program;
    // One key for several numbers means an array, as with top_left and its three levels. Otherwise
    // each number has its own key, in the order they stand in the sentence.
    if (f.keys.size() == 1 && on_page.size() > 1) {
      program = numbers_after(json, f.keys[0]);
    } else {
      for (const std::string& key : f.keys) {
        program.push_back(number_after(json, key));
      }
    }
    EXPECT_EQ(on_page, program);
  }
  // The JSON must match character for character.
  EXPECT_EQ(text_of(source / "docs" / "stages" / "stages.json"), json)
      << "scripts/stage_pictures.sh draws docs/stages/ again";
  for (const std::string& name : stage_files) {
    if (name.ends_with(".png")) {
      // Decoded pixels are compared, not file bytes, so a PNG packed differently by another libpng
      // or zlib still passes.
      EXPECT_EQ(read_rgb(source / "docs" / "stages" / name).rgb,
                read_rgb(folder.path() / "out" / name).rgb)
          << name << ": scripts/stage_pictures.sh draws docs/stages/ again";
    }
  }
}

}  // namespace
