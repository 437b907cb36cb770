# The Debian packages, made by `cpack -G DEB` in the build folder (or
# `cpack --preset deb`):
#   mode13      the program, its man page, desktop entry and icon; depends on
#               the libraries it links (SDL2, libpng, giflib, FFmpeg's), as
#               dpkg-shlibdeps finds them
#   mode13-dev  the toolkit's headers, static libraries and CMake package;
#               depends on the -dev packages a program built with it links
#   libretro-mode13  the libretro core and its information file, as Debian
#               packages cores (libretro-<name>, for retroarch or another
#               libretro frontend); where the core is built
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mode13)
set(CPACK_PACKAGE_VENDOR "The mode13 developers")
set(CPACK_PACKAGE_CONTACT "The mode13 developers <mode13@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only the program: the static libraries keep their symbols.
set(CPACK_STRIP_FILES bin/mode13)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
if(TARGET mode13_libretro)
  list(APPEND CPACK_COMPONENTS_ALL libretro)
  list(APPEND CPACK_STRIP_FILES ${MODE13_LIBRETRO_CORE_DIR}/mode13_libretro.so)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME mode13)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# The first line of a description is the package's synopsis.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "classic 320 x 200, 256-colour PC demonstration, on a virtual PC
mode13 runs a self-running VGA mode 0x13 demonstration bit-exactly on a
virtual PC of its own: in a window (SDL2), or headless into PNG, GIF and
raw dump files.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME mode13-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The headers and libraries are those of the program of the same version
# (its window module, man page and the runner's command line go together).
set(mode13_dev_depends
  "mode13 (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), libpng-dev, libgif-dev, zlib1g-dev, pkgconf | pkg-config")
if(MODE13_HAVE_WINDOW)
  string(PREPEND mode13_dev_depends "libsdl2-dev, ")
endif()
# The program's own dependence on FFmpeg's libraries (for video recording)
# is found by dpkg-shlibdeps, as the others are.
if(MODE13_HAVE_VIDEO)
  string(APPEND mode13_dev_depends ", libavformat-dev, libavcodec-dev, libswscale-dev")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ${mode13_dev_depends})
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "toolkit of mode13 for 320 x 200, 256-colour programs of one's own
The hardware toolkit of mode13 (VGA screen and palette, drawing, keyboard,
mouse, random numbers) on its virtual PC, and the runner that gives a
program mode13's window, headless files and command line: headers, static
libraries and the CMake package (find_package(mode13)).")

set(CPACK_DEBIAN_LIBRETRO_PACKAGE_NAME libretro-mode13)
set(CPACK_DEBIAN_LIBRETRO_PACKAGE_SECTION games)
set(CPACK_DEBIAN_LIBRETRO_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIBRETRO_PACKAGE_DEPENDS "retroarch | libretro-frontend")
set(CPACK_DEBIAN_LIBRETRO_DESCRIPTION
  "libretro core of mode13, the 320 x 200, 256-colour PC demonstration
The demonstration of mode13 as a libretro core (mode13_libretro.so), for
RetroArch and the other libretro frontends: the same pictures as mode13
on the desktop for the same tick count, the keyboard, the mouse and a
RetroPad, exact states and rewind.")

include(CPack)
