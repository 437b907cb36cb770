#include "host/desktop/files/gif_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <utility>

#include "host/desktop/files/gif_lzw.h"
#include "host/palette_widening.h"

namespace host {

namespace {
constexpr int colour_bits = 8;
// The graphics control block before each image: its extension's introducer,
// label and size, and the empty block that ends it, around giflib's four
// bytes (EGifGCBToExtension), as EGifPutExtension writes them.
constexpr std::uint8_t extension_introducer = 0x21;  // '!'
constexpr std::size_t control_block_bytes = 4;
// LZW's worst case for a whole screen: 12-bit codes, and a byte of length
// every 255; the descriptor, a local colour table and the control block.
constexpr std::size_t worst_image_bytes = screen_pixels * 12 / 8 + screen_pixels / 128 + 2048;
// With coder threads, the images go to the file together, this much at a
// time: a write to the system for every two images or so, not two for every
// one, and a failed write seen an image or two later, not dozens.
constexpr std::size_t batch_bytes = std::size_t{16} << 10U;
// An image takes as long as twenty frames or so: while the recording's
// thread codes one, or a coder or the writing thread has lost its core to
// another program, the others must have enough to do.
constexpr std::size_t images_a_coder = 8;

// An image's frame and the frame before it, with what the coder works out
// from them first.
struct Pair {
  const GifImages::Frame& now;
  const GifImages::Frame* was;  // nullptr for the first image
  ScreenRect rect;
  int transparent = NO_TRANSPARENT_COLOR;
};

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

// Every colour the changed pixels use: the lowest that none does.
int unused_colour_of_all(const Pair& pair) {
  const ScreenRect& rect = pair.rect;
  const auto width = static_cast<std::size_t>(rect.width);
  std::array<bool, 512> used{};
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t at =
        static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(rect.left);
    const std::uint8_t* was = pair.was->screen.data() + at;
    const std::uint8_t* now = pair.now.screen.data() + at;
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

// Whether a changed pixel is `colour`: a pass the compiler vectorizes, which
// ends at the first row that has one.
bool changed_pixel_is(const Pair& pair, std::uint8_t colour) {
  const ScreenRect& rect = pair.rect;
  const auto width = static_cast<std::size_t>(rect.width);
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const std::size_t at =
        static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(rect.left);
    const std::uint8_t* was = pair.was->screen.data() + at;
    const std::uint8_t* now = pair.now.screen.data() + at;
    unsigned seen = 0;
    for (std::size_t x = 0; x < width; ++x) {
      seen |= static_cast<unsigned>(now[x] == colour) & static_cast<unsigned>(was[x] != now[x]);
    }
    if (seen != 0) {
      return true;
    }
  }
  return false;
}

// The lowest colour is nearly always among the first few (the
// demonstration's recordings take 1, and else 0): each is looked for on its
// own, far quicker than marking every colour used, which is left for the
// pictures where those are all taken.
int unused_colour(const Pair& pair) {
  constexpr int looked_for = 4;
  for (int colour = 0; colour < looked_for; ++colour) {
    if (!changed_pixel_is(pair, static_cast<std::uint8_t>(colour))) {
      return colour;
    }
  }
  return unused_colour_of_all(pair);
}

// The rectangle's rows one after another, unchanged pixels as the
// transparent colour where there is one: a select the compiler vectorizes.
void fill_pixels(const Pair& pair, GifPixelType* out) {
  const ScreenRect& rect = pair.rect;
  const auto width = static_cast<std::size_t>(rect.width);
  for (int y = rect.top; y < rect.top + rect.height; ++y, out += width) {
    const std::size_t at =
        static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(rect.left);
    const std::uint8_t* now = pair.now.screen.data() + at;
    if (pair.transparent == NO_TRANSPARENT_COLOR) {
      std::copy_n(now, width, out);
    } else {
      const std::uint8_t* was = pair.was->screen.data() + at;
      const auto unchanged = static_cast<std::uint8_t>(pair.transparent);
      for (std::size_t x = 0; x < width; ++x) {
        const auto same = static_cast<std::uint8_t>(-static_cast<int>(was[x] == now[x]));
        out[x] = static_cast<GifPixelType>((unchanged & same) | (now[x] & ~same));
      }
    }
  }
}

// A new palette recolours every pixel on the screen, so with it the image
// covers the whole screen, every pixel given.
Pair pair_of(const GifImages::Frame& now, const GifImages::Frame* was) {
  Pair pair{.now = now, .was = was, .rect = whole_screen};
  if (was == nullptr || was->dac != now.dac) {
    return pair;
  }
  pair.rect = changed_rect(ScreenPixels{was->screen.data(), screen_pixels},
                           ScreenPixels{now.screen.data(), screen_pixels});
  if (pair.rect.width == 0) {
    // Decoders cope with a 1 x 1 image far better than with none, and an
    // unchanged pixel keeps the picture as it is.
    pair.rect = {0, 0, 1, 1};
  }
  pair.transparent = unused_colour(pair);
  return pair;
}

}  // namespace

void widen_colours(std::span<GifColorType, 256> colours, const GifDac& dac) {
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {widen_level(dac[3 * i]), widen_level(dac[3 * i + 1]),
                  widen_level(dac[3 * i + 2])};
  }
}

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

  // The image of `slot`'s frame after `was`'s (nullptr: the first); false
  // when giflib failed.
  bool encode(Slot& slot, const Frame* was, const GifDac& global_dac) {
    const Pair pair = pair_of(slot.frame, was);
    fill_pixels(pair, pixels_.data());
    slot.bytes.clear();
    put_control(slot.delay, pair.transparent, slot.bytes);
    const bool local = slot.frame.dac != global_dac;
    const bool encoded = ready_ && put(pair, local, slot);
    collecting_ = nullptr;
    return encoded;
  }

 private:
  static void put_control(std::uint16_t delay, int transparent, std::vector<std::uint8_t>& out) {
    const GraphicsControlBlock control{.DisposalMode = DISPOSE_DO_NOT,
                                       .UserInputFlag = false,
                                       .DelayTime = delay,
                                       .TransparentColor = transparent};
    std::array<GifByteType, control_block_bytes> block{};
    EGifGCBToExtension(&control, block.data());
    out.push_back(extension_introducer);
    out.push_back(GRAPHICS_EXT_FUNC_CODE);
    out.push_back(static_cast<std::uint8_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    out.push_back(0);
  }

  bool put(const Pair& pair, bool local_colours, Slot& slot) {
    collecting_ = &slot.bytes;
    if (gif_->Image.ColorMap != nullptr) {
      // giflib forgets the last image's local table here without freeing it.
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
    }
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> local(nullptr, GifFreeMapObject);
    if (local_colours) {
      local.reset(GifMakeMapObject(256, nullptr));
      if (!local) {
        return false;
      }
      widen_colours(std::span<GifColorType, 256>{local->Colors, 256}, slot.frame.dac);
    }
    const ScreenRect& r = pair.rect;
    if (EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, local.get()) != GIF_OK) {
      return false;
    }
    // giflib has written the code size; the codes are ours.
    const ColorMapObject* colours = local ? local.get() : screen_colours_;
    lzw_.encode(
        {pixels_.data(), static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height)},
        std::max(colours->BitsPerPixel, 2), slot.bytes);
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
  std::vector<GifPixelType> pixels_ = std::vector<GifPixelType>(screen_pixels);
  GifLzw lzw_;
};

