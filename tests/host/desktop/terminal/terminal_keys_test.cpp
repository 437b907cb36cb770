// What terminals send, as PC keys.
#include "host/desktop/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::PcKey;
using host::TerminalKey;
using host::TerminalKeyDecoder;

constexpr std::uint64_t ms = 1'000'000;

std::vector<TerminalKey> keys_of(TerminalKeyDecoder& decoder, std::string_view bytes,
                                 std::uint64_t now_ns) {
  const auto span =
      decoder.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, now_ns);
  return {span.begin(), span.end()};
}

std::vector<TerminalKey> all_keys(std::string_view bytes) {
  TerminalKeyDecoder decoder;
  std::vector<TerminalKey> keys = keys_of(decoder, bytes, 0);
  const auto rest = decoder.expire(TerminalKeyDecoder::escape_wait_ns);
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

TerminalKey plain(PcKey key) {
  return {.key = key};
}
TerminalKey shifted(PcKey key) {
  return {.key = key, .shift = true};
}
TerminalKey ctrl(PcKey key) {
  return {.key = key, .ctrl = true};
}
TerminalKey alt(PcKey key) {
  return {.key = key, .alt = true};
}

struct Case {
  std::string bytes;
  std::vector<TerminalKey> keys;
};

// Sequences of xterm (normal and application cursor keys), the Linux
// console and rxvt, with and without modifiers.
TEST(TerminalKeys, BytesAndSequencesBecomeTheirKeys) {
  const Case cases[] = {
      {"a", {plain(PcKey::a)}},
      {"Z", {shifted(PcKey::z)}},
      {"7", {plain(PcKey::digit7)}},
      {"&", {shifted(PcKey::digit7)}},
      {" ", {plain(PcKey::space)}},
      {"?", {shifted(PcKey::slash)}},
      {"\"", {shifted(PcKey::apostrophe)}},
      {"~", {shifted(PcKey::grave)}},
      {"\r", {plain(PcKey::enter)}},
      {"\t", {plain(PcKey::tab)}},
      {"\x7f", {plain(PcKey::backspace)}},
      {"\b", {plain(PcKey::backspace)}},
      {"\x01", {ctrl(PcKey::a)}},
      {"\x1a", {ctrl(PcKey::z)}},
      {"\x1b", {plain(PcKey::escape)}},
      {"\x1b\x1b", {plain(PcKey::escape), plain(PcKey::escape)}},
      {"\x1bx", {alt(PcKey::x)}},
      {"\x1b[A", {plain(PcKey::up)}},
      {"\x1bOB", {plain(PcKey::down)}},
      {"\x1b[C\x1b[D", {plain(PcKey::right), plain(PcKey::left)}},
      {"\x1b[H\x1bOF", {plain(PcKey::home), plain(PcKey::end)}},
      {"\x1b[1;5A", {ctrl(PcKey::up)}},
      {"\x1b[1;2D", {shifted(PcKey::left)}},
      {"\x1b[1;3C", {alt(PcKey::right)}},
      {"\x1b[2~\x1b[3~", {plain(PcKey::insert), plain(PcKey::delete_key)}},
      {"\x1b[5~\x1b[6~", {plain(PcKey::page_up), plain(PcKey::page_down)}},
      {"\x1b[1~\x1b[4~", {plain(PcKey::home), plain(PcKey::end)}},
      {"\x1bOP\x1bOS", {plain(PcKey::f1), plain(PcKey::f4)}},
      {"\x1b[1;2P", {shifted(PcKey::f1)}},
      {"\x1b[15~\x1b[21~", {plain(PcKey::f5), plain(PcKey::f10)}},
      {"\x1b[23~\x1b[24;5~", {plain(PcKey::f11), ctrl(PcKey::f12)}},
      {"\x1b[11~", {plain(PcKey::f1)}},
      {"\x1b[[A\x1b[[E", {plain(PcKey::f1), plain(PcKey::f5)}},
      {"\x1b[Z", {shifted(PcKey::tab)}},
      {"\x1bOM", {plain(PcKey::keypad_enter)}},
      // Not keys: a report, a private sequence, a character no PC key prints.
      {"\x1b[?1;2c", {}},
      {"\x1b[99~", {}},
      {"\xc3\xa9", {}},
      {"\x1b[", {alt(PcKey::left_bracket)}},
      // A number past any key's is no key, however it would wrap.
      {"\x1b[4294967299~", {}},
      {"\x1b[1;4294967301A", {}},
      {"\x1b[99999999999999~x", {plain(PcKey::x)}},
      // A control byte ends a sequence as quiet would, and is its own key.
      {"\x1b[\r", {alt(PcKey::left_bracket), plain(PcKey::enter)}},
      {"\x1bO\t", {{.key = PcKey::o, .shift = true, .alt = true}, plain(PcKey::tab)}},
      {"\x1b[1;5\x7f", {plain(PcKey::backspace)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const std::vector<TerminalKey> keys = all_keys(c.bytes);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(static_cast<int>(keys[i].key), static_cast<int>(c.keys[i].key)) << i;
      EXPECT_EQ(keys[i], c.keys[i]) << i;
    }
  }
}

// Ctrl+C is a request to end wherever it comes: alone, after ESC, or cutting
// a sequence short in the same read.
TEST(TerminalKeys, CtrlCAsksToEnd) {
  const std::string_view cases[] = {"\x03",        "\x1b\x03",   "\x1b[\x03",  "\x1bO\x03",
                                    "\x1b[1;\x03", "\x1b[[\x03", "\x1b[15\x03"};
  for (const std::string_view bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    const std::vector<TerminalKey> keys = all_keys(bytes);
    ASSERT_FALSE(keys.empty());
    EXPECT_TRUE(keys.back().quit);
    EXPECT_EQ(keys.back().key, PcKey::none);
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
      EXPECT_FALSE(keys[i].quit) << i;
    }
  }
}

// A lone ESC is Escape only once the wait is over; a sequence may come in
// pieces within it.
TEST(TerminalKeys, ALoneEscapeIsToldFromASequenceByTheWait) {
  TerminalKeyDecoder decoder;
  EXPECT_TRUE(keys_of(decoder, "\x1b", 0).empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_TRUE(decoder.expire(TerminalKeyDecoder::escape_wait_ns - 1).empty());
  const auto split = keys_of(decoder, "[A", 10 * ms);
  ASSERT_EQ(split.size(), 1U);
  EXPECT_EQ(split[0], plain(PcKey::up));
  EXPECT_FALSE(decoder.pending());

  EXPECT_TRUE(keys_of(decoder, "\x1b", 100 * ms).empty());
  const auto lone = decoder.expire(100 * ms + TerminalKeyDecoder::escape_wait_ns);
  ASSERT_EQ(lone.size(), 1U);
  EXPECT_EQ(lone[0], plain(PcKey::escape));

  // An ESC whose wait is over by the time the next byte comes: Escape, then
  // the byte on its own.
  EXPECT_TRUE(keys_of(decoder, "\x1b", 200 * ms).empty());
  const auto late = keys_of(decoder, "x", 300 * ms);
  ASSERT_EQ(late.size(), 2U);
  EXPECT_EQ(late[0], plain(PcKey::escape));
  EXPECT_EQ(late[1], plain(PcKey::x));
}

// A feed as large as a read can be, all of it Escape: every one a key.
TEST(TerminalKeys, AFullReadOfKeysLosesNone) {
  TerminalKeyDecoder decoder;
  const std::string many(TerminalKeyDecoder::most_bytes, 'q');
  EXPECT_EQ(keys_of(decoder, many, 0).size(), TerminalKeyDecoder::most_bytes);
  const std::string escapes(TerminalKeyDecoder::most_bytes, '\x1b');
  EXPECT_EQ(keys_of(decoder, escapes, 0).size(), TerminalKeyDecoder::most_bytes - 1);
  EXPECT_EQ(decoder.expire(TerminalKeyDecoder::escape_wait_ns).size(), 1U);
}

}  // namespace
