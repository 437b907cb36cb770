/*
 * Keeps open temporaries in a fixed table that a signal handler can walk. A slot goes from free to
 * filling to noted, and each claim is a compare-exchange, so two callers cannot take the same
 * slot.
 */
#include "host/desktop/files/temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace host {

namespace {

enum State : int { free_slot, filling, noted };

struct Slot {
  std::atomic<int> state{free_slot};
  int folder_fd = -1;
  std::array<char, 32> name{};
};

// More than a run ever has open at once (a recording, a screenshot, a dump,
// an input log, the stages, F12 and F9).
std::array<Slot, 32> slots;

// An atomic built on a lock could deadlock a handler that interrupted its holder.
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

int note_temporary(int folder_fd, const char* name) noexcept {
  std::size_t length = 0;
  while (name[length] != '\0') {
    ++length;
  }
  // 31 characters and the terminator just fill the 32 bytes; 32 characters are refused.
  if (length >= slots[0].name.size()) {
    return -1;
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    int expected = free_slot;
    if (slots[i].state.compare_exchange_strong(expected, filling)) {
      // The descriptor is kept as given, so it has to stay open until the slot is forgotten.
      slots[i].folder_fd = folder_fd;
      for (std::size_t c = 0; c <= length; ++c) {
        slots[i].name[c] = name[c];
      }
      // Stored last: until then remove_temporaries skips the slot and cannot see half a name.
      slots[i].state.store(noted);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void forget_temporary(int slot) noexcept {
  if (slot >= 0 && static_cast<std::size_t>(slot) < slots.size()) {
    slots[static_cast<std::size_t>(slot)].state.store(free_slot);
  }
}

void remove_temporaries() noexcept {
  for (Slot& slot : slots) {
    int expected = noted;
    if (slot.state.compare_exchange_strong(expected, filling)) {
      ::unlinkat(slot.folder_fd, slot.name.data(), 0);
      slot.state.store(free_slot);
    }
  }
}

}  // namespace host
