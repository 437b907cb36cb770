/*
 * Passes frames from a drawing thread to an encoding thread through a fixed ring, two growing
 * counts telling which slots are filled. Both sides wait on one condition variable under one
 * mutex. Each acquire() needs its push(), and drain() follows the last one.
 */
#include "host/desktop/video/frame_queue.h"

#include <utility>

namespace host {

// The thread is the last member declared, so everything work() reads is built before it starts.
FrameQueue::FrameQueue(std::size_t slots, Consumer consume)
    : ring_(slots), consume_(std::move(consume)), thread_([this] { work(); }) {}

FrameQueue::~FrameQueue() {
  stop();
}

FrameQueue::Frame* FrameQueue::acquire() {
  std::unique_lock lock(mutex_);
  // With 8 slots, 10 pushed and 2 consumed, the ring is full; a third consumed frees slot 10 % 8 =
  // 2.
  changed_.wait(lock, [this] { return failed() || pushed_ - consumed_ < ring_.size(); });
  return failed() ? nullptr : &ring_[pushed_ % ring_.size()];
}

void FrameQueue::push() {
  {
    const std::lock_guard lock(mutex_);
    ++pushed_;
  }
  changed_.notify_all();
}

// The slot being encoded is not reused before it is done: acquire() waits
// for consumed_ to move past it.
void FrameQueue::work() {
  for (;;) {
    const Frame* frame = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || consumed_ < pushed_; });
      if (dropping_ || consumed_ == pushed_) {
        return;  // stopping, and nothing left (or nothing wanted)
      }
      frame = &ring_[consumed_ % ring_.size()];
    }
    // Runs without the mutex, so that frames can be pushed during a slow encode.
    const bool encoded = consume_(*frame);
    {
      const std::lock_guard lock(mutex_);
      ++consumed_;
      if (!encoded) {
        failed_.store(true, std::memory_order_release);
      }
    }
    changed_.notify_all();
    if (!encoded) {
      return;
    }
  }
}

bool FrameQueue::drain() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
  return !failed();
}

void FrameQueue::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    dropping_ = true;
  }
  changed_.notify_all();
  // Not joinable after drain(), which has already joined it.
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace host
