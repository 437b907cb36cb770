// The modules mode13 loads only when a run asks for what they hold (the
// window, video recording), each with the libraries it brings: found beside
// the executable (the build tree), else where an install puts them.
//
//   std::string why;
//   void* module = open_module("mode13-video.so", "../lib/mode13/mode13-video.so", why);
#pragma once

#include <string>

namespace host {

// The module `file` beside the running executable, else at `installed`
// (relative to the executable's folder); nullptr with the loader's reason
// in `why`. It stays loaded.
[[nodiscard]] void* open_module(const char* file, const char* installed, std::string& why);

}  // namespace host
