# mode13_add_program(NAME SOURCES... [TITLE title] [VERSION version])
#
# A program of the toolkit's, for the toolchain the project is configured
# with:
#   the host's             NAME, a desktop program on mode13::run_program
#                          (window, headless files, terminal)
#   emscripten (emcmake)   NAME.html, NAME.js and NAME.wasm beside the page's
#                          page.js, png.js, inspector.js and style.css: the page, titled
#                          TITLE (default NAME), in the site folder
#                          (mode13_site_dir below)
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
  if(NOT "${arg_VERSION}" STREQUAL "")
    target_compile_definitions(${name} PRIVATE MODE13_PROGRAM_VERSION="${arg_VERSION}")
  endif()
endfunction()

# NAME.COM: the program, the runtime and the start-up code, linked by lld
# into a flat binary loaded at 0x100. main() is called by the runtime's
# dos_main under another name, as C++ does not let a program call main.
function(_mode13_add_com name)
  string(TOUPPER "${name}" stem)
  string(REGEX REPLACE "[^A-Z0-9_-]" "" stem "${stem}")
  string(SUBSTRING "${stem}" 0 8 stem)
  add_executable(${name} ${ARGN} $<TARGET_OBJECTS:mode13_dos_start>)
  target_link_libraries(${name} PRIVATE mode13::dos_runtime)
  # Hosted, so that main() keeps its own name: the runtime is freestanding.
  target_compile_options(${name} PRIVATE -fhosted)
  target_link_options(${name} PRIVATE
    -T ${MODE13_DOS_LINK_SCRIPT} --oformat binary --gc-sections
    --defsym=mode13_program_main=main)
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${stem} SUFFIX ".COM" LINK_DEPENDS ${MODE13_DOS_LINK_SCRIPT})
endfunction()

# What the page calls in the module (web/exports.cpp).
set(MODE13_WEB_EXPORTS
  _main _web_run _web_failure_status _web_key_code _web_key _web_mouse _web_set_paced _web_stop
  _web_frames _web_dump _web_snapshot _web_port_0x60 _web_read_key _web_mouse_read
  _web_known_runs _web_known_ticks _web_known_frames _web_check_line _web_verdict_line
  _web_check_passed _web_dump_length _web_pause _web_step _web_ticks_at)
# The program's own words for its page's heading; the machine's clock.
list(APPEND MODE13_WEB_EXPORTS _web_program_summary _web_machine_ms)

