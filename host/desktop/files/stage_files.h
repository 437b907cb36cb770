// The files of --stages DIR: one PNG a view of the final frame, named after
// the view (palette.png, colour-index.png, ...), and stages.json with their
// numbers. DIR is made when missing (one level, as mkdir makes it).
//
// Every file is opened as a temporary before the run (so a bad folder fails
// at once), and all are written before any is renamed into place; on a
// failure or a stop none is left, and a DIR made for them goes again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/desktop/files/output_file.h"
#include "host/result.h"
#include "host/stage_inspector.h"

namespace host {

class StageFiles {
 public:
  StageFiles() = default;
  StageFiles(const StageFiles&) = delete;
  StageFiles& operator=(const StageFiles&) = delete;
  ~StageFiles();

  // A failure when the folder or a file cannot be had.
  [[nodiscard]] Status open(const std::string& folder, const StageInspector& inspector);
  // The views and numbers the inspector captured, written and committed, or
  // the first failure.
  [[nodiscard]] Status finish(const StageInspector& inspector);

 private:
  std::string folder_;
  bool made_folder_ = false;
  std::vector<std::unique_ptr<OutputFile>> pictures_;
  std::unique_ptr<OutputFile> numbers_;
  bool finished_ = false;
};

// The name of the file of numbers in DIR.
inline constexpr const char* stage_numbers_name = "stages.json";

}  // namespace host
