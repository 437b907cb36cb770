#include "fast/pipeline.h"

#include <algorithm>
#include <array>
#include <cstring>

#if MODE13_HAVE_THREADS
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#endif

#include "demo/frame_params.h"
#include "demo/heat_field.h"
#include "fast/frame.h"
#if MODE13_HAVE_THREADS
#include "fast/pipeline_counter.h"
#include "fast/skip_states.h"
#include "fast/stream_counts.h"
#endif
#include "toolkit/keyboard.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace fast {

namespace {

// Frames on this thread alone: `frames` of them, or all (0), or fewer if
// Escape comes first. Returns whether Escape came.
bool run_alone(float& clock, const Tables& t, const Kernels& k, std::uint64_t frames) {
  for (std::uint64_t n = 0; frames == 0 || n < frames; ++n) {
    draw_frame(demo::compute_frame_params(clock), t, k);
    clock += 1.0F;
    if (toolkit::poll_scancode() == 0) {
      return true;
    }
  }
  return false;
}

#if MODE13_HAVE_THREADS

// Frames drawn ahead at most: a frame is 40-odd us from its token to its
// slot on a helper, so beside 14 helpers handing frames on every 3 us some
// 15 are under way at once, and more while the program's thread waits. A
// slot is 73 KB, so fewer helpers have fewer.
constexpr std::size_t fewest_slots = 16;
constexpr std::size_t most_slots = 32;
constexpr std::size_t slots_for(unsigned helpers) {
  return std::clamp<std::size_t>(2 * std::size_t{helpers} + 4, fewest_slots, most_slots);
}
// The gradient panel and the composited panel beside it, 256 columns.
constexpr int panels_width = 2 * panel_width;
constexpr int window_x = 256;
constexpr int window_width = 64;
constexpr int window_height = 64;

// One frame drawn ahead, on a screen of its own: what set-up left on the
// screen (which no frame changes), the frame's two panels, and its blur
// window where the square does not reach into the window, since then the
// blur reads nothing an earlier frame drew.
//
// The screen and the heat field are left unwritten when the slots are made
// (megabytes of them, the run's start waiting on the main thread): the
// first taker of a slot copies in what set-up left, and every frame writes
// the rest before anything reads it.
struct alignas(64) Slot {
  // NOLINTNEXTLINE(modernize-use-equals-default): a default one would zero the screen
  Slot() {}
  Counter ready;  // the frame's number + 1, once drawn
  demo::FrameParams params{};
  std::uint32_t end_state = 0;  // the generator after the frame's draws
  bool blurred = false;         // the window on `page` is the frame's
  std::array<std::uint32_t, heat_draws + state_slack> heat_states{};
  std::array<std::uint8_t, demo::heat_field_allocation> heat;  // after the frame's update
  alignas(64) std::array<std::uint8_t, toolkit::page_bytes> page;
};

// Who takes the next frame: the token is twice its number while its start
// (generator state and clock) waits in `next_state` and `next_clock`, and
// one more while its taker draws its states. The heat field goes on in a
// turn of its own, taken the same way: `heat_turn` is twice the number of
// the next frame to move `heat` on, one more while someone does. The
// counters each have a cache line of their own, so the threads that write
// them do not share one: the padding is the point.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
struct Pipeline {
  const Tables* tables = nullptr;
  const Kernels* kernels = nullptr;
  const StateSkips* skips = nullptr;  // where they are quicker than the draws
  std::vector<Slot> slots;            // as many as slots_for the helpers
  std::size_t slot_count = 0;
  alignas(64) Counter token;
  std::uint32_t next_state = 0;
  std::uint64_t next_position = 0;  // next_state's step since the helpers started
  float next_clock = 0.0F;
  alignas(64) Counter heat_turn;
  std::array<std::uint8_t, demo::heat_field_allocation> heat{};  // set-up's
  alignas(64) Counter consumed;  // frames whose slots are free again
  alignas(64) std::atomic<unsigned> awake_takers{0};
  alignas(64) std::atomic<bool> stop{false};
  alignas(64) StreamCounts counts;
};

// Helpers that wait for the token spinning, not asleep: enough that one is
// there when it comes (the one who takes it leaves its place to the next,
// and a sleeper woken takes a while to run), few enough that on a machine
// busy with other work the waiting takes no more than these cores.
constexpr unsigned most_awake_takers = 2;

using States = std::array<std::uint32_t, gradient_draws + state_slack>;

constexpr unsigned blocks_counted_a_frame = 40;
constexpr unsigned helpers_for_counts = 4;
constexpr unsigned helpers_beside_drawing = 3;

// Moves the heat field on until frame n's is in its slot. Whoever waits for
// a frame's heat field takes the next step that is due, whichever frame's it
// is (its draws are in its slot once its token has passed on), so no frame
// waits for a thread that has drawn its states and then lost its core.
void move_heat_past(Pipeline& pipe, std::uint64_t n) {
  const Kernels& k = *pipe.kernels;
  unsigned spins = 0;
  for (std::uint64_t turn = pipe.heat_turn.load(); turn / 2 <= n; turn = pipe.heat_turn.load()) {
    if ((turn & 1) != 0 || !pipe.heat_turn.compare_exchange(turn, turn + 1)) {
      pipe.heat_turn.await_change(turn, spins, Counter::long_spin);
      continue;
    }
    // The field goes on from the frame before's, in its slot until the
    // frame after this one is shown (the first from the field set-up left).
    const std::uint64_t m = turn / 2;
    Slot& slot = pipe.slots[m % pipe.slot_count];
    slot.heat = m == 0 ? pipe.heat : pipe.slots[(m - 1) % pipe.slot_count].heat;
    update_source_row(slot.heat.data(), slot.heat_states.data());
    k.rise_heat(slot.heat.data());
    pipe.heat_turn.publish(turn + 2, Wake::all);
    spins = 0;
  }
}

// What set-up left on the screen, into a slot's own the first time it is
// used: all but the panels and the window, which no frame's drawing
// changes, so that the program's thread may write those on the screen
// meanwhile.
void copy_set_up_screen(Slot& slot) {
  const std::uint8_t* from = toolkit::draw_page.data();
  std::uint8_t* to = slot.page.data();
  for (int y = 0; y < toolkit::screen_height; ++y) {
    const int row = y * page_width;
    if (y < window_height) {
      std::memcpy(to + row, from + row, window_x);
    } else if (y >= panel_y && y < panel_y + panel_height) {
      std::memcpy(to + row + panels_width, from + row + panels_width,
                  static_cast<std::size_t>(page_width - panels_width));
    } else {
      std::memcpy(to + row, from + row, page_width);
    }
  }
}

// Frame n, its token held: where its draws end, the token on to frame n + 1;
// its gradient panel; its heat field after frame n - 1's (by then most
// often done: the gradient is most of a frame); then its composited panel
// and, where it reads nothing an earlier frame drew, its blur window, all on
// its slot's screen.
void draw_ahead(Pipeline& pipe, std::uint64_t n, States& states) {
  const Kernels& k = *pipe.kernels;
  Slot& slot = pipe.slots[n % pipe.slot_count];
  const float clock = pipe.next_clock;
  const std::uint32_t start = pipe.next_state;
  const std::uint64_t position = pipe.next_position;
  // Where the gradient's draws end is all the next frame's taker needs: with
  // a taker waiting for it, that is found from the counts of the stream's
  // blocks that the frames before worked out ahead (fast/stream_counts.h),
  // and the states are drawn after the token has gone on. (With every
  // thread busy the frames are not waiting for the token, and the counts
  // would only be work done twice.)
  const bool skipping =
      pipe.skips != nullptr && pipe.awake_takers.load(std::memory_order_relaxed) != 0;
  const std::uint32_t gradient_end =
      skipping ? pipe.counts.find(position, start, gradient_draws).state
               : k.draw_states(start, gradient_top, states.data(), gradient_draws);
  const std::uint32_t state =
      k.draw_states(gradient_end, heat_top, slot.heat_states.data(), heat_draws);
  pipe.next_state = state;
  pipe.next_position = position + steps_between(start, state);
  pipe.next_clock = clock + 1.0F;
  // The takers waiting all want the one frame: waking one is enough. (At
  // the end, each thread that passed the token on wakes them all, to see
  // the stop.)
  pipe.token.publish(2 * (n + 1), Wake::one);
  if (skipping) {
    k.draw_states(start, gradient_top, states.data(), gradient_draws);
  }

  if (n < pipe.slot_count) {
    copy_set_up_screen(slot);
  }
  slot.params = demo::compute_frame_params(clock);
  slot.end_state = state;
  const Tables& t = *pipe.tables;
  std::uint8_t* panels = slot.page.data() + panel_y * page_width;
  k.dither_panel(slot.params, states.data(), t, panels, page_width);

  move_heat_past(pipe, n);
  k.composite_panel(slot.heat.data(), t.set_up->shade_table.data(), slot.params.band_low,
                    slot.params.band_high, panels, page_width);
  slot.blurred = blur_reads_nothing_earlier(slot.params.blur_x, slot.params.blur_y);
  if (slot.blurred) {
    k.blur_square(t, slot.params.blur_x, slot.params.blur_y, slot.page.data());
  }
  slot.ready.publish(n + 1, Wake::all);
  // The counts the frames to come will look up, when they are looked up:
  // a frame's draws go through about 33 blocks, so a little more than that
  // keeps them ahead.
  if (skipping) {
    pipe.counts.count_ahead(position, blocks_counted_a_frame);
  }
}

// Takes the next frame if it is free and its slot too: its number in `n`.
bool take_next(Pipeline& pipe, std::uint64_t& n) {
  std::uint64_t token = pipe.token.load();
  n = token / 2;
  return (token & 1) == 0 && n < pipe.consumed.load() + pipe.slot_count &&
         !pipe.stop.load(std::memory_order_relaxed) &&
         pipe.token.compare_exchange(token, token + 1);
}

bool try_draw_ahead(Pipeline& pipe, States& states) {
  std::uint64_t n = 0;
  if (!take_next(pipe, n)) {
    return false;
  }
  draw_ahead(pipe, n, states);
  return true;
}

// A place among the takers that wait awake, held until its thread takes a
// frame or leaves.
class AwakeTaker {
 public:
  explicit AwakeTaker(std::atomic<unsigned>& takers) : takers_(takers) {}
  AwakeTaker(const AwakeTaker&) = delete;
  AwakeTaker& operator=(const AwakeTaker&) = delete;
  ~AwakeTaker() { leave(); }

