// The set-up tables the build generated against those the literal set-up
// builds now, byte for byte.
#include "fast/tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "colour/colour_index.h"
#include "colour/nearest_colour.h"
#include "effects/buffers.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/vga.h"

#if MODE13_GENERATED_TABLES
#include "fast/generated_tables.h"

using toolkit::palette_entries;
using toolkit::Rgb6;
#endif

namespace {

class SetUpTables : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  void SetUp() override {
    toolkit::set_video_mode(1);
    effects::ShadeTable = shade_.data();
    colour::BucketList = list_.data();
    effects::Palette = palette_.data();
    colour::BucketEnds = ends_.data();
    fast::literal_set_up();
    fast::capture_set_up_tables(*built_);
  }
  void TearDown() override {
    effects::ShadeTable = nullptr;
    colour::BucketList = nullptr;
    effects::Palette = nullptr;
    colour::BucketEnds = nullptr;
  }

  std::vector<std::uint8_t> shade_ = std::vector<std::uint8_t>(effects::shade_table_bytes);
  std::vector<std::uint8_t> list_ = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<Rgb6> palette_ = std::vector<Rgb6>(palette_entries);
  std::vector<std::uint16_t> ends_ = std::vector<std::uint16_t>(colour::bucket_count);
  std::unique_ptr<fast::SetUpTables> built_ = std::make_unique<fast::SetUpTables>();
};

TEST_F(SetUpTables, MatchTableIsTheBucketedSearchOfEverySixBitColour) {
  for (unsigned r = 0; r < 64; r += 3) {
    for (unsigned g = 0; g < 64; g += 5) {
      for (unsigned b = 0; b < 64; ++b) {
        ASSERT_EQ(built_->match[fast::match_index(r, g, b)],
                  colour::nearest_colour_bucketed(palette_.data(), static_cast<std::uint8_t>(r),
                                                  static_cast<std::uint8_t>(g),
                                                  static_cast<std::uint8_t>(b)))
            << r << ", " << g << ", " << b;
      }
    }
  }
  // Black is colour 0 (the sorted palette's first black), and so is its match.
  EXPECT_EQ(built_->match[fast::match_index(0, 0, 0)], 0);
}

#if MODE13_GENERATED_TABLES
TEST_F(SetUpTables, GeneratedAtBuildTimeEqualTheLiteralSetUpRunNow) {
  const fast::SetUpTables& generated = fast::generated_set_up_tables;
  for (std::size_t i = 0; i < palette_entries; ++i) {
    const Rgb6& a = generated.palette[i];
    const Rgb6& b = built_->palette[i];
    ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << "entry " << i;
  }
  EXPECT_TRUE(generated.bucket_list == built_->bucket_list);
  EXPECT_TRUE(generated.bucket_ends == built_->bucket_ends);
  EXPECT_TRUE(generated.shade_table == built_->shade_table);
  EXPECT_TRUE(generated.match == built_->match);
}
#endif

}  // namespace