# The folder the pages of the current directory go into: MODE13_SITE_DIR
# when it is set, else site/ in the runtime output folder (or in the
# directory's build folder). It holds the site alone, so that it can be
# served as it stands: the pages, their modules and the page's own files,
# never the build's files (CMakeCache.txt, build.ninja and the like).
function(mode13_site_dir out)
  if(MODE13_SITE_DIR)
    set(site ${MODE13_SITE_DIR})
  elseif(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set(site ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/site)
  else()
    set(site ${CMAKE_CURRENT_BINARY_DIR}/site)
  endif()
  set(${out} ${site} PARENT_SCOPE)
endfunction()

# NAME.js and NAME.wasm, and NAME.html beside the page's own files.
function(_mode13_add_page name title)
  _mode13_add_module(${name} ${ARGN})
  mode13_site_dir(site)
  foreach(file page.js png.js inspector.js style.css)
    configure_file(${MODE13_PAGE_DIR}/${file} ${site}/${file} COPYONLY)
  endforeach()
  # The page, titled after the program, loading its module.
  string(REPLACE "&" "&amp;" title "${title}")
  string(REPLACE "<" "&lt;" title "${title}")
  file(READ ${MODE13_PAGE_DIR}/index.html page)
  string(REGEX REPLACE "<title>[^<]*</title>" "<title>${title}</title>" page "${page}")
  string(REPLACE "<h1 id=\"heading\">mode13</h1>" "<h1 id=\"heading\">${title}</h1>"
    page "${page}")
  # A program's page says what it is, in place of the demonstration's words
  # (page.js puts the program's own summary in the first line).
  string(FIND "${page}" "<header id=\"about\">" from)
  string(FIND "${page}" "</header>" to)
  if(NOT (PROJECT_NAME STREQUAL "mode13" AND name STREQUAL "mode13") AND from GREATER_EQUAL 0
     AND to GREATER from)
    string(SUBSTRING "${page}" 0 ${from} before)
    string(SUBSTRING "${page}" ${to} -1 after)
    string(CONCAT page "${before}" "<header id=\"about\">
  <h1 id=\"heading\">${title}</h1>
  <p id=\"about-what\" data-summary>A program for VGA's 320 x 200, 256-colour mode, made with
    mode13's toolkit.</p>
  <p id=\"about-how\">Drawn on a virtual PC in WebAssembly, byte for byte as its desktop program
    draws it. Keys and the mouse go to the PC; Stop ends the run.</p>
" "${after}")
  endif()
  string(REPLACE "<body>" "<body data-module=\"./${name}.js\">" page "${page}")
  file(CONFIGURE OUTPUT ${site}/${name}.html CONTENT "${page}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MODE13_PAGE_DIR}/index.html)
endfunction()

# The module alone: NAME.js and NAME.wasm in the site's folder.
function(_mode13_add_module name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mode13::web_runtime)
  list(JOIN MODE13_WEB_EXPORTS "," exports)
  # ASYNCIFY lets the program sleep at its keyboard poll while the page
  # runs. An ES module that finds its .wasm beside itself; no file system.
  # main() runs as the module starts and hands the program to the page.
  target_link_options(${name} PRIVATE
    -sASYNCIFY
    -sMODULARIZE -sEXPORT_ES6 -sEXPORT_NAME=createMode13
    -sENVIRONMENT=web
    -sFILESYSTEM=0
    -sEXPORTED_FUNCTIONS=${exports}
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
  set_target_properties(${name} PROPERTIES SUFFIX .js)
  mode13_site_dir(site)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site})
endfunction()

# An installed package's runtime for the page or for DOS: `source` the
# sources it carries, `include` its public headers.
function(mode13_runtime_from_source source include)
  if(EMSCRIPTEN AND NOT TARGET mode13::web_runtime)
    file(GLOB sources ${source}/pc/virtual/*.cpp ${source}/toolkit/*.cpp ${source}/host/*.cpp
      ${source}/web/*.cpp)
    add_library(mode13_web_runtime OBJECT ${sources})
    target_include_directories(mode13_web_runtime
      PUBLIC ${include} ${include}/mode13 PRIVATE ${source})
    target_compile_features(mode13_web_runtime PUBLIC cxx_std_20)
    target_compile_definitions(mode13_web_runtime PRIVATE MODE13_VERSION="${MODE13_RUNTIME_VERSION}")
    add_library(mode13::web_runtime ALIAS mode13_web_runtime)
  endif()
  if(MODE13_EDITION STREQUAL "dos" AND NOT TARGET mode13::dos_runtime)
    # ASM must be enabled where the package is found (start.S).
    file(GLOB sources ${source}/pc/dos/*.cpp ${source}/toolkit/*.cpp ${source}/dos/*.cpp
      ${source}/host/self_check.cpp ${source}/host/sha256.cpp)
    add_library(mode13_dos_runtime STATIC ${sources})
    target_include_directories(mode13_dos_runtime
      PUBLIC ${include} ${include}/mode13 PRIVATE ${source})
    target_compile_features(mode13_dos_runtime PUBLIC cxx_std_20)
    # As in mode13's own build (dos/CMakeLists.txt).
    set_source_files_properties(${source}/dos/c_library.cpp PROPERTIES COMPILE_OPTIONS -fno-builtin)
    set_source_files_properties(${source}/dos/format.cpp ${source}/dos/options.cpp
      ${source}/dos/run.cpp ${source}/host/self_check.cpp ${source}/host/sha256.cpp
      PROPERTIES COMPILE_OPTIONS -Os)
    add_library(mode13::dos_runtime ALIAS mode13_dos_runtime)
    add_library(mode13_dos_start OBJECT ${source}/dos/start.S)
    set(MODE13_DOS_LINK_SCRIPT ${source}/dos/link.ld CACHE INTERNAL "")
  endif()
endfunction()
