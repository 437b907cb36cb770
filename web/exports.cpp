// What the page calls: start a run, hand in keys and the mouse, change the
// speed, ask to stop, read the screen. The run is the one thread: the page's
// calls arrive while the program sleeps at a keyboard poll (web_host.h).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/changed_rect.h"
#include "host/input_log.h"
#include "host/input_replay.h"
#include "host/kept_points.h"
#include "host/palette_widening.h"
#include "host/pc_keys.h"
#include "host/program_version.h"
#include "host/screen_image.h"
#include "host/self_check.h"
#include "host/stage_inspector.h"
#include "host/text_screen.h"
#include "host/ticks_since_midnight.h"
#include "pc/interrupt_functions.h"
#include "pc/scan_codes.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"
#include "web/program.h"
#include "web/web_host.h"

namespace {

// The page's machine and the run's front end; they live outside the
// program's stack, which holds only what the program itself keeps there.
// The machine outlives every run: the page reads its screen after one.
pc::Machine machine;
std::optional<web::WebHost> front_end;
web::WebHost* running = nullptr;
std::array<char, 32> key_code{};
std::array<std::uint8_t, host::dump_bytes> dump{};
// The screenshot's bytes: the colour numbers, then the DAC widened to 8 bits.
std::array<std::uint8_t, host::screen_bytes + host::dac_bytes> snapshot{};

bool takes_input() {
  return running != nullptr && !running->test_run() && machine.live_input();
}

// The runs' input (docs/replay.md). An interactive run's is kept as it
// comes in, stamped with the machine's moments, as `--record-input` keeps
// it; a test run (going to a frame, a replay) can be given a log the page
// loaded (?replay=, "Replay a log...") or the last interactive run's input.
enum class Input : int { none = 0, loaded = 1, recorded = 2 };
host::InputRecorder recorder(machine);
std::uint32_t recorded_ticks = 0;
std::optional<host::InputLog> loaded_log;
std::optional<host::InputLog> recorded_input;  // the last interactive run's
std::vector<char> replay_text;                 // a log's text, written by the page
std::string replay_fault;
std::string log_text;  // web_input_log's

std::string program_name() {
  const mode13::ProgramInfo* info = web::program_info();
  return info != nullptr && info->name != nullptr ? info->name : "program";
}

// The line the desktop build's --version prints: a log names it.
std::string program_version() {
  const mode13::ProgramInfo* info = web::program_info();
  return host::version_line(program_name(),
                            info != nullptr && info->version != nullptr ? info->version : "",
                            MODE13_VERSION);
}

const std::optional<host::InputLog>& input(int which) {
  static const std::optional<host::InputLog> none;
  switch (static_cast<Input>(which)) {
    case Input::loaded: return loaded_log;
    case Input::recorded: return recorded_input;
    case Input::none: break;
  }
  return none;
}

// The interactive run's input so far, as the desktop's --record-input
// writes it after `frames` frames.
host::InputLog recorded_log(std::uint64_t frames) {
  return {.program = program_name(),
          .version = program_version(),
          .ticks = recorded_ticks,
          .fps = web::RunSettings{}.fps,
          .frames = static_cast<std::uint32_t>(frames),
          .events = recorder.events()};
}

// Kept points (host/kept_points.h, docs/replay.md): while the demonstration
// runs on its fast path, interactive or as a test run, a point every 1024
// frames, so that going to a frame (Back, the Frame field, the slider) goes
// on from the last one at or before it instead of from boot. They are of one
// run: its tick count and the input it replays; a run of another (a new
// interactive run, another log) starts them afresh. The page's memory does
// not grow, and it deflates nothing: 4 MiB, about 130 points of 32 KB,
// dense near the frame the run is at and thinned further back.
constexpr std::size_t page_points_budget = std::size_t{4} << 20;
struct PointsRun {
  int input = 0;  // Input
  std::uint64_t generation = 0;
  std::uint32_t ticks = 0;
  friend bool operator==(const PointsRun&, const PointsRun&) = default;
};
std::optional<host::KeptPoints> points;
PointsRun points_run;
std::uint64_t loaded_generation = 0;    // a log loaded: its input is new
std::uint64_t recorded_generation = 0;  // an interactive run: so is its input
std::uint64_t resumed_from = 0;         // web_resumed_from's

// Outermost: once a keyboard poll is over and the program goes on (the
// page has not asked it to stop, Escape is not down), a point may be kept,
// with the events the machine has had: the recorder's in an interactive
// run, the replay's in a test run.
class PointTaker final : public pc::Host {
 public:
  PointTaker(pc::Host& inner, const web::WebHost& page, host::KeptPoints& kept,
             const host::InputRecorder* recorded, const host::ReplayHost& replayed)
      : inner_(inner), front_end_(page), kept_(kept), recorded_(recorded), replayed_(replayed) {}