GifImages::GifImages(unsigned threads, std::size_t most_ahead, Writer write)
    : write_(std::move(write)) {
  // Eight images a coder (the threads and this one), up to `most_ahead`,
  // keep every coder busy while the oldest is written, and while this
  // thread codes one instead of taking frames; two slots more hold the
  // frame the oldest image is coded against and the one being filled.
  const std::size_t slots =
      threads == 0 ? 3 : std::min(images_a_coder * (std::size_t{threads} + 1), most_ahead) + 2;
  ring_.resize(slots);
  for (Slot& slot : ring_) {
    slot.bytes.reserve(worst_image_bytes);
  }
  stages_.assign(slots, Stage::waiting);
  batch_.reserve(batch_bytes + worst_image_bytes);
  own_encoder_ = std::make_unique<Encoder>();
  try {
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([this] { work(); });
    }
  } catch (const std::system_error&) {
    // Fewer threads; with none, the images are coded here.
  }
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

bool GifImages::next_free() const {
  // The slot last held frame kept_ - size: its image written, and the next
  // image's too (which is coded against it).
  return kept_ + 2 <= written_ + ring_.size();
}

std::uint64_t GifImages::oldest_queued() const {
  for (std::uint64_t n = written_; n < submitted_; ++n) {
    if (stages_[slot_of(n)] == Stage::queued) {
      return n;
    }
  }
  return submitted_;
}

