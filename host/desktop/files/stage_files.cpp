/*
 * Reserves the output files of the stage views before the run and fills them afterwards. open()
 * makes the folder if needed and opens one OutputFile a view, then one for the numbers; finish()
 * writes them all and then commits them. It takes the same inspector views in the same order,
 * since pictures are matched to views by index.
 */
#include "host/desktop/files/stage_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/desktop/files/rgb_png.h"

namespace host {

namespace {

// Adds a slash only where one is needed: "out" and "out/" both give "out/stages.json", and an
// empty folder gives the bare name.
std::string inside(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

}  // namespace

StageFiles::~StageFiles() {
  // The temporaries go first, then the folder if it was made for them.
  pictures_.clear();
  numbers_.reset();
  // rmdir removes only an empty folder, hence the order above; a folder that was there before is
  // left alone.
  if (made_folder_ && !finished_) {
    ::rmdir(folder_.c_str());
  }
}

Status StageFiles::open(const std::string& folder, const StageInspector& inspector) {
  folder_ = folder;
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    // Only a missing folder is made; any other stat error, such as a denied permission, is
    // reported as it is.
    if (errno != ENOENT || ::mkdir(folder.c_str(), 0777) != 0) {
      return Failure{"cannot make the folder " + folder + ": " + std::strerror(errno)};
    }
    // Set as soon as mkdir succeeds, so that a later failure in opening a file still lets the
    // destructor remove the folder.
    made_folder_ = true;
  } else if (!S_ISDIR(status.st_mode)) {
    return Failure{"--stages takes a folder, and " + folder + " is not one"};
  }
  for (std::size_t i = 0; i < inspector.view_count(); ++i) {
    auto file =
        std::make_unique<OutputFile>(inside(folder, std::string(inspector.view(i).name) + ".png"));
    if (!file->ok()) {
      return Failure{file->error()};
    }
    pictures_.push_back(std::move(file));
  }
  numbers_ = std::make_unique<OutputFile>(inside(folder, stage_numbers_name));
  if (!numbers_->ok()) {
    return Failure{numbers_->error()};
  }
  return {};
}

Status StageFiles::finish(const StageInspector& inspector) {
  // Frame 0 means nothing was captured, so there are no pictures to write.
  if (inspector.captured_frame() == 0) {
    return Failure{"--stages: the program ended before a frame it could show"};
  }
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    const StageView view = inspector.view(i);
    if (!write_rgb_png(*pictures_[i], view.width, view.height, view.rgb)) {
      return Failure{pictures_[i]->error()};
    }
  }
  const std::string json = inspector.json();
  if (!numbers_->write({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()})) {
    return Failure{numbers_->error()};
  }
  // All written: now each into place.
  for (auto& file : pictures_) {
    if (Status committed = file->commit(); !committed) {
      return committed;
    }
  }
  if (Status committed = numbers_->commit(); !committed) {
    return committed;
  }
  finished_ = true;
  return {};
}

}  // namespace host
