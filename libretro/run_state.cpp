/*
 * Packs a run (its ticks, its frame count and its input events) into a block of fixed size and
 * reads it back, with an optional point from which the run can go on at once. The block is a
 * header, room for the point, then the events, packed one after another and followed by zeros. A
 * digest over the contents decides whether a state is accepted at all; a seal, made from that
 * digest and a key of this process, decides only whether its point is handed out. Writing
 * therefore fills in everything else before the digest and the seal, and reading checks the fields
 * before it uses them.
 */
#include "libretro/run_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>

#include "host/sha256.h"

namespace libretro_core {

namespace {

constexpr std::array<std::uint8_t, 8> magic = {'m', 'o', 'd', 'e', '1', '3', 's', 't'};
constexpr std::uint32_t format_version = 3;

// Byte offsets in the header. The digest and the seal take 32 bytes each, so they fill 16 to 79,
// and the summed contents begin at 80.
constexpr std::size_t digest_at = 16;
constexpr std::size_t seal_at = 48;
// The sum starts after the digest and the seal, so storing those two does not change what was
// summed.
constexpr std::size_t summed_from = 80;
constexpr std::size_t point_flag_at = 96;
constexpr std::size_t program_bytes_at = 100;
constexpr std::size_t machine_at = state_header_bytes;
constexpr std::size_t program_at = machine_at + point_machine_bytes;
// The program's room must end exactly where the events begin; a change to one size without the
// others stops the build here.
static_assert(program_at + point_program_room == state_events_at);

// A point is the machine's own bytes, copied back as they are.
static_assert(std::is_trivially_copyable_v<pc::MachineState>);

using Digest = host::Sha256::Digest;

// This process's key, drawn once: only states sealed with it have points
// that may be put back.
const std::array<std::uint8_t, 32>& process_key() {
  // Drawn at the first call and kept until the process ends. A state from an earlier process still
  // loads, but without its point.
  static const std::array<std::uint8_t, 32> key = [] {
    std::random_device source;
    std::array<std::uint8_t, 32> drawn{};
    for (std::size_t i = 0; i < drawn.size(); i += 4) {
      const std::uint32_t word = source();
      for (std::size_t j = 0; j < 4; ++j) {
        drawn[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
      }
    }
    return drawn;
  }();
  return key;
}

// Sums from `summed_from` up to `end`, the end of the last event. The zeros after it are left out,
// and read_state checks them by itself.
Digest digest_of(std::span<const std::uint8_t> bytes, std::size_t end) {
  host::Sha256 sum;
  sum.add(bytes.subspan(summed_from, end - summed_from));
  return sum.digest();
}

// Hashes the key and then the digest, so the seal depends on the contents through the digest
// alone.
Digest seal_of(const Digest& digest) {
  host::Sha256 sum;
  sum.add(process_key());
  sum.add(digest);
  return sum.digest();
}

template <typename T>
void put(std::span<std::uint8_t> out, std::size_t at, T value) {
  // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
  }
}

template <typename T>
T get(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
  }
  return static_cast<T>(value);
}

// A move carries two 16-bit coordinates, the other kinds a single byte.
std::size_t payload_bytes(EventKind kind) {
  return kind == EventKind::mouse_move ? 4 : 1;
}

// Writes events one after another; false once one does not fit.
class EventWriter {
 public:
  explicit EventWriter(std::span<std::uint8_t> out) : out_(out) {}

  [[nodiscard]] std::size_t written() const { return at_; }

  // Writes `since`, the frames since the previous event, seven bits a byte with the lowest first;
  // the top bit says that more follow. 300 becomes AC 02: 300 & 0x7F is 2C, marked with 80, and
  // 300 >> 7 is 2. The kind and its payload come next. On false, part of the event may already be
  // written.
  bool write(const InputEvent& event, std::uint64_t since) {
    for (std::uint64_t rest = since;; rest >>= 7) {
      const auto low = static_cast<std::uint8_t>(rest & 0x7F);
      if (!byte(rest > 0x7F ? static_cast<std::uint8_t>(low | 0x80) : low)) {
        return false;
      }
      if (rest <= 0x7F) {
        break;
      }
    }
    if (!byte(static_cast<std::uint8_t>(event.kind))) {
      return false;
    }
    if (event.kind != EventKind::mouse_move) {
      return byte(event.value);
    }
    return word(event.x) && word(event.y);
  }

