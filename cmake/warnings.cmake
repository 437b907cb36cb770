# Every target of ours gets the same warnings; CI turns them into errors.
add_library(mode13_warnings INTERFACE)
target_compile_options(mode13_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
if(MODE13_WERROR)
  target_compile_options(mode13_warnings INTERFACE -Werror)
endif()