  void keyboard_poll(pc::Machine& m) override {
    inner_.keyboard_poll(m);
    if (!front_end_.stopping() && m.keyboard().data() != pc::scan::escape) {
      kept_.poll_ended(m, recorded_ != nullptr ? recorded_->events().size() : replayed_.given());
    }
  }
  void retrace_poll(pc::Machine& m) override { inner_.retrace_poll(m); }
  void wait_for_key(pc::Machine& m) override { inner_.wait_for_key(m); }

 private:
  pc::Host& inner_;
  const web::WebHost& front_end_;
  host::KeptPoints& kept_;
  const host::InputRecorder* recorded_;
  const host::ReplayHost& replayed_;
};

// Whether runs of `info` keep points: its fast path, unless `plain`.
bool keeps_points(const mode13::ProgramInfo& info, int plain) {
  return plain == 0 && info.fast_program != nullptr && info.fast_keeping != nullptr &&
         info.fast_keeping->keep != nullptr && info.fast_keeping->resume != nullptr;
}

// The self-check's state between the page's calls.
host::CheckLine check_text{};
std::size_t check_differing = 0;
bool check_passed = false;

const host::KnownRun& known_run(int i) {
  static constexpr host::KnownRun none{0, 0, ""};
  const mode13::ProgramInfo* info = web::program_info();
  if (info == nullptr || i < 0 || static_cast<std::size_t>(i) >= info->known_runs.size()) {
    return none;
  }
  return info->known_runs[static_cast<std::size_t>(i)];
}

// A text screen's dump is its cells and the DAC (host/screen_image.h),
// shorter than mode 0x13's.
std::size_t dump_length = host::dump_bytes;

std::span<const std::uint8_t> web_dump_bytes() {
  if (host::shows_text(machine)) {
    const host::TextScreen text = host::text_screen(machine);
    const std::span<const std::uint8_t> levels = machine.dac().levels();
    std::copy(text.cells.begin(), text.cells.end(), dump.begin());
    std::copy(levels.begin(), levels.end(),
              dump.begin() + static_cast<std::ptrdiff_t>(text.cells.size()));
    dump_length = text.cells.size() + levels.size();
    return std::span<const std::uint8_t>(dump).first(dump_length);
  }
  host::dump_into({machine.video_memory().first(host::screen_bytes), machine.dac().levels()}, dump);
  dump_length = host::dump_bytes;
  return dump;
}

}  // namespace