GifImages::Frame* GifImages::next() {
  std::unique_lock lock(mutex_);
  while (!failed_ && !next_free()) {
    if (!help(lock, *own_encoder_)) {
      progress_.wait(lock);
    }
  }
  return failed_ ? nullptr : &ring_[slot_of(kept_)].frame;
}

void GifImages::keep() {
  const std::lock_guard lock(mutex_);
  if (kept_ == 0) {
    global_dac_ = ring_[0].frame.dac;
  }
  ++kept_;
}

void GifImages::replace_last_kept() {
  // Nobody reads the last kept frame before its image is submitted.
  const std::lock_guard lock(mutex_);
  ring_[slot_of(kept_ - 1)].frame = ring_[slot_of(kept_)].frame;
}

void GifImages::submit(std::uint16_t delay) {
  std::unique_lock lock(mutex_);
  const std::uint64_t number = submitted_++;
  ring_[slot_of(number)].delay = delay;
  stages_[slot_of(number)] = Stage::queued;
  if (threads_.empty()) {
    code(number, lock, *own_encoder_);
    write_done(lock);
    return;
  }
  lock.unlock();
  queued_.notify_one();
}

bool GifImages::finish() {
  std::unique_lock lock(mutex_);
  while (!failed_ && (written_ < submitted_ || writing_)) {
    if (!help(lock, *own_encoder_)) {
      progress_.wait(lock);
    }
  }
  if (!failed_ && !batch_.empty()) {
    lock.unlock();
    const bool ok = write_batch();
    lock.lock();
    failed_ = !ok;
  }
  return !failed_;
}

std::uint64_t GifImages::newest_queued() const {
  for (std::uint64_t n = submitted_; n > written_; --n) {
    if (stages_[slot_of(n - 1)] == Stage::queued) {
      return n - 1;
    }
  }
  return submitted_;
}

bool GifImages::help(std::unique_lock<std::mutex>& lock, Encoder& encoder) {
  if (!writing_ && written_ < submitted_ && stages_[slot_of(written_)] == Stage::done) {
    write_done(lock);
    return true;
  }
  const std::uint64_t queued = newest_queued();
  if (queued == submitted_) {
    return false;
  }
  code(queued, lock, encoder);
  return true;
}

void GifImages::code(std::uint64_t number, std::unique_lock<std::mutex>& lock, Encoder& encoder) {
  Slot& slot = ring_[slot_of(number)];
  const Frame* was = number == 0 ? nullptr : &ring_[slot_of(number - 1)].frame;
  stages_[slot_of(number)] = Stage::coding;
  lock.unlock();
  const bool encoded = encoder.encode(slot, was, global_dac_);
  lock.lock();
  if (!encoded) {
    // Only a lack of memory makes giflib fail here; the writer says so.
    slot.bytes.clear();
  }
  stages_[slot_of(number)] = Stage::done;
  progress_.notify_all();
}

// Every image done from the oldest unwritten on, by one thread at a time,
// without the mutex held: each is added to the batch (and its slot free from
// then on), which goes to the file when it is full; on this thread alone,
// image by image.
void GifImages::write_done(std::unique_lock<std::mutex>& lock) {
  if (writing_) {
    return;
  }
  writing_ = true;
  while (!failed_ && written_ < submitted_ && stages_[slot_of(written_)] == Stage::done) {
    const Slot& slot = ring_[slot_of(written_)];
    lock.unlock();
    // No bytes: giflib had no memory for the image.
    bool ok = !slot.bytes.empty();
    batch_.insert(batch_.end(), slot.bytes.begin(), slot.bytes.end());
    if (ok && batch_.size() >= batch_bytes) {
      ok = write_batch();
    }
    lock.lock();
    stages_[slot_of(written_)] = Stage::waiting;
    ++written_;
    failed_ = failed_ || !ok;
    progress_.notify_all();
  }
  if (!failed_ && !batch_.empty() && threads_.empty()) {
    lock.unlock();
    const bool ok = write_batch();
    lock.lock();
    failed_ = !ok;
  }
  writing_ = false;
  progress_.notify_all();
}

bool GifImages::write_batch() {
  const bool ok = write_(batch_);
  batch_.clear();
  return ok;
}

void GifImages::work() {
  Encoder encoder;
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stop_ || oldest_queued() != submitted_; });
    if (stop_) {
      return;
    }
    const std::uint64_t number = oldest_queued();
    code(number, lock, encoder);
    write_done(lock);
  }
}

}  // namespace host
