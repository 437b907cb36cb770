#include "host/run_passes.h"

#include <span>
#include <utility>

#include "host/input_replay.h"
#include "pc/scan_codes.h"

namespace host {

namespace {

// Told of every input first: input that reaches the machine while live
// input does (no replay feeds it) is new, and the points after its moment
// are of another run.
class ForgettingTap final : public pc::InputTap {
 public:
  ForgettingTap(pc::InputTap& inner, const pc::Machine& machine, KeptPoints& points)
      : inner_(inner), machine_(machine), points_(points) {}

  void key_byte(std::uint8_t byte) override {
    forget();
    inner_.key_byte(byte);
  }
  void mouse_moved(std::int16_t x, std::int16_t y) override {
    forget();
    inner_.mouse_moved(x, y);
  }
  void mouse_buttons(std::uint16_t buttons) override {
    forget();
    inner_.mouse_buttons(buttons);
  }

 private:
  void forget() {
    if (machine_.live_input()) {
      points_.forget_from(machine_.moment().keyboard_polls);
    }
  }

  pc::InputTap& inner_;
  const pc::Machine& machine_;
  KeptPoints& points_;
};

// Outermost: once a keyboard poll is over, and the program goes on, a point
// may be kept.
class PointTaker final : public pc::Host {
 public:
  PointTaker(pc::Host& inner, const pc::Host& front_end, const InputRecorder& recorder,
             KeptPoints& points)
      : inner_(inner), front_end_(front_end), recorder_(recorder), points_(points) {}

  void keyboard_poll(pc::Machine& machine) override {
    inner_.keyboard_poll(machine);
    // Not when the program is about to end: by Escape, or to be made again.
    if (front_end_.rerun_to() == 0 && machine.keyboard().data() != pc::scan::escape) {
      points_.poll_ended(machine, recorder_.events().size());
    }
  }
  void retrace_poll(pc::Machine& machine) override { inner_.retrace_poll(machine); }
  void wait_for_key(pc::Machine& machine) override { inner_.wait_for_key(machine); }

 private:
  pc::Host& inner_;
  const pc::Host& front_end_;
  const InputRecorder& recorder_;
  KeptPoints& points_;
};

// A pass's end, however the program leaves.
class TearDown {
 public:
  TearDown(pc::Machine& machine, const InputRecorder& recorder, std::vector<InputEvent>& input)
      : machine_(machine), recorder_(recorder), input_(input) {}
  TearDown(const TearDown&) = delete;
  TearDown& operator=(const TearDown&) = delete;
  ~TearDown() {
    machine_.attach(nullptr);
    machine_.set_input_tap(nullptr);
    machine_.set_input_takeover(nullptr);
    machine_.set_live_input(true);
    input_ = recorder_.events();
  }

 private:
  pc::Machine& machine_;
  const InputRecorder& recorder_;
  std::vector<InputEvent>& input_;
};

}  // namespace

RunPasses::RunPasses(pc::Host& front_end, const pc::BootConfig& boot, std::vector<InputEvent> input,
                     const Keeping* keeping)
    : front_end_(front_end), boot_(boot), input_(std::move(input)) {
  if (keeping != nullptr && keeping->program.keep != nullptr &&
      keeping->program.resume != nullptr) {
    keeping_ = *keeping;
    points_.emplace(*keeping);
  }
}

int RunPasses::run_pass(int (*program)()) {
  bound_.reset();  // the last pass's machine goes before the next is bound
  pc::Machine& machine = bound_.emplace(boot_);
  std::span<const std::uint8_t> state;
  std::size_t given = 0;
  started_from_.reset();
  if (from_) {
    state = points_->restore(from_->frame, machine);
    given = from_->events;
    started_from_ = from_->frame;
    from_.reset();
  }
  InputRecorder recorder(machine,
                         {input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(given)});
  ReplayHost replay(front_end_, std::move(input_), given);
  RecordingHost recording(replay, recorder);
  std::optional<ForgettingTap> tap;
  std::optional<PointTaker> taker;
  if (points_) {
    tap.emplace(recorder, machine, *points_);
    taker.emplace(recording, front_end_, recorder, *points_);
  }
  machine.set_input_tap(tap ? static_cast<pc::InputTap*>(&*tap) : &recorder);
  // A person's input, where the replay had more, drops its rest; that input
  // then comes in live, and the points after it go (ForgettingTap).
  machine.set_input_takeover([&replay, &machine] { replay.take_over(machine); });
  machine.set_live_input(!replay.pending());
  machine.attach(taker ? static_cast<pc::Host*>(&*taker) : &recording);
  // Torn down however the program leaves, its input kept.
  const TearDown tear_down(machine, recorder, input_);
  return started_from_ ? keeping_->program.resume(state, keeping_->helpers) : program();
}

bool RunPasses::next_pass() {
  const std::uint64_t to = front_end_.rerun_to();
  if (to == 0) {
    return false;
  }
  if (points_) {
    // A front end may refuse a point (its frame is the one asked for, and
    // the front end must see the frame before); the one before it may do.
    std::optional<KeptPoints::Found> found = points_->at_or_before(to);
    while (found && found->events <= input_.size()) {
      if (front_end_.rerun_from(found->frame)) {
        from_ = found;
        return true;
      }
      found = found->frame > 1 ? points_->at_or_before(found->frame - 1) : std::nullopt;
    }
  }
  front_end_.rerun();
  return true;
}

}  // namespace host
