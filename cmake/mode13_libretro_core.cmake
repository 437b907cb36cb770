# mode13_add_libretro_core(NAME SOURCES... [VERSION version])
#
# NAME_libretro.so, the libretro core of the program whose main() (in
# SOURCES) calls mode13::run_program, as for mode13_add_program: the core
# calls that main() once and runs the program a frame a retro_run. It is
# named NAME and of VERSION (default the project's) where its ProgramInfo
# says nothing. Only the libretro API is exported.
#
# Used in mode13's own build and installed with the CMake package (where
# the core's runtime, mode13::libretro, was built).
include_guard(GLOBAL)

function(mode13_add_libretro_core name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VERSION" "")
  if(NOT arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mode13_add_libretro_core(${name}): no sources")
  endif()
  set(version "${arg_VERSION}")
  if(version STREQUAL "")
    set(version "${PROJECT_VERSION}")
  endif()
  add_library(${name}_libretro MODULE ${arg_UNPARSED_ARGUMENTS})
  # The whole runtime: nothing in the core calls the libretro API itself.
  target_link_libraries(${name}_libretro PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,mode13::libretro>")
  target_compile_features(${name}_libretro PRIVATE cxx_std_20)
  target_compile_definitions(${name}_libretro PRIVATE MODE13_PROGRAM_NAME="${name}")
  if(NOT version STREQUAL "")
    target_compile_definitions(${name}_libretro PRIVATE MODE13_PROGRAM_VERSION="${version}")
  endif()
  set_target_properties(${name}_libretro PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The program's main() is what the core calls mode13_program_main.
  target_link_options(${name}_libretro PRIVATE
    "LINKER:--defsym=mode13_program_main=main"
    "LINKER:--version-script=${MODE13_LIBRETRO_EXPORTS}")
  if(NOT MODE13_SANITIZE AND NOT MODE13_SANITIZE_THREAD)
    # (The sanitizers' runtime comes with the program that loads the core.)
    target_link_options(${name}_libretro PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${name}_libretro APPEND PROPERTY LINK_DEPENDS ${MODE13_LIBRETRO_EXPORTS})
endfunction()
