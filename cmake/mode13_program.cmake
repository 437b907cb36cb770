# mode13_add_program(NAME SOURCES... [TITLE title] [VERSION version])
#
# A program of the toolkit's, for the toolchain the project is configured
# with:
#   the host's             NAME, a desktop program on mode13::run_program
#                          (window, headless files, terminal)
#   emscripten (emcmake)   NAME.html, NAME.js and NAME.wasm beside the page's
#                          page.js, png.js and style.css: the page, titled
#                          TITLE (default NAME)
#   the DOS toolchain      NAME.COM (an 8.3 name made from NAME), with /T /F /D
#   (share/mode13/dos.cmake) /S and /?
# The program's main() calls mode13::run_program, which takes NAME and
# VERSION where its ProgramInfo gives none.
#
# Used in mode13's own build and installed with the CMake package; the web
# and DOS runtimes are the targets mode13::web_runtime and
# mode13::dos_runtime (from the installed sources, compiled in the project's
# own build with its own toolchain).
include_guard(GLOBAL)

function(mode13_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TITLE;VERSION" "")
  set(sources ${arg_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "mode13_add_program(${name}): no sources")
  endif()
  if(NOT name MATCHES "^[A-Za-z0-9_][A-Za-z0-9_.-]*$")
    message(FATAL_ERROR "mode13_add_program: '${name}' is not a name for a program "
                        "(letters, digits, _ . -)")
  endif()
  set(title "${arg_TITLE}")
  if(title STREQUAL "")
    set(title "${name}")
  endif()

  if(EMSCRIPTEN)
    _mode13_add_page(${name} "${title}" ${sources})
  elseif(MODE13_EDITION STREQUAL "dos")
    _mode13_add_com(${name} ${sources})
  else()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE mode13::runtime)
  endif()
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_compile_definitions(${name} PRIVATE MODE13_PROGRAM_NAME="${name}")
  if(NOT arg_VERSION STREQUAL "")
    target_compile_definitions(${name} PRIVATE MODE13_PROGRAM_VERSION="${arg_VERSION}")
  endif()
endfunction()