extern "C" {

// Boots the machine with `ticks` and runs the program main() gave the
// runner until Escape (frames 0) or, as a test run, for exactly `frames`
// frames: by its fast path if it has one, or with `plain` as written (the
// same pictures). A test run may replay an input (with its ticks and its
// frame rate): `replayed` 0 none, 1 the loaded log's, 2 the last interactive
// run's. A test run goes on from the last point kept at or before its
// frames where its run has one (web_resumed_from says which). Returns the
// program's status (web_failure_status says which one means that it could
// not do its work), -1 when there is no program or a run is going on.
EMSCRIPTEN_KEEPALIVE int web_run(std::uint32_t ticks, std::uint32_t frames, int paced, int plain,
                                 int replayed) {
  const mode13::ProgramInfo* info = web::program_info();
  if (running != nullptr || info == nullptr) {
    return -1;  // one run at a time, like the machine
  }
  const std::optional<host::InputLog>& given = input(frames != 0 ? replayed : 0);
  const bool replaying = given.has_value();
  const std::uint32_t boot_ticks = replaying ? given->ticks : ticks;
  web::WebHost& host =
      front_end.emplace(web::RunSettings{.frames = frames,
                                         .paced = paced != 0,
                                         .fps = replaying ? given->fps : web::RunSettings{}.fps});
  const bool interactive = !host.test_run();
  if (interactive) {
    ++recorded_generation;
  }
  const Input input_kind = interactive ? Input::recorded
                           : replaying ? static_cast<Input>(replayed)
                                       : Input::none;
  const PointsRun run_of{.input = static_cast<int>(input_kind),
                         .generation = input_kind == Input::loaded     ? loaded_generation
                                       : input_kind == Input::recorded ? recorded_generation
                                                                       : 0,
                         .ticks = boot_ticks};
  const bool keeping = keeps_points(*info, plain);
  if (keeping && (!points || !(points_run == run_of))) {
    points.emplace(host::Keeping{
        .program = *info->fast_keeping, .helpers = 0, .budget_bytes = page_points_budget});
    points_run = run_of;
  }
  // A test run's frames from the last point before them. The stage
  // inspector cannot know the kept frame's own start (only the frames after
  // it), so with one the point is before the last frame.
  const std::size_t events = replaying ? given->events.size() : 0;
  std::optional<host::KeptPoints::Found> from;
  if (keeping && !interactive) {
    from = points->at_or_before(info->inspector != nullptr ? frames - 1 : frames);
    if (from && from->events > events) {
      from.reset();
    }
  }
  resumed_from = from ? from->frame : 0;
  const pc::MachineBinding binding(machine);
  // The machine's clock is its own (virtual) in every run: the page only
  // keeps it in step with real time (web_host.h).
  machine.boot({.tick_count = boot_ticks, .mouse_installed = true});
  std::span<const std::uint8_t> kept_state;
  if (from) {
    kept_state = points->restore(from->frame, machine);
    host.resume_at(from->frame);
  }
  // A replay's events reach the machine at their moments, before the page's.
  host::ReplayHost replay(host, replaying ? given->events : std::vector<host::InputEvent>{},
                          from ? from->events : 0);
  host::RecordingHost recording(replay, recorder);
  if (interactive) {
    recorder.clear();
    recorded_ticks = ticks;
    machine.set_input_tap(&recorder);
  }
  machine.set_live_input(!replay.pending());
  pc::Host* const inner = interactive ? static_cast<pc::Host*>(&recording) : &replay;
  std::optional<PointTaker> taker;
  if (keeping) {
    taker.emplace(*inner, host, *points, interactive ? &recorder : nullptr, replay);
  }
  machine.attach(taker ? static_cast<pc::Host*>(&*taker) : inner);
  if (info->inspector != nullptr) {
    info->inspector->start(boot_ticks);
    host.set_inspector(info->inspector);
  }
  running = &host;
  int status = 0;
  if (from) {
    status = info->fast_keeping->resume(kept_state, 0);
  } else {
    status = plain != 0 || info->fast_program == nullptr ? web::program()() : info->fast_program(0);
  }
  host.present(machine);  // the last frame stays on the page
  running = nullptr;
  machine.attach(nullptr);
  machine.set_input_tap(nullptr);
  machine.set_live_input(true);
  if (interactive) {
    recorded_input = recorded_log(host.frames());
  }
  return status;
}

// Where the page writes an input log's text (`bytes` long) before
// web_load_replay.
EMSCRIPTEN_KEEPALIVE char* web_replay_text(int bytes) {
  replay_text.assign(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  return replay_text.data();
}

// Reads the log web_replay_text holds, as the loaded log: 1 when it can be
// used, 0 when not (web_replay_fault says why, with the line, as the
// desktop's --replay does; the log loaded before stays).
EMSCRIPTEN_KEEPALIVE int web_load_replay() {
  auto parsed = host::parse_input_log(std::string_view(replay_text.data(), replay_text.size()));
  if (const auto* fault = std::get_if<host::InputLogFault>(&parsed)) {
    replay_fault = "line " + std::to_string(fault->line) + ": " + fault->fault;
    return 0;
  }
  host::InputLog& log = std::get<host::InputLog>(parsed);
  if (const std::optional<host::InputLogFault> fault =
          host::check_input_log_maker(log, program_name(), program_version())) {
    replay_fault = "line " + std::to_string(fault->line) + ": " + fault->fault;
    return 0;
  }
  loaded_log = std::move(log);
  ++loaded_generation;
  return 1;
}

// The interactive run's input log, as text: the run going on's so far (up
// to its last frame drawn), else the last one's; "" when there was none.
EMSCRIPTEN_KEEPALIVE const char* web_input_log() {
  if (running != nullptr && !running->test_run()) {
    log_text = host::format_input_log(recorded_log(running->frames()));
  } else {
    log_text = recorded_input ? host::format_input_log(*recorded_input) : std::string();
  }
  return log_text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_replay_fault() {
  return replay_fault.c_str();
}

// An input's tick count and frames (`which` as web_run's `replayed`; 0
// when there is none).
EMSCRIPTEN_KEEPALIVE double web_replay_ticks(int which) {
  const std::optional<host::InputLog>& log = input(which);
  return log ? static_cast<double>(log->ticks) : 0.0;
}

EMSCRIPTEN_KEEPALIVE double web_replay_frames(int which) {
  const std::optional<host::InputLog>& log = input(which);
  return log ? static_cast<double>(log->frames) : 0.0;
}

// The BIOS tick count `seconds` after midnight, for the page's default
// --ticks: the timer's rate has its one home in pc/bios_data.h.
EMSCRIPTEN_KEEPALIVE double web_ticks_at(double seconds) {
  if (!(seconds >= 0.0 && seconds < 86400.0)) {
    return 0.0;
  }
  return static_cast<double>(host::ticks_at(static_cast<std::uint64_t>(seconds)));
}

// The status with which the program says it could not do its work, or -1.
EMSCRIPTEN_KEEPALIVE int web_failure_status() {
  const mode13::ProgramInfo* info = web::program_info();
  return info != nullptr && info->failure_status ? *info->failure_status : -1;
}

// Where the page writes the DOM's KeyboardEvent.code of a key (ASCII, NUL
// at the end) before web_key. (The page calls the module's functions
// directly while a run sleeps: emscripten's ccall would take the call for a
// sleeping one and hand it the run's result.)
EMSCRIPTEN_KEEPALIVE char* web_key_code() {
  return key_code.data();
}

// The key at the position web_key_code names went down or up.
EMSCRIPTEN_KEEPALIVE void web_key(int down) {
  const std::string_view code(key_code.data(), strnlen(key_code.data(), key_code.size()));
  if (!takes_input()) {
    return;
  }
  const host::KeyBytes bytes = host::key_bytes(host::pc_key_from_dom_code(code), down != 0);
  for (const std::uint8_t byte : bytes.view()) {
    machine.keyboard().receive(byte);
  }
}

// The mouse over the picture: a pixel (column 0..319, row 0..199) and the
// driver's button bits (1 left, 2 right, 4 middle).
EMSCRIPTEN_KEEPALIVE void web_mouse(int column, int row, int buttons) {
  if (!takes_input()) {
    return;
  }
  // The driver notes where a press or release happened: move there first.
  const auto x = static_cast<std::int16_t>(std::clamp(column, 0, host::screen_width - 1) * 2);
  const auto y = static_cast<std::int16_t>(std::clamp(row, 0, host::screen_height - 1));
  machine.mouse().move_to(x, y);
  machine.mouse().set_buttons(static_cast<std::uint16_t>(buttons & 0x07));
}

EMSCRIPTEN_KEEPALIVE void web_set_paced(int paced) {
  if (running != nullptr) {
    running->set_paced(paced != 0);
  }
}

// The page's Pause (1 pauses, 0 resumes) and Step (one frame, paused).
EMSCRIPTEN_KEEPALIVE void web_pause(int paused) {
  if (running != nullptr) {
    running->set_paused(paused != 0);
  }
}

EMSCRIPTEN_KEEPALIVE void web_step() {
  if (running != nullptr) {
    running->step();
  }
}

// Holds Escape down from the next frame on: the program ends itself. With
// `unkept` set (the page ends the run to go to a frame of it) that Escape
// is no input of the run's.
EMSCRIPTEN_KEEPALIVE void web_stop(int unkept) {
  if (running != nullptr) {
    if (unkept != 0) {
      machine.set_input_tap(nullptr);
    }
    running->stop();
  }
}

// The kept frame the current or last run went on from; 0: from boot.
EMSCRIPTEN_KEEPALIVE double web_resumed_from() {
  return static_cast<double>(resumed_from);
}

// Kept points and the memory they take (for scripts and the tests).
EMSCRIPTEN_KEEPALIVE int web_kept_points() {
  return points ? static_cast<int>(points->count()) : 0;
}

EMSCRIPTEN_KEEPALIVE double web_kept_bytes() {
  return points ? static_cast<double>(points->bytes()) : 0.0;
}

// Frames drawn in the current run, or in the last one.
EMSCRIPTEN_KEEPALIVE double web_frames() {
  return front_end ? static_cast<double>(front_end->frames()) : 0.0;
}

// The dump of the machine's screen now: 64768 bytes, or a text screen's
// (web_dump_length).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_dump() {
  return web_dump_bytes().data();
}

// The length of the dump web_dump gave last.
EMSCRIPTEN_KEEPALIVE int web_dump_length() {
  return static_cast<int>(dump_length);
}

// The screen now as a screenshot holds it: 64000 colour numbers, then the
// 256 palette entries widened to 8-bit red, green, blue.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_snapshot() {
  const auto pixels = machine.video_memory().first(host::screen_bytes);
  std::copy(pixels.begin(), pixels.end(), snapshot.begin());
  const auto levels = machine.dac().levels();
  std::transform(levels.begin(), levels.end(), snapshot.begin() + host::screen_bytes,
                 host::widen_level);
  return snapshot.data();
}

// For scripts that check the keyboard's path: the last byte at port 0x60,
// and the oldest key word in the BIOS buffer, taken out as int 0x16 would
// (-1 when there is none). The demonstration itself reads only the port.
EMSCRIPTEN_KEEPALIVE int web_port_0x60() {
  return machine.keyboard().data();
}

EMSCRIPTEN_KEEPALIVE int web_read_key() {
  const std::optional<std::uint16_t> word = machine.bios_keyboard().pop();
  return word ? *word : -1;
}

// What a program reads with int 0x33 function 0x03: the driver's x
// (0..639) in bits 0..9, y (0..199) in bits 10..17, the buttons from bit 18.
EMSCRIPTEN_KEEPALIVE int web_mouse_read() {
  const pc::Registers out =
      machine.mouse().service({.ax = pc::function_ax(pc::MouseFunction::position_and_buttons)});
  return out.cx | (out.dx << 10) | (out.bx << 18);
}

// ?self-check: the runs whose dumps the program knows. The page makes run i
// with web_run, then asks for its line; the verdict comes last.
EMSCRIPTEN_KEEPALIVE int web_known_runs() {
  const mode13::ProgramInfo* info = web::program_info();
  return info != nullptr ? static_cast<int>(info->known_runs.size()) : 0;
}

EMSCRIPTEN_KEEPALIVE double web_known_ticks(int i) {
  return static_cast<double>(known_run(i).ticks);
}

EMSCRIPTEN_KEEPALIVE double web_known_frames(int i) {
  return static_cast<double>(known_run(i).frames);
}

// The line of run i, just made (`made` 0: the program failed), as the
// desktop's --self-check prints it; it counts towards the verdict.
EMSCRIPTEN_KEEPALIVE const char* web_check_line(int i, int made) {
  const host::KnownRun& run = known_run(i);
  if (made == 0) {
    ++check_differing;
    check_text = host::check_line(run, nullptr);
    return check_text.data();
  }
  const host::Sha256::Hex got = host::sha256_hex(web_dump_bytes());
  if (!host::same_sha256(got, run.sha256)) {
    ++check_differing;
  }
  check_text = host::check_line(run, &got);
  return check_text.data();
}

// The verdict on the runs checked since the last verdict; web_check_passed
// says whether every one was as known.
EMSCRIPTEN_KEEPALIVE const char* web_verdict_line() {
  const mode13::ProgramInfo* info = web::program_info();
  const char* name = info != nullptr && info->name != nullptr ? info->name : "program";
  const std::size_t runs = static_cast<std::size_t>(web_known_runs());
  check_passed = check_differing == 0;
  check_text = host::verdict_line(name, check_differing, runs);
  check_differing = 0;
  return check_text.data();
}

EMSCRIPTEN_KEEPALIVE int web_check_passed() {
  return check_passed ? 1 : 0;
}

// The stage inspector (the page's "Look inside" panel): its views of a
// frame as RGB pictures. web_inspect_capture works them out for the frame
// on screen, while a run sleeps at its keyboard poll; a test run has its
// last frame's captured by itself. 0 views: the program shows none.
EMSCRIPTEN_KEEPALIVE int web_inspect_views() {
  const mode13::ProgramInfo* info = web::program_info();
  return info != nullptr && info->inspector != nullptr
             ? static_cast<int>(info->inspector->view_count())
             : 0;
}

EMSCRIPTEN_KEEPALIVE int web_inspect_capture() {
  const mode13::ProgramInfo* info = web::program_info();
  return running != nullptr && info != nullptr && info->inspector != nullptr &&
                 info->inspector->capture(machine)
             ? 1
             : 0;
}

// The frame the views show, 0 before any.
EMSCRIPTEN_KEEPALIVE double web_inspect_frame() {
  const mode13::ProgramInfo* info = web::program_info();
  return info != nullptr && info->inspector != nullptr
             ? static_cast<double>(info->inspector->captured_frame())
             : 0.0;
}

}  // extern "C"

