// The program's heap: first fit over one block of memory, the rest of the
// program's DOS memory block above its stack. malloc and free of the DOS
// edition are these.
//
//   heap_init(begin, bytes);
//   void* p = heap_allocate(16384);   // nullptr once the block is exhausted
//   heap_release(p);
#pragma once

#include <cstddef>

namespace dos {

// Every allocation is aligned to this and rounded up to a multiple of it.
inline constexpr std::size_t heap_alignment = 8;

// Makes [begin, begin + bytes) the heap, empty; what was allocated before is
// forgotten. `begin` is aligned up as needed.
void heap_init(void* begin, std::size_t bytes);

// A block of at least `bytes` bytes (one of heap_alignment for 0), or nullptr
// when no free block is large enough.
void* heap_allocate(std::size_t bytes);

// Gives back a block from heap_allocate; nullptr is ignored. Neighbouring
// free blocks join.
void heap_release(void* block);

// The largest block heap_allocate could give now.
std::size_t heap_largest_free();

}  // namespace dos
