// Frames handed from the thread that draws them to one thread that encodes
// them, in the order they came: a ring of copies of the screen and the DAC,
// so that the drawing thread waits only when the encoder is a whole ring
// behind.
//
//   FrameQueue queue(8, [](const FrameQueue::Frame& f) { return encode(f); });
//   if (FrameQueue::Frame* f = queue.acquire()) { ... fill f ...; queue.push(); }
//   const bool ok = queue.drain();   // every frame pushed, encoded
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/changed_rect.h"
#include "pc/virtual/vga_dac.h"

namespace host {

class FrameQueue {
 public:
  struct Frame {
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(screen_pixels);
    std::array<std::uint8_t, pc::VgaDac::bytes> dac{};
    std::int64_t pts = 0;  // in the recording's own frame times
  };
  // Encodes one frame on the queue's thread; false when it failed, and the
  // queue then takes no more.
  using Consumer = std::function<bool(const Frame&)>;

  FrameQueue(std::size_t slots, Consumer consume);
  ~FrameQueue();  // drops what is still queued
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // The next slot to fill, once one is free; nullptr once encoding failed.
  [[nodiscard]] Frame* acquire();
  // Hands the slot acquire() gave over.
  void push();
  // Waits until every frame pushed is encoded and ends the thread; false if
  // one failed.
  [[nodiscard]] bool drain();
  // Whether encoding failed; what the consumer left for its caller to read
  // is complete once this is true.
  [[nodiscard]] bool failed() const { return failed_.load(std::memory_order_acquire); }

 private:
  void work();
  void stop();

  std::vector<Frame> ring_;
  Consumer consume_;
  std::uint64_t pushed_ = 0;    // under the mutex
  std::uint64_t consumed_ = 0;  // under the mutex
  bool stopping_ = false;       // under the mutex, as is
  bool dropping_ = false;
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace host
