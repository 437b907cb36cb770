/*
 * Makes the known runs one after another, hashes the dump of each and says a line for it, then a
 * verdict. A run that could not be made counts as differing just as a wrong sum does, and neither
 * stops the runs after it. The lines are built in fixed arrays, without the heap.
 */
#include "host/self_check.h"

namespace host {

namespace {

// Appends to a NUL-terminated line, cutting what does not fit.
class Line {
 public:
  Line() { text_[0] = '\0'; }

  Line& add(const char* s) {
    // The + 1 keeps the last place for the NUL: of 192 characters at most 191 are text.
    while (*s != '\0' && used_ + 1 < text_.size()) {
      text_[used_++] = *s++;
    }
    text_[used_] = '\0';
    return *this;
  }
  Line& add(std::uint64_t n) {
    char digits[21];
    std::size_t count = 0;
    // Digits come out lowest first, 407 as 7, 0, 4, hence the reversing below; testing after the
    // first digit makes 0 print as "0".
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    char reversed[21];
    for (std::size_t i = 0; i < count; ++i) {
      reversed[i] = digits[count - 1 - i];
    }
    reversed[count] = '\0';
    return add(reversed);
  }
  [[nodiscard]] const CheckLine& text() const { return text_; }

 private:
  CheckLine text_{};
  std::size_t used_ = 0;
};

}  // namespace

CheckLine check_line(const KnownRun& run, const Sha256::Hex* got) {
  Line line;
  if (got != nullptr) {
    line.add(got->data()).add("  ");
  }
  line.add("ticks ")
      .add(run.ticks)
      .add(", ")
      .add(run.frames)
      .add(run.frames == 1 ? " frame" : " frames");
  if (got == nullptr) {
    line.add(": the program failed");
  } else if (same_sha256(*got, run.sha256)) {
    line.add(": as known");
  } else {
    line.add(": DIFFERS, known ").add(run.sha256);
  }
  return line.text();
}

CheckLine verdict_line(const char* name, std::size_t differing, std::size_t runs) {
  Line line;
  line.add(name).add(": ");
  if (differing == 0 && runs == 1) {
    line.add("the known run is drawn exactly");
  } else if (differing == 0) {
    line.add("the ").add(runs).add(" known runs are drawn exactly");
  } else {
    // The noun follows the number of runs and the verb the number differing: "1 of 3 known runs
    // differs".
    line.add(differing).add(" of ").add(runs).add(runs == 1 ? " known run " : " known runs ");
    line.add(differing == 1 ? "differs" : "differ");
  }
  return line.text();
}

bool self_check(std::span<const KnownRun> runs, const char* name, MakeRun make, SayLine say_line) {
  std::size_t differing = 0;
  for (const KnownRun& run : runs) {
    // A new sum for each run, since hex() spends it.
    Sha256 sum;
    if (make(run, sum)) {
      const Sha256::Hex got = sum.hex();
      if (!same_sha256(got, run.sha256)) {
        ++differing;
      }
      say_line(check_line(run, &got).data());
    } else {
      ++differing;
      say_line(check_line(run, nullptr).data());
    }
  }
  say_line(verdict_line(name, differing, runs.size()).data());
  return differing == 0;
}

}  // namespace host