namespace {
host::StageView inspect_view(int i) {
  if (i < 0 || i >= web_inspect_views()) {
    return {};
  }
  return web::program_info()->inspector->view(static_cast<std::size_t>(i));
}
std::array<char, 32> view_name{};
std::array<char, 512> point_text{};
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* web_inspect_name(int i) {
  const std::string_view name = inspect_view(i).name;
  const std::size_t length = std::min(name.size(), view_name.size() - 1);
  std::copy_n(name.begin(), length, view_name.begin());
  view_name[length] = '\0';
  return view_name.data();
}

EMSCRIPTEN_KEEPALIVE int web_inspect_width(int i) {
  return inspect_view(i).width;
}

EMSCRIPTEN_KEEPALIVE int web_inspect_height(int i) {
  return inspect_view(i).height;
}

// Width x height pixels of red, green, blue; null when there is no view.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_inspect_rgb(int i) {
  const host::StageView view = inspect_view(i);
  return view.rgb.empty() ? nullptr : view.rgb.data();
}

// What lies under point (x, y) of view i, as the window's pointer names it.
EMSCRIPTEN_KEEPALIVE const char* web_inspect_point(int i, int x, int y) {
  point_text[0] = '\0';
  if (i >= 0 && i < web_inspect_views()) {
    const std::string text =
        web::program_info()->inspector->describe(static_cast<std::size_t>(i), x, y);
    const std::size_t length = std::min(text.size(), point_text.size() - 1);
    std::copy_n(text.begin(), length, point_text.begin());
    point_text[length] = '\0';
  }
  return point_text.data();
}

// The program's summary (ProgramInfo::summary) for its page's heading; empty
// when it gives none.
EMSCRIPTEN_KEEPALIVE const char* web_program_summary() {
  const mode13::ProgramInfo* info = web::program_info();
  return info != nullptr && info->summary != nullptr ? info->summary : "";
}

// The machine's own clock since boot, in milliseconds: how much emulated
// time the run has taken (host/machine_time.h), whatever real time it took.
EMSCRIPTEN_KEEPALIVE double web_machine_ms() {
  return static_cast<double>(machine.clock().now_ns()) / 1e6;
}

}  // extern "C"