  // Whether this thread has a place, taking one if there is one free.
  bool try_hold() {
    unsigned now = takers_.load(std::memory_order_relaxed);
    while (!held_ && now < most_awake_takers) {
      held_ = takers_.compare_exchange_weak(now, now + 1, std::memory_order_relaxed);
    }
    return held_;
  }
  void leave() {
    if (held_) {
      takers_.fetch_sub(1, std::memory_order_relaxed);
      held_ = false;
    }
  }

 private:
  std::atomic<unsigned>& takers_;
  bool held_ = false;
};

void help(Pipeline& pipe) {
  alignas(64) States states;
  unsigned spins = 0;
  AwakeTaker awake(pipe.awake_takers);
  while (!pipe.stop.load(std::memory_order_relaxed)) {
    const std::uint64_t token = pipe.token.load();
    if ((token & 1) != 0) {
      pipe.token.await_change(token, spins,
                              awake.try_hold() ? Counter::long_spin : Counter::short_spin);
      continue;
    }
    const std::uint64_t consumed = pipe.consumed.load();
    if (token / 2 >= consumed + pipe.slot_count) {
      // Frames wait for the program's thread, not for this one.
      awake.leave();
      pipe.consumed.await_change(consumed, spins);
      continue;
    }
    // The stop (looked at again: it comes before the ring is opened wide to
    // wake the sleepers) leaves the frames it lets in undrawn, since their
    // slots may still be in use.
    std::uint64_t n = 0;
    if (take_next(pipe, n)) {
      awake.leave();
      draw_ahead(pipe, n, states);
      spins = 0;
    }
  }
  awake.leave();
  pipe.token.wake_all();
}

// The first helper: starts `more` helpers beside itself (fewer if the system
// gives fewer), helps, and at the end waits for them.
void start_helpers(Pipeline& pipe, unsigned more) {
  std::vector<std::thread> others;
  try {
    others.reserve(more);
    for (unsigned i = 0; i < more; ++i) {
      others.emplace_back(help, std::ref(pipe));
    }
  } catch (const std::exception&) {
    // Fewer helpers than asked for: the frames go at the pace of those there are.
  }
  help(pipe);
  for (std::thread& thread : others) {
    thread.join();
  }
}

void copy_rect(const Slot& slot, int x, int y, int width, int height) {
  std::uint8_t* to = toolkit::draw_page.data() + y * page_width + x;
  const std::uint8_t* from = slot.page.data() + y * page_width + x;
  for (int r = 0; r < height; ++r) {
    std::memcpy(to + r * page_width, from + r * page_width, static_cast<std::size_t>(width));
  }
}

// The panels onto the screen, then the blur window: drawn with the frame,
// or else now, from the screen the earlier frames left. The program's heat
// field is the frame's too, as after the literal procedures' frame, so that
// whoever looks at the buffers at the poll sees this frame's: the slot's
// own, lent until the next frame's.
void finish_from(Slot& slot, const Pipeline& pipe) {
  demo::HeatField = slot.heat.data();
  copy_rect(slot, 0, panel_y, panels_width, panel_height);
  toolkit::seed_random(slot.end_state);
  if (slot.blurred) {
    copy_rect(slot, window_x, 0, window_width, window_height);
  } else {
    blur_frame(slot.params, *pipe.tables, *pipe.kernels);
  }
}

#endif

}  // namespace