 private:
  bool byte(std::uint8_t b) {
    if (at_ == out_.size()) {
      return false;
    }
    out_[at_++] = b;
    return true;
  }

  bool word(std::int16_t v) {
    // Through unsigned, so that a negative coordinate keeps its bits: -1 is written as FF FF and
    // read back as -1.
    const auto u = static_cast<std::uint16_t>(v);
    return byte(static_cast<std::uint8_t>(u)) && byte(static_cast<std::uint8_t>(u >> 8));
  }

  std::span<std::uint8_t> out_;
  std::size_t at_ = 0;
};

// Reads them back; nothing once one runs past the room or makes no sense.
class EventReader {
 public:
  explicit EventReader(std::span<const std::uint8_t> in) : in_(in) {}

  // Undoes EventWriter::write: AC 02 gives 2C + (2 << 7) = 300, which is added to
  // `previous_frame`.
  std::optional<InputEvent> read(std::uint64_t previous_frame) {
    std::uint64_t since = 0;
    for (unsigned shift = 0;; shift += 7) {
      const std::optional<std::uint8_t> b = byte();
      // Ten bytes hold any 64-bit count; more, or bits beyond 64, are no count.
      if (!b || shift > 63 || (shift == 63 && (*b & 0x7E) != 0)) {
        return std::nullopt;
      }
      since |= static_cast<std::uint64_t>(*b & 0x7F) << shift;
      if ((*b & 0x80) == 0) {
        break;
      }
    }
    // Keeps the sum below from wrapping round to an earlier frame.
    if (since > UINT64_MAX - previous_frame) {
      return std::nullopt;
    }
    // The kind is checked before the cast, so that only a kind in the known range gets into an
    // event.
    const std::optional<std::uint8_t> kind = byte();
    if (!kind || *kind < static_cast<std::uint8_t>(EventKind::key_byte) ||
        *kind > static_cast<std::uint8_t>(EventKind::mouse_buttons)) {
      return std::nullopt;
    }
    InputEvent event{.frame = previous_frame + since, .kind = static_cast<EventKind>(*kind)};
    // `at_` never passes the end, so the subtraction cannot wrap; the payload is then read without
    // further checks.
    if (payload_bytes(event.kind) > in_.size() - at_) {
      return std::nullopt;
    }
    if (event.kind == EventKind::mouse_move) {
      event.x = static_cast<std::int16_t>(get<std::uint16_t>(in_, at_));
      event.y = static_cast<std::int16_t>(get<std::uint16_t>(in_, at_ + 2));
    } else {
      event.value = in_[at_];
    }
    at_ += payload_bytes(event.kind);
    return event;
  }

  [[nodiscard]] std::size_t read_so_far() const { return at_; }

  // Whether everything after the events is zero, as it is written.
  [[nodiscard]] bool rest_is_zero() const {
    return std::all_of(in_.begin() + static_cast<std::ptrdiff_t>(at_), in_.end(),
                       [](std::uint8_t b) { return b == 0; });
  }

 private:
  std::optional<std::uint8_t> byte() {
    if (at_ == in_.size()) {
      return std::nullopt;
    }
    return in_[at_++];
  }

  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
};

}  // namespace

// FNV-1a in 32 bits: each byte is mixed in by xor, then multiplied, wrapping on overflow. The cast
// keeps the result the same whether char is signed or not.
std::uint32_t program_hash(std::string_view name) {
  std::uint32_t hash = 2166136261U;
  for (const char c : name) {
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619U;
  }
  return hash;
}

