#include "host/desktop/files/gif_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include "host/desktop/files/gif_lzw.h"

namespace host {

namespace {
constexpr int colour_bits = 8;
// LZW's worst case for a whole screen: 12-bit codes, and a byte of length
// every 255.
constexpr std::size_t worst_image_bytes = screen_pixels * 12 / 8 + screen_pixels / 128 + 2048;
// Within the rectangle most pixels may be as they were (the demonstration
// changes about a third of them); written as a colour that no changed pixel
// has, and that the image declares transparent, they leave the picture as it
// is and shrink to long runs that LZW codes in a few bits. If the changed
// pixels use every colour, there is none to spare.
//
// Stretches of 32 unchanged pixels are passed over whole; within the others
// every pixel marks its colour, in the upper half when unchanged, so that no
// branch depends on the picture.
constexpr std::size_t stretch = 32;

bool stretch_unchanged(const std::uint8_t* was, const std::uint8_t* now) {
  std::uint64_t differ = 0;
  for (std::size_t i = 0; i < stretch; i += sizeof differ) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, was + i, sizeof a);
    std::memcpy(&b, now + i, sizeof b);
    differ |= a ^ b;
  }
  return differ == 0;
}

void mark_changed(const std::uint8_t* was, const std::uint8_t* now, std::size_t count,
                  std::array<bool, 512>& used) {
  for (std::size_t x = 0; x < count; ++x) {
    used[now[x] | static_cast<std::size_t>(was[x] == now[x]) << 8U] = true;
  }
}

int unused_colour(const GifImages::Image& image) {
  const ScreenRect& rect = image.rect;
  const auto width = static_cast<std::size_t>(rect.width);
  std::array<bool, 512> used{};
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t at =
        static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(rect.left);
    const std::uint8_t* was = image.was.data() + at;
    const std::uint8_t* now = image.now.data() + at;
    std::size_t x = 0;
    for (; x + stretch <= width; x += stretch) {
      if (!stretch_unchanged(was + x, now + x)) {
        mark_changed(was + x, now + x, stretch, used);
      }
    }
    mark_changed(was + x, now + x, width - x, used);
  }
  const auto* unused = std::find(used.begin(), used.begin() + 256, false);
  return unused == used.begin() + 256 ? NO_TRANSPARENT_COLOR
                                      : static_cast<int>(unused - used.begin());
}

// The rectangle's rows one after another, unchanged pixels as the
// transparent colour where there is one: a select the compiler vectorizes.
void fill_pixels(GifImages::Image& image) {
  const ScreenRect& rect = image.rect;
  const auto width = static_cast<std::size_t>(rect.width);
  GifPixelType* out = image.pixels.data();
  for (int y = rect.top; y < rect.top + rect.height; ++y, out += width) {
    const std::size_t at =
        static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(rect.left);
    const std::uint8_t* now = image.now.data() + at;
    if (image.transparent == NO_TRANSPARENT_COLOR) {
      std::copy_n(now, width, out);
    } else {
      const std::uint8_t* was = image.was.data() + at;
      const auto unchanged = static_cast<std::uint8_t>(image.transparent);
      for (std::size_t x = 0; x < width; ++x) {
        const auto same = static_cast<std::uint8_t>(-static_cast<int>(was[x] == now[x]));
        out[x] = static_cast<GifPixelType>((unchanged & same) | (now[x] & ~same));
      }
    }
  }
}

}  // namespace

