#include "dos/heap.h"

#include <cstdint>

namespace dos {

namespace {

// Each block starts with its header: its whole size, header included, and
// whether it is in use. The blocks lie one after another to the heap's end.
struct Header {
  std::size_t size;
  std::size_t used;
};
static_assert(sizeof(Header) % heap_alignment == 0);

std::uint8_t* heap_begin = nullptr;
std::uint8_t* heap_end = nullptr;

Header* header_at(std::uint8_t* place) {
  return reinterpret_cast<Header*>(place);
}

// Joins the free blocks that follow `block` into it.
void join_following(Header* block) {
  auto* const place = reinterpret_cast<std::uint8_t*>(block);
  while (heap_end - place > static_cast<std::ptrdiff_t>(block->size)) {
    Header* const next = header_at(place + block->size);
    if (next->used != 0) {
      return;
    }
    block->size += next->size;
  }
}

std::size_t round_up(std::size_t bytes) {
  return (bytes + heap_alignment - 1) & ~(heap_alignment - 1);
}

}  // namespace

void heap_init(void* begin, std::size_t bytes) {
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t aligned = round_up(first);
  if (aligned < first || bytes < aligned - first + sizeof(Header)) {
    heap_begin = heap_end = nullptr;
    return;
  }
  const std::size_t usable = (bytes - (aligned - first)) & ~(heap_alignment - 1);
  // The heap is a range of real memory known by its address.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  heap_begin = reinterpret_cast<std::uint8_t*>(aligned);
  heap_end = heap_begin + usable;
  *header_at(heap_begin) = {.size = usable, .used = 0};
}

void* heap_allocate(std::size_t bytes) {
  if (heap_begin == nullptr ||
      bytes > static_cast<std::size_t>(heap_end - heap_begin) - sizeof(Header)) {
    return nullptr;
  }
  const std::size_t needed = sizeof(Header) + round_up(bytes == 0 ? 1 : bytes);
  for (std::uint8_t* place = heap_begin; place < heap_end;) {
    Header* const block = header_at(place);
    if (block->used == 0) {
      join_following(block);
      if (block->size >= needed) {
        // Split off the rest when it can hold a block of its own.
        if (block->size - needed >= sizeof(Header) + heap_alignment) {
          *header_at(place + needed) = {.size = block->size - needed, .used = 0};
          block->size = needed;
        }
        block->used = 1;
        return place + sizeof(Header);
      }
    }
    place += block->size;
  }
  return nullptr;
}

void heap_release(void* block) {
  if (block == nullptr) {
    return;
  }
  Header* const header = header_at(static_cast<std::uint8_t*>(block) - sizeof(Header));
  header->used = 0;
  join_following(header);
}

std::size_t heap_largest_free() {
  std::size_t largest = 0;
  for (std::uint8_t* place = heap_begin; place != nullptr && place < heap_end;) {
    Header* const block = header_at(place);
    if (block->used == 0) {
      join_following(block);
      if (block->size - sizeof(Header) > largest) {
        largest = block->size - sizeof(Header);
      }
    }
    place += block->size;
  }
  return largest;
}

}  // namespace dos
