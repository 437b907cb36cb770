#include "libretro/run_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace libretro_core {

namespace {

constexpr std::array<std::uint8_t, 8> magic = {'m', 'o', 'd', 'e', '1', '3', 's', 't'};
constexpr std::uint32_t format_version = 2;

template <typename T>
void put(std::span<std::uint8_t> out, std::size_t at, T value) {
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

std::size_t payload_bytes(EventKind kind) {
  return kind == EventKind::mouse_move ? 4 : 1;
}

// Writes events one after another; false once one does not fit.
class EventWriter {
 public:
  explicit EventWriter(std::span<std::uint8_t> out) : out_(out) {}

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
    if (since > UINT64_MAX - previous_frame) {
      return std::nullopt;
    }
    const std::optional<std::uint8_t> kind = byte();
    if (!kind || *kind < static_cast<std::uint8_t>(EventKind::key_byte) ||
        *kind > static_cast<std::uint8_t>(EventKind::mouse_buttons)) {
      return std::nullopt;
    }
    InputEvent event{.frame = previous_frame + since, .kind = static_cast<EventKind>(*kind)};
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

std::uint32_t program_hash(std::string_view name) {
  std::uint32_t hash = 2166136261U;
  for (const char c : name) {
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619U;
  }
  return hash;
}

bool write_state(const RunState& state, std::uint32_t program, std::span<std::uint8_t> out) {
  if (out.size() != state_bytes || state.events.size() > UINT32_MAX) {
    return false;
  }
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::copy(magic.begin(), magic.end(), out.begin());
  put<std::uint32_t>(out, 8, format_version);
  put<std::uint32_t>(out, 12, program);
  put<std::uint32_t>(out, 16, state.ticks);
  put<std::uint32_t>(out, 20, static_cast<std::uint32_t>(state.events.size()));
  put<std::uint64_t>(out, 24, state.frames);
  EventWriter writer(out.subspan(state_header_bytes));
  std::uint64_t previous = 0;
  for (const InputEvent& event : state.events) {
    if (event.frame < previous || !writer.write(event, event.frame - previous)) {
      return false;
    }
    previous = event.frame;
  }
  return true;
}

std::optional<RunState> read_state(std::span<const std::uint8_t> bytes, std::uint32_t program) {
  if (bytes.size() != state_bytes || !std::equal(magic.begin(), magic.end(), bytes.begin()) ||
      get<std::uint32_t>(bytes, 8) != format_version || get<std::uint32_t>(bytes, 12) != program) {
    return std::nullopt;
  }
  const auto count = get<std::uint32_t>(bytes, 20);
  // An event takes 3 bytes at least.
  if (count > state_event_room / 3) {
    return std::nullopt;
  }
  RunState state;
  state.ticks = get<std::uint32_t>(bytes, 16);
  state.frames = get<std::uint64_t>(bytes, 24);
  state.events.reserve(count);
  EventReader reader(bytes.subspan(state_header_bytes));
  std::uint64_t previous = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<InputEvent> event = reader.read(previous);
    // Replayed in order, each no later than the frame the state was saved at.
    if (!event || event->frame > state.frames) {
      return std::nullopt;
    }
    state.events.push_back(*event);
    previous = event->frame;
  }
  if (!reader.rest_is_zero()) {
    return std::nullopt;
  }
  return state;
}

}  // namespace libretro_core
