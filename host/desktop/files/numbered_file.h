// Names for the files the window writes on a key press: the first free one
// of mode13-0000.png, mode13-0001.png, ... in the current folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host {

// The first of "<stem>-0000<extension>" .. "<stem>-9999<extension>" for
// which `exists` is false; empty when all are taken.
[[nodiscard]] std::string first_free_name(std::string_view stem, std::string_view extension,
                                          const std::function<bool(const std::string&)>& exists);

// Whether anything is there under `name`, a link (even a dangling one)
// included; a name that cannot be looked at counts as taken.
[[nodiscard]] bool name_taken(const std::string& name);

// The same, against the files of the current folder.
[[nodiscard]] std::string first_free_name(std::string_view stem, std::string_view extension);

}  // namespace host
