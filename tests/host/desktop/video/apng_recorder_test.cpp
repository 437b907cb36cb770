// The APNG recorder's files, read chunk by chunk as the PNG and APNG
// formats lay them out: every CRC right, one sequence for fcTL and fdAT,
// the frame count given up front, every delay exactly one frame time.
#include "host/desktop/video/apng_recorder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/driver.h"
#include "host/desktop/command_line/command_line.h"
#include "host/desktop/files/recorder.h"
#include "host/desktop/run/run.h"
#include "host/desktop/video/open_recorder.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/subprocess.h"

namespace {

using test_support::read_file;
using test_support::ScratchFolder;

// Integer division drops the fraction, giving 14,285,714 ns. The tests that call frame_drawn
// themselves use it to place their second and third frames.
constexpr std::uint64_t frame_ns_at_70 = 1'000'000'000 / 70;

// PNG stores its numbers high byte first: 00 00 03 00 reads as 768. Each byte is widened before
// the shift, since a promoted int could not hold a high byte moved up by 24. Nothing checks the
// range, so the caller must know that at + 3 lies inside the file.
std::uint32_t u32(const std::vector<unsigned char>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24U | std::uint32_t{bytes[at + 1]} << 16U |
         std::uint32_t{bytes[at + 2]} << 8U | std::uint32_t{bytes[at + 3]};
}

std::uint16_t u16(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8U | bytes[at + 1]);
}

// Holds offsets into the file's bytes, not a copy of the data, so a chunk means something only
// beside the vector it was read from.
struct Chunk {
  std::string type;
  std::size_t data = 0;  // where its data starts in the file
  std::uint32_t length = 0;
};

// The file's chunks after the signature; a failure for a bad CRC or a chunk
// running past the end.
std::vector<Chunk> chunks_of(const std::vector<unsigned char>& bytes) {
  std::vector<Chunk> chunks;
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested first, so that the comparison never reads past the end of a short file.
  if (bytes.size() < 8 || !std::equal(std::begin(signature), std::end(signature), bytes.begin())) {
    ADD_FAILURE() << "no PNG signature";
    return chunks;
  }
  // A chunk is four bytes of length, four of type, its data and four of CRC, so 12 bytes plus the
  // data.
  for (std::size_t at = 8; at < bytes.size();) {
    // The first half must come first: it makes sure the length field is there before u32 reads it.
    if (at + 12 > bytes.size() || at + 12 + u32(bytes, at) > bytes.size()) {
      ADD_FAILURE() << "a chunk runs past the end at " << at;
      return chunks;
    }
    Chunk chunk{std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                at + 8, u32(bytes, at)};
    // The CRC covers the type and the data but not the length field, hence the start at + 4 and
    // the four extra bytes. An empty chunk such as IEND still has its type summed.
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), bytes.data() + at + 4, chunk.length + 4);
    EXPECT_EQ(u32(bytes, chunk.data + chunk.length), static_cast<std::uint32_t>(crc))
        << chunk.type << " at " << at;
    chunks.push_back(chunk);
    // Steps over the CRC to the next length field. IHDR, at 8 with 13 bytes of data from 16, leads
    // to 33.
    at = chunk.data + chunk.length + 4;
  }
  return chunks;
}

// Takes the options by value, so the caller's own stay as they were and still name the file to
// read back.
int run_headless(host::Options options) {
  options.headless = true;
  return host::run(options, demo::main);
}

TEST(ApngRecording, ChunksCarryTheFramesAndDelaysOfOneFrameTime) {
  const struct {
    std::uint32_t fps;
    std::uint32_t frames;
    bool aspect;
    std::uint32_t width;
    std::uint32_t height;
  } cases[] = {
      {70, 30, false, 320, 200},
      {50, 7, true, 320, 240},
      {70, 1, false, 320, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.fps));
    const ScratchFolder folder;
    host::Options options;
    options.ticks = 99;
    options.frames = c.frames;
    options.fps = c.fps;
    options.aspect = c.aspect;
    options.record = (folder.path() / "run.apng").string();
    ASSERT_EQ(run_headless(options), host::exit_ok);
    const auto bytes = read_file(options.record);
    const std::vector<Chunk> chunks = chunks_of(bytes);
    ASSERT_GE(chunks.size(), 5U);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(u32(bytes, chunks[0].data), c.width);
    EXPECT_EQ(u32(bytes, chunks[0].data + 4), c.height);
    EXPECT_EQ(bytes[chunks[0].data + 8], 8);  // bits a pixel
    EXPECT_EQ(bytes[chunks[0].data + 9], 3);  // indexed
    EXPECT_EQ(chunks.back().type, "IEND");

    // fcTL and fdAT draw on this one counter, while IDAT carries no number. With one fdAT a frame,
    // three frames run fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
    std::uint32_t expected_sequence = 0;
    std::uint32_t controls = 0;
    std::uint32_t animation_frames = 0;
    bool palette = false;
    bool picture = false;
    for (const Chunk& chunk : chunks) {
      if (chunk.type == "acTL") {
        EXPECT_FALSE(picture) << "acTL after the picture";
        animation_frames = u32(bytes, chunk.data);
        EXPECT_EQ(u32(bytes, chunk.data + 4), 0U);  // loops for ever
      } else if (chunk.type == "PLTE") {
        // 256 entries of three bytes each.
        EXPECT_EQ(chunk.length, 768U);
        palette = true;
      } else if (chunk.type == "fcTL") {
        SCOPED_TRACE("frame " + std::to_string(controls + 1));
        EXPECT_EQ(u32(bytes, chunk.data), expected_sequence++);
        const std::uint32_t w = u32(bytes, chunk.data + 4);
        const std::uint32_t h = u32(bytes, chunk.data + 8);
        const std::uint32_t x = u32(bytes, chunk.data + 12);
        const std::uint32_t y = u32(bytes, chunk.data + 16);
        // A frame may cover just part of the picture, but its rectangle must hold a pixel and stay
        // inside the canvas.
        EXPECT_GE(w, 1U);
        EXPECT_GE(h, 1U);
        EXPECT_LE(x + w, c.width);
        EXPECT_LE(y + h, c.height);
        // The first fcTL describes the IDAT picture, which fills the whole canvas.
        if (controls == 0) {
          EXPECT_EQ((std::vector<std::uint32_t>{w, h, x, y}),
                    (std::vector<std::uint32_t>{c.width, c.height, 0, 0}));
        }
        // The delay is a fraction of a second, numerator then denominator. 1/70 is exact, where
        // whole milliseconds would have to round 14.28.
        EXPECT_EQ(u16(bytes, chunk.data + 20), 1U);
        EXPECT_EQ(u16(bytes, chunk.data + 22), c.fps);
        ++controls;
      } else if (chunk.type == "IDAT") {
        // A decoder needs the palette before indexed pixels. One fcTL seen by now also means that
        // this picture belongs to the animation.
        EXPECT_TRUE(palette);
        EXPECT_EQ(controls, 1U) << "the first frame is the picture";
        picture = true;
      } else if (chunk.type == "fdAT") {
        // An fdAT's data opens with its sequence number, ahead of the compressed pixels.
        EXPECT_EQ(u32(bytes, chunk.data), expected_sequence++);
      }
    }
    EXPECT_TRUE(picture);
    EXPECT_EQ(controls, c.frames);
    EXPECT_EQ(animation_frames, c.frames);
  }
}

