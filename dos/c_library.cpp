// The few C library functions the system's code calls, for a program with no
// C library: memory moves as the 386's string instructions, the heap, abs,
// cos, and snprintf for the text of a user's program (dos/format.h). The 32-bit addressing forms
// (ESI, EDI, ECX) reach above 64 KiB in unreal mode.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "dos/format.h"
#include "dos/heap.h"

extern "C" {

void* memset(void* destination, int value, std::size_t bytes) {
  void* to = destination;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(bytes) : "a"(value) : "memory");
  return destination;
}

void* memcpy(void* destination, const void* source, std::size_t bytes) {
  void* to = destination;
  asm volatile("rep movsb %%ds:(%%esi), %%es:(%%edi)"
               : "+D"(to), "+S"(source), "+c"(bytes)
               :
               : "memory");
  return destination;
}

// Overlapping with the destination above the source: copied from the end
// down, with the direction flag set only for that.
void* memmove(void* destination, const void* source, std::size_t bytes) {
  const auto to = reinterpret_cast<std::uintptr_t>(destination);
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  if (to <= from || to >= from + bytes) {
    return memcpy(destination, source, bytes);
  }
  auto* last_to = static_cast<std::uint8_t*>(destination) + bytes - 1;
  const auto* last_from = static_cast<const std::uint8_t*>(source) + bytes - 1;
  asm volatile("std\n\trep movsb %%ds:(%%esi), %%es:(%%edi)\n\tcld"
               : "+D"(last_to), "+S"(last_from), "+c"(bytes)
               :
               : "memory");
  return destination;
}

void* malloc(std::size_t bytes) {
  return dos::heap_allocate(bytes);
}

void free(void* block) {
  dos::heap_release(block);
}

std::size_t strlen(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') {
    ++n;
  }
  return n;
}

int abs(int value) {
  return value < 0 ? -value : value;
}

// The 387's cosine, rounded to double as a stored result is: fcos itself
// gives all 64 bits of the register, which the precision control does not
// touch.
double cos(double x) {
  double result = 0;
  asm("fcos" : "=t"(result) : "0"(x));
  volatile double rounded = result;
  return rounded;
}

int vsnprintf(char* out, std::size_t size, const char* format, std::va_list args) {
  return dos::format_list(out, size, format, args);
}

int snprintf(char* out, std::size_t size, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int length = dos::format_list(out, size, format, args);
  va_end(args);
  return length;
}

}  // extern "C"