#if MODE13_HAVE_THREADS

// A run this short is over before threads would have started.
constexpr std::uint64_t frames_before_helpers = 16;

void run_frames(float clock, const Tables& t, const Kernels& k, unsigned helpers) {
  if (helpers == 0) {
    run_alone(clock, t, k, 0);
    return;
  }
  if (run_alone(clock, t, k, frames_before_helpers)) {
    return;
  }
  // On the heap, and only here: a megabyte or two of slots among the program's
  // own storage moves the one-thread loop's buffers about, which shows in
  // its speed.
  std::unique_ptr<Pipeline> owned;
  try {
    owned = std::make_unique<Pipeline>();
    owned->slot_count = slots_for(helpers);
    owned->slots = std::vector<Slot>(owned->slot_count);
  } catch (const std::bad_alloc&) {
    run_alone(clock, t, k, 0);
    return;
  }
  Pipeline& pipe = *owned;
  pipe.tables = &t;
  pipe.kernels = &k;
  // Beside few helpers the frames come no faster than one every 8 us or so
  // (a frame is 30-odd us of work), twice the draws' 4 us: the hand-over
  // does not set the pace, and counting ahead would only cost the cores.
  pipe.skips = helpers >= helpers_for_counts ? avx2_state_skips() : nullptr;
  pipe.token.publish(0, Wake::all);
  pipe.heat_turn.publish(0, Wake::all);
  pipe.next_state = toolkit::random_state();
  pipe.next_position = 0;
  pipe.counts.start_at(pipe.next_state, gradient_top, chosen_state_skips());
  pipe.next_clock = clock;
  std::memcpy(pipe.heat.data(), demo::HeatField, pipe.heat.size());
  pipe.consumed.publish(0, Wake::all);
  pipe.stop.store(false);

  // The first helper starts the others, so that the program's thread does
  // not wait for them all (a thread takes 150-200 us to start here).
  std::thread first;
  try {
    first = std::thread(start_helpers, std::ref(pipe), helpers - 1);
  } catch (const std::system_error&) {
    run_alone(clock, t, k, 0);
    return;
  }

  // While it waits, the program's thread draws coming frames itself if one
  // is free to take: at once beside up to three helpers, which then leave
  // it most of its time; beside more, only once it has waited for longer
  // than the helpers take when they have the cores to themselves, since
  // putting frames on the screen takes most of its time, and a frame of its
  // own holds up the frames drawn meanwhile for as long as it takes to draw.
  const unsigned spins_before_drawing = helpers <= helpers_beside_drawing ? 0 : 512;
  std::uint8_t* const heat_field = demo::HeatField;
  unsigned spins = 0;
  alignas(64) static States own_states;
  std::uint64_t n = 0;
  for (;; ++n) {
    Slot& slot = pipe.slots[n % pipe.slot_count];
    unsigned waited = 0;
    for (std::uint64_t ready = slot.ready.load(); ready != n + 1; ready = slot.ready.load()) {
      if (waited < spins_before_drawing || !try_draw_ahead(pipe, own_states)) {
        ++waited;
        slot.ready.await_change(ready, spins, Counter::long_spin);
      }
    }
    spins = 0;
    finish_from(slot, pipe);
    if (toolkit::poll_scancode() == 0) {
      break;
    }
    // The slot stays the frame's until the next frame's poll (its heat field
    // is the program's till then), the one before is free: one slot more to
    // draw into, one helper more to wake.
    pipe.consumed.publish(n, Wake::one);
  }
  // Helpers asleep on a full ring wake to see the stop.
  pipe.stop.store(true);
  pipe.consumed.publish(n + pipe.slot_count, Wake::all);
  pipe.token.wake_all();
  first.join();
  std::memcpy(heat_field, demo::HeatField, demo::heat_field_allocation);
  demo::HeatField = heat_field;
}

#else

void run_frames(float clock, const Tables& t, const Kernels& k, unsigned /*helpers*/) {
  run_alone(clock, t, k, 0);
}

#endif

}  // namespace fast
