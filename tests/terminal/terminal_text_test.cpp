// Text mode in the terminal: each cell as its character, in the colours of
// its attribute, as the headless run's dump holds them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/cp437.h"
#include "host/palette_widening.h"
#include "tests/support/subprocess.h"
#include "tests/support/terminal_grid.h"
#include "tests/terminal/tmux_pane.h"

#if defined(TEXT_TOUR_PROGRAM)

namespace terminal_test {

namespace {

using test_support::CellColour;
using test_support::TerminalGrid;

// The colour of text colour `colour` in the dump's DAC, through palette
// registers that point each colour at the entry of its number (as the
// toolkit's text mode set-up leaves them).
CellColour dump_colour(const std::vector<std::uint8_t>& dump, std::size_t cells_bytes,
                       unsigned colour) {
  const std::size_t entry = cells_bytes + 3 * std::size_t{colour};
  return CellColour::rgb(std::uint32_t{host::widen_level(dump[entry])} << 16 |
                         std::uint32_t{host::widen_level(dump[entry + 1])} << 8 |
                         host::widen_level(dump[entry + 2]));
}

TEST(TerminalText, EachCellIsItsCharacterInItsColours) {
  const test_support::ScratchFolder folder;
  for (const int frames : {2, 3}) {
    SCOPED_TRACE("frames " + std::to_string(frames));
    const std::string frames_text = std::to_string(frames);
    ASSERT_EQ(test_support::run_program(
                  {TEXT_TOUR_PROGRAM, "--headless", "--frames", frames_text, "--dump", "h.bin"},
                  folder.path())
                  .status,
              0);
    const std::vector<std::uint8_t> dump = test_support::read_file(folder.path() / "h.bin");
    const int rows = frames == 2 ? 25 : 50;
    const std::size_t cells_bytes = static_cast<std::size_t>(rows) * 160;
    ASSERT_EQ(dump.size(), cells_bytes + 768);

    // 90 x 60: the 80 columns from column 5, the rows centred below.
    const int columns = 90;
    const int lines = 60;
    const int left = 5;
    const int top = (lines - rows) / 2;
    const TmuxPane pane(folder.path(), columns, lines,
                        "env COLORTERM=truecolor MODE13_HOLD_LAST_FRAME=1 " +
                            shell_quoted(TEXT_TOUR_PROGRAM) + " --terminal --frames " +
                            frames_text + " 2> err; exec sleep 600");
    ASSERT_TRUE(pane.started());
    TerminalGrid grid(columns, lines);
    ASSERT_TRUE(wait_until([&] {
      grid = TerminalGrid(columns, lines);
      grid.apply(pane.capture());
      return grid.row_text(top).find(frames == 2 ? "TEXT MODE" : "FIFTY ROWS") != std::string::npos;
    }));
    std::size_t differing = 0;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < 80; ++column) {
        const std::size_t at = static_cast<std::size_t>(row * 80 + column) * 2;
        const std::uint8_t attribute = dump[at + 1];
        const auto& cell = grid.at(left + column, top + row);
        const CellColour background = dump_colour(dump, cells_bytes, attribute >> 4);
        // capture-pane leaves out a row's trailing blanks, and their colours.
        const bool trailing_blank = cell.text == " " && dump[at] == ' ' &&
                                    background == CellColour::rgb(0) &&
                                    cell.background.kind == CellColour::Kind::terminal_default;
        const bool same = trailing_blank ||
                          (cell.text == host::cp437_utf8(dump[at]) &&
                           cell.foreground == dump_colour(dump, cells_bytes, attribute & 0x0Fu) &&
                           cell.background == background);
        differing += same ? 0 : 1;
        EXPECT_TRUE(same || differing > 3)
            << "row " << row << ", column " << column << ": '" << cell.text << "'";
      }
    }
    EXPECT_EQ(differing, 0U);
  }
}

}  // namespace

}  // namespace terminal_test

#endif
