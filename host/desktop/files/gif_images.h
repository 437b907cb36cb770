// The images of a recording, LZW-compressed on worker threads (and on the
// caller's, whenever it would wait for them) and handed back in the order
// they came, so the file is the same byte for byte whatever the number of
// threads.
//
//   GifImages images(3);                         // 0: on the caller's thread
//   GifImages::Image* image = images.acquire(write);
//   ... fill image->rect, image->pixels, ... ; images.submit();
//   images.drain(write);                          // the rest, in order
//
// Each image is described by a giflib writer of its own and coded by an LZW
// coder of its own (gif_lzw.h), which starts afresh at every image, so an
// image's bytes do not depend on who coded it.
#pragma once

#include <gif_lib.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/changed_rect.h"

namespace host {

class GifImages {
 public:
  struct Image {
    // Given:
    ScreenRect rect;
    std::uint16_t delay = 0;
    bool see_through = false;  // unchanged pixels as a spare transparent colour
    bool local_colours = false;
    std::vector<GifColorType> colours = std::vector<GifColorType>(256);  // when local
    // The screen before and with this image: only the rectangle is read.
    std::vector<std::uint8_t> was = std::vector<std::uint8_t>(screen_pixels);
    std::vector<std::uint8_t> now = std::vector<std::uint8_t>(screen_pixels);
    // Worked out by the encoder:
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<GifPixelType> pixels = std::vector<GifPixelType>(screen_pixels);  // rect, by rows
    std::vector<std::uint8_t> bytes;  // the image descriptor, colours and LZW data
    bool encoded = false;             // false: giflib failed
  };

  // Writes one encoded image into the file; false if that failed.
  using Writer = std::function<bool(const Image&)>;

  explicit GifImages(unsigned threads);
  ~GifImages();
  GifImages(const GifImages&) = delete;
  GifImages& operator=(const GifImages&) = delete;

  // The next image to fill, once the oldest ones are written where the ring
  // is full (coding queued ones meanwhile); nullptr if a write failed.
  Image* acquire(const Writer& write);
  // Hands the image acquire() gave over for encoding.
  void submit();
  // Writes every image submitted, in order; false at the first failed write.
  [[nodiscard]] bool drain(const Writer& write);

 private:
  class Encoder;
  enum class Stage : std::uint8_t { free, queued, coding, done };
  [[nodiscard]] bool write_oldest(const Writer& write);
  // The slot of the oldest image waiting for a coder, or ring_.size() if
  // none is; under the mutex.
  [[nodiscard]] std::size_t oldest_queued() const;
  void work();

  std::vector<Image> ring_;
  std::vector<Stage> stages_;
  std::unique_ptr<Encoder> own_encoder_;  // this thread's
  std::uint64_t submitted_ = 0;           // changed under the mutex, when there are threads
  std::uint64_t written_ = 0;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace host
