// The frames of a recording and the images made of them. The recording's
// thread copies each frame it keeps into a ring and does nothing else with
// it: coder threads work out each image from its frame and the one before
// (the changed rectangle, the spare colour for the unchanged pixels, the
// rectangle's pixels, the LZW codes, the control block), and whichever
// thread finishes the oldest image writes it and every image done after it,
// in the order they came, so the file is the same byte for byte whatever the
// number of threads. The recording's thread codes and writes too whenever it
// would otherwise wait.
//
//   GifImages images(3, 24, write);          // 0 threads: all on this one
//   GifImages::Frame* frame = images.next(); // nullptr: a write failed
//   ... fill frame->screen and frame->dac ...; images.keep();
//   images.submit(delay);                    // the oldest kept frame's image
//   images.finish();                         // the rest, in order
//
// Each image is described by a giflib writer of its own and coded by an LZW
// coder of its own (gif_lzw.h), which starts afresh at every image, so an
// image's bytes do not depend on who coded it.
#pragma once

#include <gif_lib.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "host/changed_rect.h"
#include "pc/virtual/vga_dac.h"

namespace host {

using GifDac = std::array<std::uint8_t, pc::VgaDac::bytes>;

// The DAC's 6-bit levels as a GIF's 8-bit colours.
void widen_colours(std::span<GifColorType, 256> colours, const GifDac& dac);

class GifImages {
 public:
  struct Frame {
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(screen_pixels);
    GifDac dac{};
  };
  // Writes the bytes of one image (its control block, descriptor, colours
  // and LZW data) into the file; false if that failed. Called on one thread
  // at a time, in the images' order.
  using Writer = std::function<bool(std::span<const std::uint8_t>)>;

  // `threads` coders beside this thread (0: all on this one), with at most
  // `most_ahead` images (and at least two) on their way to the file: a
  // failed write is seen only once the images before it are written, and
  // the run goes on until then.
  GifImages(unsigned threads, std::size_t most_ahead, Writer write);
  ~GifImages();  // drops what is not written
  GifImages(const GifImages&) = delete;
  GifImages& operator=(const GifImages&) = delete;

  // The slot for the next frame, once it is free (coding and writing older
  // images meanwhile); nullptr once a write failed. Filled, it is kept, or
  // filled again by a later frame.
  [[nodiscard]] Frame* next();
  // The frame next() gave is kept: the next image after those submitted.
  // The first frame kept gives the global colour table.
  void keep();
  // The frame next() gave, not kept, stands in for the last frame kept,
  // whose image is not submitted yet.
  void replace_last_kept();
  // The oldest frame kept without an image becomes one, shown for `delay`
  // hundredths; a frame must be kept after it, or replace it, first.
  void submit(std::uint16_t delay);
  // Writes every image submitted, in order; false if a write failed.
  [[nodiscard]] bool finish();

 private:
  class Encoder;
  enum class Stage : std::uint8_t { waiting, queued, coding, done };
  struct Slot {
    Frame frame;
    // Given with the image:
    std::uint16_t delay = 0;
    // Worked out by the coder:
    std::vector<std::uint8_t> bytes;
  };
  [[nodiscard]] std::size_t slot_of(std::uint64_t number) const { return number % ring_.size(); }
  // Whether the slot of frame kept_ is free: its last frame's image written,
  // and the image after it, which read that frame too.
  [[nodiscard]] bool next_free() const;
  // The number of the oldest image queued, or submitted_ if none is.
  [[nodiscard]] std::uint64_t oldest_queued() const;
  // The newest, or submitted_ if none is.
  [[nodiscard]] std::uint64_t newest_queued() const;
  // One step of the work on the recording's thread, under `lock`: writes
  // the images done in order if nobody is, or codes the newest queued one
  // (the coders take the oldest, so the file never waits for this thread,
  // which has frames to take as soon as a slot is free); false when there
  // is neither to do.
  bool help(std::unique_lock<std::mutex>& lock, Encoder& encoder);
  void code(std::uint64_t number, std::unique_lock<std::mutex>& lock, Encoder& encoder);
  void write_done(std::unique_lock<std::mutex>& lock);
  [[nodiscard]] bool write_batch();  // by the thread writing
  void work();

  Writer write_;
  std::vector<Slot> ring_;
  std::vector<Stage> stages_;  // of the images, by slot
  GifDac global_dac_{};
  std::unique_ptr<Encoder> own_encoder_;  // this thread's
  std::vector<std::uint8_t> batch_;       // the thread writing's
  // Under the mutex when there are threads:
  std::uint64_t kept_ = 0;       // frames kept
  std::uint64_t submitted_ = 0;  // images submitted
  std::uint64_t written_ = 0;    // images written
  bool writing_ = false;         // a thread is writing, and holds the batch
  bool failed_ = false;          // a write failed
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable queued_;    // for the coders
  std::condition_variable progress_;  // an image coded or written
  std::vector<std::thread> threads_;
};

}  // namespace host
