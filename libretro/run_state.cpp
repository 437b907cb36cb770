#include "libretro/run_state.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace libretro_core {

namespace {

constexpr std::array<std::uint8_t, 8> magic = {'m', 'o', 'd', 'e', '1', '3', 's', 't'};
constexpr std::uint32_t format_version = 1;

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

bool known_kind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(EventKind::key_byte) &&
         kind <= static_cast<std::uint8_t>(EventKind::mouse_buttons);
}

}  // namespace

std::uint32_t program_hash(std::string_view name) {
  std::uint32_t hash = 2166136261U;
  for (const char c : name) {
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619U;
  }
  return hash;
}

bool write_state(const RunState& state, std::uint32_t program, std::span<std::uint8_t> out) {
  if (out.size() != state_bytes || state.events.size() > state_max_events) {
    return false;
  }
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::copy(magic.begin(), magic.end(), out.begin());
  put<std::uint32_t>(out, 8, format_version);
  put<std::uint32_t>(out, 12, program);
  put<std::uint32_t>(out, 16, state.ticks);
  put<std::uint32_t>(out, 20, static_cast<std::uint32_t>(state.events.size()));
  put<std::uint64_t>(out, 24, state.frames);
  std::size_t at = state_header_bytes;
  for (const InputEvent& event : state.events) {
    put<std::uint64_t>(out, at, event.frame);
    put<std::uint8_t>(out, at + 8, static_cast<std::uint8_t>(event.kind));
    put<std::uint8_t>(out, at + 9, event.value);
    put<std::uint16_t>(out, at + 10, static_cast<std::uint16_t>(event.x));
    put<std::uint16_t>(out, at + 12, static_cast<std::uint16_t>(event.y));
    at += state_event_bytes;
  }
  return true;
}

std::optional<RunState> read_state(std::span<const std::uint8_t> bytes, std::uint32_t program) {
  if (bytes.size() != state_bytes || !std::equal(magic.begin(), magic.end(), bytes.begin()) ||
      get<std::uint32_t>(bytes, 8) != format_version || get<std::uint32_t>(bytes, 12) != program) {
    return std::nullopt;
  }
  const auto count = get<std::uint32_t>(bytes, 20);
  if (count > state_max_events) {
    return std::nullopt;
  }
  RunState state;
  state.ticks = get<std::uint32_t>(bytes, 16);
  state.frames = get<std::uint64_t>(bytes, 24);
  state.events.reserve(count);
  std::size_t at = state_header_bytes;
  for (std::uint32_t i = 0; i < count; ++i, at += state_event_bytes) {
    const InputEvent event{.frame = get<std::uint64_t>(bytes, at),
                           .kind = static_cast<EventKind>(get<std::uint8_t>(bytes, at + 8)),
                           .value = get<std::uint8_t>(bytes, at + 9),
                           .x = static_cast<std::int16_t>(get<std::uint16_t>(bytes, at + 10)),
                           .y = static_cast<std::int16_t>(get<std::uint16_t>(bytes, at + 12))};
    // Replayed in order, each no later than the frame the state was saved at.
    if (!known_kind(get<std::uint8_t>(bytes, at + 8)) || event.frame > state.frames ||
        (!state.events.empty() && event.frame < state.events.back().frame)) {
      return std::nullopt;
    }
    state.events.push_back(event);
  }
  return state;
}

}  // namespace libretro_core
