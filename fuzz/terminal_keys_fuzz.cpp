// The terminal's key decoder (host::TerminalKeyDecoder) with any bytes, cut
// into reads anywhere.
//
// Where the reads are cut does not change the keys: the bytes fed in reads as
// large as they go and fed in reads of any length at the same moment give the
// same keys once the escape wait is over. Every Ctrl+C byte is one request to
// end, whatever surrounds it and however much time passes between the reads,
// and no feed gives more keys than it has bytes, and one for the ESC it may
// resolve.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "host/desktop/terminal/terminal_keys.h"

namespace {

using fuzz::check;
using host::TerminalKey;
using host::TerminalKeyDecoder;

constexpr std::uint64_t wait_ns = TerminalKeyDecoder::escape_wait_ns;

struct Fed {
  std::vector<TerminalKey> keys;
  std::size_t quits = 0;
};

void take(Fed& fed, std::span<const TerminalKey> keys) {
  for (const TerminalKey& key : keys) {
    fed.keys.push_back(key);
    fed.quits += key.quit ? 1 : 0;
  }
}

// Feeds `bytes` in reads of the lengths `cut` gives (1..most_bytes), each
// `gap` gives after the last, then lets the escape wait pass.
template <typename Cut, typename Gap>
Fed feed_all(std::span<const std::uint8_t> bytes, Cut cut, Gap gap) {
  TerminalKeyDecoder decoder;
  Fed fed;
  std::uint64_t now = 0;
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), cut());
    now += gap();
    const std::span<const TerminalKey> keys = decoder.feed(bytes.first(n), now);
    check(keys.size() <= n + 1, "a feed gives at most a key a byte and one for an ESC before it");
    take(fed, keys);
    bytes = bytes.subspan(n);
  }
  take(fed, decoder.expire(now + wait_ns));
  check(!decoder.pending(), "nothing waits once the escape wait is over");
  return fed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  // The first bytes say where the reads are cut and how far apart they come.
  const std::vector<std::uint8_t> cuts = input.bytes(16);
  const std::vector<std::uint8_t> gaps = input.bytes(16);
  const std::vector<std::uint8_t> bytes = input.bytes(input.remaining());
  const auto ctrl_c_bytes =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), std::uint8_t{0x03}));

  const Fed whole = feed_all(
      bytes, [] { return TerminalKeyDecoder::most_bytes; }, [] { return std::uint64_t{0}; });
  std::size_t next_cut = 0;
  const auto cut = [&] {
    const std::size_t n =
        cuts.empty() ? 1 : 1 + cuts[next_cut++ % cuts.size()] % TerminalKeyDecoder::most_bytes;
    return n;
  };
  const Fed pieces = feed_all(bytes, cut, [] { return std::uint64_t{0}; });
  check(pieces.keys == whole.keys, "where the reads are cut does not change the keys");
  check(whole.quits == ctrl_c_bytes, "every Ctrl+C byte is a request to end");

  // Reads that come late, as a slow terminal sends them: sequences may fall
  // apart into their bytes, but no Ctrl+C is lost.
  next_cut = 0;
  std::size_t next_gap = 0;
  const Fed slow = feed_all(bytes, cut, [&] {
    const std::uint64_t gap = gaps.empty() ? 0 : gaps[next_gap++ % gaps.size()];
    return gap * wait_ns / 64;  // up to four escape waits
  });
  check(slow.quits == ctrl_c_bytes, "every Ctrl+C byte is a request to end, however late");
  return 0;
}
