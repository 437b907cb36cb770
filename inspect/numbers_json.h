// The numbers of a captured frame as text: one JSON document for files and
// scripts, and one line about a point of a view for the window's pointer.
#pragma once

#include <string>

#include "inspect/demo_inspector.h"

namespace inspect {

[[nodiscard]] std::string numbers_json(const FrameNumbers& numbers);

// "colour 37: 16, 0, 63", "bucket 293 (red 32..39, green 32..39, blue
// 40..47): 3 candidates 37 41 120", ...; empty off the view's cells.
[[nodiscard]] std::string describe_point(View view, const FrameNumbers& numbers,
                                         const GradientReplay& gradient, int x, int y);

// The colour index's figures.
struct IndexFigures {
  int candidates = 0;          // in all
  int largest = 0;             // in one bucket
  int buckets_of_largest = 0;  // holding that many
  int buckets_of_one = 0;
};
[[nodiscard]] IndexFigures index_figures(const std::uint16_t* bucket_ends);

}  // namespace inspect