// On false, `out` may already be cleared and partly filled, so its contents are of no use then.
bool write_state(const RunState& state, std::uint32_t program, std::span<std::uint8_t> out,
                 const StatePoint* point) {
  if (out.size() != state_bytes || state.events.size() > UINT32_MAX ||
      (point != nullptr && point->program_bytes > point_program_room)) {
    return false;
  }
  // read_state wants zeros after the events, and in the point's room where there is no point, so
  // old bytes must not remain.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::copy(magic.begin(), magic.end(), out.begin());
  put<std::uint32_t>(out, 8, format_version);
  put<std::uint32_t>(out, 12, program);
  put<std::uint32_t>(out, 80, state.ticks);
  put<std::uint32_t>(out, 84, static_cast<std::uint32_t>(state.events.size()));
  put<std::uint64_t>(out, 88, state.frames);
  if (point != nullptr) {
    put<std::uint32_t>(out, point_flag_at, 1);
    put<std::uint32_t>(out, program_bytes_at, static_cast<std::uint32_t>(point->program_bytes));
    std::memcpy(out.data() + machine_at, &point->machine, sizeof point->machine);
    std::copy_n(point->program.begin(), point->program_bytes, out.begin() + program_at);
  }
  EventWriter writer(out.subspan(state_events_at));
  std::uint64_t previous = 0;
  for (const InputEvent& event : state.events) {
    // The order is tested first, so the difference cannot wrap. Events at frames 5, 5 and 12 are
    // stored as 5, 0 and 7.
    if (event.frame < previous || !writer.write(event, event.frame - previous)) {
      return false;
    }
    previous = event.frame;
  }
  // Comes after every summed field is in place; a later change to one of them would make
  // read_state refuse the state.
  const Digest digest = digest_of(out, state_events_at + writer.written());
  const Digest seal = seal_of(digest);
  std::copy(digest.begin(), digest.end(), out.begin() + digest_at);
  std::copy(seal.begin(), seal.end(), out.begin() + seal_at);
  return true;
}

// Gives nothing for a state it refuses. `point` is written only when the state has one and its
// seal matches; with a null `point` the run is read all the same.
std::optional<RunState> read_state(std::span<const std::uint8_t> bytes, std::uint32_t program,
                                   StatePoint* point, bool* point_found) {
  if (point_found != nullptr) {
    *point_found = false;
  }
  // The size is tested first, so the fixed offsets read below are inside the block.
  if (bytes.size() != state_bytes || !std::equal(magic.begin(), magic.end(), bytes.begin()) ||
      get<std::uint32_t>(bytes, 8) != format_version || get<std::uint32_t>(bytes, 12) != program) {
    return std::nullopt;
  }
  const auto count = get<std::uint32_t>(bytes, 84);
  const auto has_point = get<std::uint32_t>(bytes, point_flag_at);
  const auto program_bytes = get<std::uint32_t>(bytes, program_bytes_at);
  // An event takes 3 bytes at least.
  if (count > state_event_room / 3 || has_point > 1 || program_bytes > point_program_room ||
      (has_point == 0 && program_bytes != 0)) {
    return std::nullopt;
  }
  RunState state;
  state.ticks = get<std::uint32_t>(bytes, 80);
  state.frames = get<std::uint64_t>(bytes, 88);
  // `count` was bounded above, so a damaged one cannot ask for an enormous allocation.
  state.events.reserve(count);
  EventReader reader(bytes.subspan(state_events_at));
  std::uint64_t previous = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<InputEvent> event = reader.read(previous);
    // Replayed in order, each no later than the frame the state was saved
    // at; a point is kept at a poll, before that frame's input.
    if (!event || event->frame > state.frames || (has_point != 0 && event->frame == state.frames)) {
      return std::nullopt;
    }
    state.events.push_back(*event);
    previous = event->frame;
  }
  const std::span<const std::uint8_t> point_room =
      bytes.subspan(machine_at, state_events_at - machine_at);
  const bool point_room_zero =
      std::all_of(point_room.begin(), point_room.end(), [](std::uint8_t b) { return b == 0; });
  // A run at frame 0 has made no poll yet, so no point can belong to it.
  if (!reader.rest_is_zero() || (has_point == 0 && !point_room_zero) ||
      (has_point != 0 && state.frames == 0)) {
    return std::nullopt;
  }
  const Digest digest = digest_of(bytes, state_events_at + reader.read_so_far());
  if (!std::equal(digest.begin(), digest.end(), bytes.begin() + digest_at)) {
    return std::nullopt;
  }
  const Digest seal = seal_of(digest);
  // A seal that does not match is no failure: the run is still returned, to be replayed from boot,
  // and `point_found` stays false.
  if (has_point != 0 && point != nullptr &&
      std::equal(seal.begin(), seal.end(), bytes.begin() + seal_at)) {
    std::memcpy(&point->machine, bytes.data() + machine_at, sizeof point->machine);
    point->program_bytes = program_bytes;
    std::copy_n(bytes.begin() + program_at, program_bytes, point->program.begin());
    if (point_found != nullptr) {
      *point_found = true;
    }
  }
  return state;
}

}  // namespace libretro_core
