/*
 * Runs a program natively, in DOSBox or in Bochs, and brings back its bytes, text or outcome for a
 * test to judge. Both emulator paths write their configuration into the caller's folder, wrap the
 * command in the same time limit and wait for it to end. DOSBox yields a success flag and its
 * text; Bochs boots a floppy image assembled here, and its result is parsed from marks in the text
 * it printed. File names are fixed, so two runs sharing a folder would overwrite each other's
 * files.
 */
#include "tests/dos/emulator_runs.h"

#include <fstream>
#include <sstream>

#include "tests/support/subprocess.h"

namespace dos_tests {

namespace {

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<std::string> emulator_command(const std::filesystem::path& folder, int seconds,
                                          const std::vector<std::string>& command) {
  // env(1) sets HOME (DOSBox writes its own configuration there) and SDL's
  // drivers; timeout(1) stops the emulator by its process id if it overruns.
  std::vector<std::string> argv = {"/usr/bin/env",
                                   text("HOME=", folder.string()),
                                   "SDL_VIDEODRIVER=dummy",
                                   "SDL_AUDIODRIVER=dummy",
                                   "/usr/bin/timeout",
                                   "-k",
                                   "5",
                                   std::to_string(seconds)};
  // The command goes last because env and timeout each run the first argument that is not their
  // own and pass on the rest.
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Empty text gives empty bytes, not nullopt, which is kept for garbled text. Lowercase digits are
// refused by hex_digit; "3F" gives 3 * 16 + 15 = 63.
std::optional<Bytes> from_hex(const std::string& text) {
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  Bytes bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_digit(text[i]);
    const int low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

std::filesystem::path dos_program(const std::string& name) {
  return std::filesystem::path(MODE13_DOS_BUILD) / name;
}

Bytes native_dump(const std::string& binary, std::uint32_t ticks, std::uint32_t frames,
                  const std::filesystem::path& folder) {
  const std::filesystem::path dump = folder / "native.bin";
  // A dump left from an earlier run in this folder must go first, or it could be read as this
  // run's. Removing a missing file is no error.
  std::filesystem::remove(dump);
  const test_support::Finished run =
      test_support::run_program({binary, "--headless", "--ticks", std::to_string(ticks), "--frames",
                                 std::to_string(frames), "--dump", dump.string()},
                                folder);
  if (run.status != 0) {
    return {};
  }
  return test_support::read_file(dump);
}

bool run_dosbox(const std::filesystem::path& folder, const std::vector<std::string>& commands,
                int seconds, std::string& said) {
  std::ostringstream config;
  config << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
         << "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
         << "[cpu]\ncore=auto\ncputype=auto\ncycles=max\n"
         << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n"
         << "[dos]\nxms=false\nems=false\numb=false\n"
         << "[autoexec]\nmount c \"" << folder.string() << "\"\nc:\n";
  for (const std::string& command : commands) {
    config << command << '\n';
  }
  // Without this line DOSBox would stay at its prompt until timeout(1) stopped it, and the run
  // would count as failed.
  config << "exit\n";
  const std::filesystem::path path = folder / "dosbox.conf";
  write_text(path, config.str());
  const test_support::Finished run = test_support::run_program(
      emulator_command(folder, seconds, {MODE13_DOSBOX, "-conf", path.string(), "-noconsole"}),
      folder);
  said = run.out + run.err;
  return run.status == 0;
}

BochsRun run_bochs(const std::filesystem::path& folder, const std::filesystem::path& program,
                   const std::string& command_tail, int seconds, std::uint16_t paragraphs) {
  constexpr std::size_t sector = 512;
  constexpr std::size_t floppy_bytes = 1474560;
  const Bytes boot = test_support::read_file(dos_program("BOOT.BIN"));
  const Bytes com = test_support::read_file(program);
  // Rounded up: 1000 bytes give (1000 + 511) / 512 = 2 sectors.
  const std::size_t sectors = (com.size() + sector - 1) / sector;

  // The image holds the boot code in bytes 0 to 511, the sector count at 512, the tail from 514,
  // the paragraphs at 642 and the program from 1024. Two-byte numbers are stored low byte first.
  // Each resize pads with zeros up to the next fixed offset.
  Bytes image = boot;
  image.resize(sector);
  image.push_back(static_cast<unsigned char>(sectors & 0xFF));
  image.push_back(static_cast<unsigned char>(sectors >> 8));
  const std::size_t tail_at = image.size();
  // The length leaves out the carriage return, as in a DOS command tail. Length byte, text and
  // return share 128 bytes, so the text may have at most 126 characters; a longer one would lose
  // its return in the resize.
  image.push_back(static_cast<unsigned char>(command_tail.size()));
  image.insert(image.end(), command_tail.begin(), command_tail.end());
  image.push_back('\r');
  image.resize(tail_at + 128);
  image.push_back(static_cast<unsigned char>(paragraphs & 0xFF));
  image.push_back(static_cast<unsigned char>(paragraphs >> 8));
  image.resize(2 * sector);
  image.insert(image.end(), com.begin(), com.end());
  image.resize(floppy_bytes);
  const std::filesystem::path disk = folder / "floppy.img";
  {
    // The inner scope closes the stream, so the whole image is written out before Bochs opens it.
    std::ofstream out(disk, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }

  // The emulated clock follows the instructions (sync=none), so a run does
  // not depend on this machine's speed.
  std::ostringstream config;
  // port_e9_hack sends what the guest writes to port E9h to Bochs's standard output, where the
  // marks below are looked for. A panic ends Bochs rather than waiting for an answer.
  config << "megs: 16\n"
         << "romimage: file=/usr/share/bochs/BIOS-bochs-latest\n"
         << "vgaromimage: file=/usr/share/bochs/VGABIOS-lgpl-latest\n"
         << "floppya: 1_44=\"" << disk.string() << "\", status=inserted\n"
         << "boot: floppy\n"
         << "display_library: sdl2\n"
         << "port_e9_hack: enabled=1\n"
         << "clock: sync=none, time0=1\n"
         << "cpu: count=1, ips=100000000\n"
         << "speaker: enabled=0\n"
         << "mouse: enabled=0\n"
         << "log: \"" << (folder / "bochs.log").string() << "\"\n"
         << "panic: action=fatal\nerror: action=report\ninfo: action=ignore\n"
         << "debug: action=ignore\n";
  const std::filesystem::path rc = folder / "bochsrc";
  write_text(rc, config.str());
  // Bochs's debugger starts stopped: continue, and quit once it ends.
  const std::filesystem::path commands = folder / "debugger.txt";
  write_text(commands, "c\nquit\n");

  const test_support::Finished run = test_support::run_program(
      emulator_command(folder, seconds,
                       {MODE13_BOCHS, "-q", "-f", rc.string(), "-rc", commands.string()}),
      folder);
  BochsRun result;
  result.output = run.out;
  const std::string& out = run.out;
  // "<EXIT xx>" and "<FAULT xx>" carry a byte in hex.
  const auto marked_byte = [&out](const std::string& mark) -> std::optional<int> {
    // The first occurrence counts, and the newline that begins each mark ties it to the start of a
    // line. Output cut short inside the byte, or digits that are not uppercase hex, give nullopt;
    // "4C" gives 4 * 16 + 12 = 76.
    const std::size_t at = out.find(mark);
    if (at == std::string::npos || at + mark.size() + 2 > out.size()) {
      return std::nullopt;
    }
    const int high = hex_digit(out[at + mark.size()]);
    const int low = hex_digit(out[at + mark.size() + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    return high * 16 + low;
  };
  result.exit_status = marked_byte("\n<EXIT ");
  result.fault = marked_byte("\n<FAULT ");
  // Both signs are needed: a program may report its exit and Bochs still be stopped by the time
  // limit before it shuts down.
  result.finished = result.exit_status.has_value() &&
                    (run.out + run.err).find("Shutdown port") != std::string::npos;
  const std::size_t open = out.find("\n<FILE>\n");
  const std::size_t close = out.find("\n</FILE>\n");
  if (open != std::string::npos && close != std::string::npos && close > open) {
    result.file = from_hex(out.substr(open + 8, close - open - 8));
  }
  result.file_deleted = out.find("\n<DELETED>\n") != std::string::npos;
  // The debugger stops at the shutdown with "(0).[ticks] ..." on stdout.
  const std::string stop = "\n(0).[";
  const std::size_t at = out.rfind(stop);
  if (at != std::string::npos) {
    std::uint64_t ticks = 0;
    std::size_t digits = 0;
    for (std::size_t i = at + stop.size(); i < out.size() && out[i] >= '0' && out[i] <= '9';
         ++i, ++digits) {
      ticks = ticks * 10 + static_cast<std::uint64_t>(out[i] - '0');
    }
    // The closing bracket shows that the number is complete; output cut off at "[123" leaves the
    // count unset.
    if (digits > 0 && at + stop.size() + digits < out.size() &&
        out[at + stop.size() + digits] == ']') {
      result.instructions = ticks;
    }
  }
  return result;
}

std::string difference(const Bytes& expected, const Bytes& actual) {
  if (expected == actual) {
    return "";
  }
  std::ostringstream said;
  said << expected.size() << " bytes expected, " << actual.size() << " written";
  const std::size_t n = std::min(expected.size(), actual.size());
  std::size_t differing = 0;
  // n stands for no difference found, so when one dump is merely the beginning of the other, just
  // the sizes are reported.
  std::size_t first = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (expected[i] != actual[i]) {
      first = std::min(first, i);
      ++differing;
    }
  }
  if (first < n) {
    said << "; " << differing << " differ, the first at offset " << first;
    // Offsets below 64000 are pixels of a 320 by 200 screen, row by row: 1000 is x 40, y 3. After
    // them come palette entries of three bytes each, so 64005 is in DAC entry 1.
    if (first < 64000) {
      said << " (x " << first % 320 << ", y " << first / 320 << ")";
    } else {
      said << " (DAC entry " << (first - 64000) / 3 << ")";
    }
    said << ": " << int{expected[first]} << " expected, " << int{actual[first]} << " written";
  }
  return said.str();
}

}  // namespace dos_tests