// An APNG has one palette: a DAC that changes ends the recording with the
// cause, and no file is left.
TEST(ApngRecorder, APaletteChangeEndsTheRecordingAndLeavesNoFile) {
  test_support::FreshMachine machine;
  const ScratchFolder folder;
  const std::string path = (folder.path() / "fade.apng").string();
  host::ApngRecorder recorder(path, {.format = host::RecordingFormat::apng});
  ASSERT_TRUE(recorder.status()) << recorder.status().error();
  recorder.frame_drawn(machine, 0);
  recorder.frame_drawn(machine, frame_ns_at_70);
  EXPECT_TRUE(recorder.status());
  // Port 0x3C8 picks the DAC entry to write, and three writes to 0x3C9 give its red, green and
  // blue. Entry 7 becomes full red, 63 being the highest level; one changed entry is enough.
  machine.out8(0x3C8, 7);
  for (const int level : {63, 0, 0}) {
    machine.out8(0x3C9, static_cast<std::uint8_t>(level));
  }
  recorder.frame_drawn(machine, 2 * frame_ns_at_70);
  // The failure shows as soon as the frame is drawn, without waiting for finish. Frames count from
  // 1 in the message, so this third call is frame 3.
  EXPECT_TRUE(recorder.failed());
  EXPECT_EQ(recorder.status().error(),
            "cannot write " + path +
                ": the palette changed at frame 3, and an APNG holds one (a "
                ".gif or .mkv recording keeps every palette)");
  // Finishing after a failure fails too, and the folder is empty while the recorder still exists.
  EXPECT_FALSE(recorder.finish());
  EXPECT_TRUE(folder.entries().empty());
}

// Every format: dropped unfinished, finished with no frame, finished twice.
TEST(Recorder, LeavesNoFileUnlessFinishedWithAFrame) {
  for (const host::RecordingFormat format :
       {host::RecordingFormat::gif, host::RecordingFormat::mp4, host::RecordingFormat::webm,
        host::RecordingFormat::mkv, host::RecordingFormat::apng}) {
    // Formats left out of this build are passed over, so the test holds for whichever ones it has.
    if (!host::format_built(format)) {
      continue;
    }
    const std::string name = "out" + std::string(host::format_extension(format));
    SCOPED_TRACE(name);
    test_support::FreshMachine machine;
    const ScratchFolder folder;
    const std::string path = (folder.path() / name).string();
    const host::RecordingSettings settings{.format = format};
    {
      // The inner block ends this recorder's life without a finish; its destructor has to remove
      // the temporary file.
      const auto dropped = host::open_recorder(path, settings);
      ASSERT_TRUE(dropped->status()) << dropped->status().error();
      dropped->frame_drawn(machine, 0);
      EXPECT_EQ(folder.entries().size(), 1U);  // the temporary file
    }
    EXPECT_TRUE(folder.entries().empty());

    const auto empty = host::open_recorder(path, settings);
    ASSERT_TRUE(empty->status()) << empty->status().error();
    const host::Status nothing = empty->finish();
    EXPECT_FALSE(nothing);
    EXPECT_NE(nothing.error().find(path), std::string::npos) << nothing.error();
    EXPECT_TRUE(folder.entries().empty());

    // The same path serves again, which works only if the two earlier recorders left nothing in
    // the way.
    const auto twice = host::open_recorder(path, settings);
    twice->frame_drawn(machine, 0);
    const host::Status finished = twice->finish();
    EXPECT_TRUE(finished) << finished.error();
    // The second finish reports failure but must not take away the file that the first one
    // completed.
    EXPECT_FALSE(twice->finish());
    twice->frame_drawn(machine, frame_ns_at_70);  // ignored once finished
    EXPECT_EQ(twice->frames(), 1U);
    // The one entry is the finished recording, with no temporary file beside it.
    EXPECT_EQ(folder.entries().size(), 1U);
  }
}

}  // namespace
