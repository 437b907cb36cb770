// Build step: runs the literal set-up of the demonstration on the virtual PC
// and writes what it built (palette, bucket index, shade table, match table)
// as a C++ source defining fast::generated_set_up_tables.
//
//   generate_tables OUTPUT.cpp
#include <cstdio>
#include <memory>
#include <vector>

#include "colour/colour_index.h"
#include "demo/heat_field.h"
#include "effects/buffers.h"
#include "fast/tables.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

template <typename Range>
void write_numbers(std::FILE* out, const Range& values) {
  std::fputs("{{", out);
  unsigned column = 0;
  for (const auto v : values) {
    std::fprintf(out, "%u,", static_cast<unsigned>(v));
    if (++column % 32 == 0) {
      std::fputc('\n', out);
    }
  }
  std::fputs("}},\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_tables OUTPUT.cpp\n");
    return 2;
  }
  const pc::BoundMachine machine;
  toolkit::set_video_mode(1);
  std::vector<std::uint8_t> shade(effects::shade_table_bytes);
  std::vector<std::uint8_t> list(colour::bucket_list_capacity);
  std::vector<Rgb6> palette(palette_entries);
  std::vector<std::uint16_t> ends(colour::bucket_count);
  effects::ShadeTable = shade.data();
  colour::BucketList = list.data();
  effects::Palette = palette.data();
  colour::BucketEnds = ends.data();
  fast::literal_set_up();
  const auto tables = std::make_unique<fast::SetUpTables>();
  fast::capture_set_up_tables(*tables);

  const std::string temporary = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs(
      "// Written by generate_tables from the literal set-up; do not edit.\n"
      "#include \"fast/generated_tables.h\"\n\n"
      "namespace fast {\n\n"
      "const SetUpTables generated_set_up_tables = {\n{{",
      out);
  for (const Rgb6& e : tables->palette) {
    std::fprintf(out, "{%u,%u,%u},", e.red, e.green, e.blue);
  }
  std::fputs("}},\n", out);
  write_numbers(out, tables->bucket_list);
  write_numbers(out, tables->bucket_ends);
  write_numbers(out, tables->shade_table);
  write_numbers(out, tables->match);
  std::fputs("{{0, 0, 0, 0}},\n", out);
  std::fputs("};\n\n}  // namespace fast\n", out);
  const bool written = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
