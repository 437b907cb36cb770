#include "dos/format.h"

#include <climits>

namespace dos {

namespace {

// The widest integer taken: long on the 386 and on the desktop alike is as
// wide as size_t, and the 386 divides it without a 64-bit helper.
static_assert(sizeof(std::size_t) <= sizeof(unsigned long));

// Where the text goes: as much as the buffer holds, its NUL kept in reach;
// `length` counts all of it.
class Sink {
 public:
  Sink(char* out, std::size_t size) : out_(out), size_(size) {}

  void put(char c) {
    if (length_ + 1 < size_) {
      out_[length_] = c;
    }
    ++length_;
  }
  void repeat(char c, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      put(c);
    }
  }
  void finish() {
    if (size_ > 0) {
      out_[length_ < size_ ? length_ : size_ - 1] = '\0';
    }
  }
  [[nodiscard]] std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// How a conversion lays out its characters: the flags and the width.
struct Layout {
  bool left = false;
  bool zeros = false;
  char sign = '\0';  // '+' or ' ' for a signed integer that is not negative
  std::size_t width = 0;
};

// `text` of `length` characters, padded with blanks to the width.
void field(Sink& sink, const Layout& layout, const char* text, std::size_t length) {
  const std::size_t pad = layout.width > length ? layout.width - length : 0;
  if (!layout.left) {
    sink.repeat(' ', pad);
  }
  for (std::size_t i = 0; i < length; ++i) {
    sink.put(text[i]);
  }
  if (layout.left) {
    sink.repeat(' ', pad);
  }
}

// A magnitude in base 10 or 16 after its sign (none when `sign` is NUL).
void number(Sink& sink, const Layout& layout, char sign, unsigned long magnitude, unsigned base,
            bool upper) {
  const char* const digit_set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[sizeof(unsigned long) * CHAR_BIT];
  std::size_t count = 0;
  do {
    digits[count++] = digit_set[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  const std::size_t length = count + (sign != '\0' ? 1 : 0);
  const std::size_t pad = layout.width > length ? layout.width - length : 0;
  if (!layout.left && !layout.zeros) {
    sink.repeat(' ', pad);
  }
  if (sign != '\0') {
    sink.put(sign);
  }
  if (!layout.left && layout.zeros) {
    sink.repeat('0', pad);
  }
  while (count > 0) {
    sink.put(digits[--count]);
  }
  if (layout.left) {
    sink.repeat(' ', pad);
  }
}

std::size_t string_length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') {
    ++n;
  }
  return n;
}

}  // namespace

int format_list(char* out, std::size_t size, const char* format, std::va_list args) {
  Sink sink(out, size);
  const char* at = format;
  while (*at != '\0') {
    if (*at != '%') {
      sink.put(*at++);
      continue;
    }
    const char* const start = at++;
    Layout layout;
    for (;; ++at) {
      if (*at == '-') {
        layout.left = true;
      } else if (*at == '0') {
        layout.zeros = true;
      } else if (*at == '+') {
        layout.sign = '+';
      } else if (*at == ' ') {
        layout.sign = layout.sign == '+' ? '+' : ' ';
      } else {
        break;
      }
    }
    if (*at == '*') {
      const int width = va_arg(args, int);
      // A negative width from the arguments is a '-' flag and its size.
      layout.left = layout.left || width < 0;
      layout.width = width < 0 ? 0U - static_cast<unsigned>(width) : static_cast<unsigned>(width);
      ++at;
    } else {
      for (; *at >= '0' && *at <= '9'; ++at) {
        layout.width = layout.width * 10 + static_cast<std::size_t>(*at - '0');
      }
    }
    const char length = *at == 'l' || *at == 'z' ? *at++ : '\0';
    const char conversion = *at;
    switch (conversion) {
      case 'd':
      case 'i': {
        const long value = length == 'l'   ? va_arg(args, long)
                           : length == 'z' ? va_arg(args, std::ptrdiff_t)
                                           : va_arg(args, int);
        const auto magnitude = static_cast<unsigned long>(value);
        number(sink, layout, value < 0 ? '-' : layout.sign, value < 0 ? 0U - magnitude : magnitude,
               10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const unsigned long value = length == 'l'   ? va_arg(args, unsigned long)
                                    : length == 'z' ? va_arg(args, std::size_t)
                                                    : va_arg(args, unsigned);
        number(sink, layout, '\0', value, conversion == 'u' ? 10 : 16, conversion == 'X');
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        field(sink, layout, &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        text = text != nullptr ? text : "(null)";
        field(sink, layout, text, string_length(text));
        break;
      }
      case '%':
        if (at == start + 1) {
          sink.put('%');
          break;
        }
        [[fallthrough]];
      default:
        // Not a conversion of ours: the text as it stands, up to here.
        for (const char* c = start; c < at; ++c) {
          sink.put(*c);
        }
        continue;
    }
    ++at;
  }
  sink.finish();
  return sink.length() > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(sink.length());
}

}  // namespace dos