// A giflib writer into memory. It writes a screen descriptor once, as giflib
// asks, and from then on only images, whose bytes go to the image at hand.
class GifImages::Encoder {
 public:
  Encoder() {
    screen_colours_ = GifMakeMapObject(256, nullptr);
    int error = 0;
    gif_ = screen_colours_ != nullptr ? EGifOpen(this, collect, &error) : nullptr;
    if (gif_ != nullptr) {
      EGifSetGifVersion(gif_, true);
      ready_ = EGifPutScreenDesc(gif_, screen_width, screen_height, colour_bits, 0,
                                 screen_colours_) == GIF_OK;
    }
  }
  ~Encoder() {
    if (gif_ != nullptr) {
      collecting_ = nullptr;
      EGifCloseFile(gif_, nullptr);
    }
    GifFreeMapObject(screen_colours_);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  void encode(Image& image) {
    image.transparent = image.see_through ? unused_colour(image) : NO_TRANSPARENT_COLOR;
    fill_pixels(image);
    image.bytes.clear();
    image.encoded = ready_ && put(image);
    collecting_ = nullptr;
  }

 private:
  bool put(Image& image) {
    collecting_ = &image.bytes;
    if (gif_->Image.ColorMap != nullptr) {
      // giflib forgets the last image's local table here without freeing it.
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
    }
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> local(nullptr, GifFreeMapObject);
    if (image.local_colours) {
      local.reset(GifMakeMapObject(256, image.colours.data()));
      if (!local) {
        return false;
      }
    }
    const ScreenRect& r = image.rect;
    if (EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, local.get()) != GIF_OK) {
      return false;
    }
    // giflib has written the code size; the codes are ours.
    const ColorMapObject* colours = local ? local.get() : screen_colours_;
    lzw_.encode({image.pixels.data(),
                 static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height)},
                std::max(colours->BitsPerPixel, 2), image.bytes);
    return true;
  }

  static int collect(GifFileType* gif, const GifByteType* bytes, int count) {
    auto& self = *static_cast<Encoder*>(gif->UserData);
    if (self.collecting_ != nullptr) {
      self.collecting_->insert(self.collecting_->end(), bytes, bytes + count);
    }
    return count;
  }

  ColorMapObject* screen_colours_ = nullptr;
  GifFileType* gif_ = nullptr;
  bool ready_ = false;
  std::vector<std::uint8_t>* collecting_ = nullptr;
  GifLzw lzw_;
};

GifImages::GifImages(unsigned threads) {
  // Two images a coder (the threads and this one) keep every coder busy
  // while the oldest is written.
  const std::size_t slots = threads == 0 ? 1 : 2 * (std::size_t{threads} + 1);
  ring_.resize(slots);
  for (Image& image : ring_) {
    image.bytes.reserve(worst_image_bytes);
  }
  stages_.assign(slots, Stage::free);
  try {
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([this] { work(); });
    }
  } catch (const std::system_error&) {
    // Fewer threads; with none, the images are coded here.
  }
  own_encoder_ = std::make_unique<Encoder>();
}

GifImages::~GifImages() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : threads_) {
    t.join();
  }
}

GifImages::Image* GifImages::acquire(const Writer& write) {
  while (submitted_ - written_ >= ring_.size()) {
    if (!write_oldest(write)) {
      return nullptr;
    }
  }
  return &ring_[submitted_ % ring_.size()];
}

void GifImages::submit() {
  const std::size_t slot = submitted_ % ring_.size();
  if (threads_.empty()) {
    own_encoder_->encode(ring_[slot]);
    stages_[slot] = Stage::done;
    ++submitted_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    stages_[slot] = Stage::queued;
    ++submitted_;
  }
  queued_.notify_one();
}

bool GifImages::drain(const Writer& write) {
  while (written_ < submitted_) {
    if (!write_oldest(write)) {
      return false;
    }
  }
  return true;
}

std::size_t GifImages::oldest_queued() const {
  for (std::uint64_t n = written_; n < submitted_; ++n) {
    if (stages_[n % ring_.size()] == Stage::queued) {
      return n % ring_.size();
    }
  }
  return ring_.size();
}

bool GifImages::write_oldest(const Writer& write) {
  const std::size_t slot = written_ % ring_.size();
  {
    // Rather than wait for the oldest image, this thread codes the oldest
    // one still queued itself: with few cores it is one of the coders.
    std::unique_lock lock(mutex_);
    while (stages_[slot] != Stage::done) {
      const std::size_t queued = oldest_queued();
      if (queued == ring_.size()) {
        done_.wait(lock);
        continue;
      }
      stages_[queued] = Stage::coding;
      lock.unlock();
      own_encoder_->encode(ring_[queued]);
      lock.lock();
      stages_[queued] = Stage::done;
    }
  }
  const bool ok = write(ring_[slot]);
  {
    const std::lock_guard lock(mutex_);
    stages_[slot] = Stage::free;
    ++written_;
  }
  return ok;
}

void GifImages::work() {
  Encoder encoder;
  std::unique_lock lock(mutex_);
  for (;;) {
    std::size_t slot = ring_.size();
    queued_.wait(lock, [&] {
      slot = oldest_queued();
      return slot != ring_.size() || stop_;
    });
    if (slot == ring_.size()) {
      return;
    }
    stages_[slot] = Stage::coding;
    lock.unlock();
    encoder.encode(ring_[slot]);
    lock.lock();
    stages_[slot] = Stage::done;
    done_.notify_all();
  }
}

}  // namespace host
