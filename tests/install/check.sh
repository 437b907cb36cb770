#!/usr/bin/env bash
# The installed program and toolkit, and the Debian packages, as their users
# get them. ctest runs one step a test:
#
#   check.sh STEP BUILD SOURCE WORK
#
#   install   cmake --install BUILD into WORK/prefix (the other prefix steps need it)
#   files     what is installed where; the man page as man shows it; the desktop
#             entry; the installed mode13 runs and draws the reference picture;
#             the libretro core and its information file
#   consumer  a project of one's own built against the prefix with nothing but
#             find_package(mode13); every installed header compiles alone
#   examples  the examples installed beside the manual, built against the prefix,
#             draw what the project's own do
#   editions  tests/install/bounce, a project of one line, mode13_add_program,
#             built against the prefix for the host, for the page (emcmake)
#             and for DOS (share/mode13/dos.cmake) where their tools are
#             here (in CI they must be): the three draw the same dumps; and
#             bounce as a libretro core (mode13_add_libretro_core)
#   deb       cpack's packages: their dependencies; dpkg -x into a root, the
#             mode13 there runs, and a project builds against the package there;
#             libretro-mode13 puts the core where Debian's RetroArch looks
set -euo pipefail

step=$1
build=$2
source=$3
work=$4
prefix=$work/prefix
# The first frame of --ticks 12345, as an independent implementation drew it.
reference_sum=15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c
# Libraries go in the system's multiarch folder, as Debian's do.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || c++ -print-multiarch 2>/dev/null || true)
libdir=lib${multiarch:+/$multiarch}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command quietly, showing what it said if it fails.
quietly() {
  local log
  log=$(mktemp "$work/log.XXXXXX")
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "$*"
  fi
  rm -f "$log"
}

# Whether every tool named is here; in CI a missing one is a failure, as the
# editions must be checked there.
has_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      [[ ${CI:-} != true ]] || fail "$tool is not installed (scripts/setup.sh --all)"
      echo "$step: no $tool here; that edition is not checked" >&2
      return 1
    fi
  done
}

byte_at() {
  od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' '
}

check_mode13_runs() {
  local program=$1 dump=$work/$step-mode13.bin
  "$program" --headless --ticks 12345 --frames 1 --dump "$dump"
  [[ $(sha256sum <"$dump" | cut -d' ' -f1) == "$reference_sum" ]] ||
    fail "$program drew another picture than the reference"
  [[ $("$program" --version) == "mode13 "* ]] || fail "$program --version"
  # Without a display the window, once loaded, says that there is none.
  if [[ -f $build/mode13-window.so ]]; then
    local said
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --frames 1 2>&1 || true)
    [[ $said == *"no display"* ]] || fail "$program did not load its window: $said"
  fi
  # Video recording, once its module is loaded.
  if [[ -f $build/mode13-video.so ]]; then
    "$program" --headless --ticks 12345 --frames 2 --record "$work/$step-video.mkv" ||
      fail "$program did not record a video"
    [[ -s $work/$step-video.mkv ]] || fail "$program wrote no video"
  fi
}

# A project of one's own against the mode13 under prefix $1, built in $2.
check_consumer() {
  local found_in=$1 dir=$2
  rm -rf "$dir" "$dir-source"
  # A copy, so that nothing of the repository is at hand but the package.
  cp -r "$source/tests/install/consumer" "$dir-source"
  quietly cmake -S "$dir-source" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$found_in"
  check_old_names_warn "$dir"
  quietly cmake --build "$dir"
  local dump=$dir/app.bin
  "$dir/app" --headless --frames 1 --dump "$dump"
  [[ $(stat -c %s "$dump") == 64768 ]] || fail "the dump is not 64768 bytes"
  # fill_rect(9, 19, 10, 5, 1) fills columns 10..19 of rows 19..23.
  local offset expected
  for at in "19 10 1" "19 9 0" "23 19 1" "23 20 0" "24 10 0" "199 0 2" "199 319 2" "198 5 0"; do
    read -r y x expected <<<"$at"
    offset=$((y * 320 + x))
    [[ $(byte_at "$dump" $offset) == "$expected" ]] || fail "pixel ($x, $y) is not $expected"
  done
  # DAC entry 1 is (63, 32, 0).
  [[ "$(byte_at "$dump" 64003) $(byte_at "$dump" 64004) $(byte_at "$dump" 64005)" == "63 32 0" ]] ||
    fail "DAC entry 1"
  [[ $("$dir/app" --version) == "app (mode13 "* ]] || fail "app --version"
  "$dir/toolkit_only" || fail "the toolkit alone did not draw or draw numbers as it should"
  "$dir/palette_names" || fail "the DAC did not take a palette of toolkit::Rgb6"
  "$dir/old_palette_names" || fail "the DAC did not take a palette of the old names"
}

# The palette's names from before namespace toolkit, in the consumer
# configured in $1 (and not yet built): each one's use warns, naming the new
# name.
check_old_names_warn() {
  local dir=$1 said
  said=$(cmake --build "$dir" --target old_palette_names 2>&1) || fail "old names: $said"
  for name in Rgb6 palette_entries palette_bytes; do
    grep -q "use toolkit::$name" <<<"$said" || fail "no deprecation warning for $name: $said"
  done
}

case $step in
  install)
    rm -rf "$work"
    mkdir -p "$work"
    quietly cmake --install "$build" --prefix "$prefix"
    ;;

  files)
    for file in bin/mode13 share/man/man1/mode13.1 share/applications/mode13.desktop \
      share/icons/hicolor/256x256/apps/mode13.png share/doc/mode13/toolkit.md \
      share/doc/mode13/examples/fade.cpp share/doc/mode13/examples/CMakeLists.txt \
      share/doc/mode13/examples/fade.png include/mode13/run_program.h include/mode13/toolkit/vga.h include/mode13/pc/pc.h \
      include/mode13/pc/virtual/machine.h include/mode13/host/headless_host.h \
      $libdir/libmode13_toolkit.a $libdir/libmode13_pc_virtual.a $libdir/libmode13_host.a \
      $libdir/libmode13_desktop.a $libdir/cmake/mode13/mode13Targets.cmake \
      share/cmake/mode13/mode13Config.cmake share/cmake/mode13/mode13ConfigVersion.cmake \
      share/cmake/mode13/mode13_program.cmake; do
      [[ -f $prefix/$file ]] || fail "$file is not installed"
    done
    if [[ -f $build/mode13-window.so ]]; then
      [[ -f $prefix/$libdir/mode13/mode13-window.so ]] || fail "the window module is not installed"
    fi
    if [[ -f $build/mode13-video.so ]]; then
      [[ -f $prefix/$libdir/mode13/mode13-video.so ]] || fail "the video module is not installed"
    fi
    # Nothing of the host's architecture outside the multiarch folder.
    if [[ -n $multiarch ]]; then
      stray=$(find "$prefix/lib" -path "$prefix/$libdir" -prune -o -type f -print)
      [[ -z $stray ]] || fail "outside $libdir: $stray"
    fi
    # The libretro core, where it is built: only the libretro API exported.
    if [[ -f $build/mode13_libretro.so ]]; then
      core=$(echo "$prefix"/lib/*/libretro/mode13_libretro.so)
      [[ -f $core ]] || fail "the libretro core is not installed"
      [[ -f $prefix/share/libretro/info/mode13_libretro.info ]] || fail "no mode13_libretro.info"
      grep -q '^supports_no_game = "true"$' "$prefix/share/libretro/info/mode13_libretro.info" ||
        fail "mode13_libretro.info does not say the core needs no content"
      exported=$(nm -D --defined-only "$core" | awk '{print $NF}' | grep -v '^retro_' || true)
      [[ -z $exported ]] || fail "the core exports more than the libretro API: $exported"
    fi
    for nothing in include/mode13/demo include/mode13/host/desktop $libdir/libmode13_demo.a; do
      [[ ! -e $prefix/$nothing ]] || fail "$nothing is installed"
    done
    check_mode13_runs "$prefix/bin/mode13"

    # The man page: groff finds nothing to warn about, man shows it, and it
    # names every option that --help lists.
    page=$prefix/share/man/man1/mode13.1
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "groff: $warnings"
    shown=$(MANWIDTH=100 man -l "$page" 2>/dev/null | col -b)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS"; do
      grep -q "^$section" <<<"$shown" || fail "the man page has no $section"
    done
    for option in $("$prefix/bin/mode13" --help | grep -o -- '--[a-z-]*' | sort -u); do
      grep -q -- "$option" <<<"$shown" || fail "the man page does not name $option"
    done
    [[ $shown == *"mode13 $("$prefix/bin/mode13" --version | cut -d' ' -f2)"* ]] ||
      fail "the man page is not of this version"

    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate "$prefix/share/applications/mode13.desktop" ||
        fail "desktop-file-validate"
    fi
    [[ $(head -c 8 "$prefix/share/icons/hicolor/256x256/apps/mode13.png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
      fail "the icon is not a PNG"
    ;;

  consumer)
    check_consumer "$prefix" "$work/consumer"
    ;;

  examples)
    dir=$work/examples
    rm -rf "$dir"
    # The copy the package installs beside the manual.
    quietly cmake -S "$prefix/share/doc/mode13/examples" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$prefix"
    quietly cmake --build "$dir"
    for run in "fade 1" "fade 40" "shapes 1" "paint 3"; do
      read -r example frames <<<"$run"
      "$dir/$example" --headless --frames "$frames" --dump "$dir/$example-$frames.bin"
      "$build/examples/$example" --headless --frames "$frames" --dump "$dir/$example-$frames.ours"
      cmp "$dir/$example-$frames.bin" "$dir/$example-$frames.ours" ||
        fail "$example built against the package draws another picture"
    done
    ;;

  editions)
    dir=$work/editions
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -r "$source/tests/install/bounce" "$dir/source"
    quietly cmake -S "$dir/source" -B "$dir/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$prefix"
    quietly cmake --build "$dir/host"
    [[ $("$dir/host/bounce" --version) == "bounce (mode13 "* ]] || fail "bounce --version"
    for run in "0 1" "12345 70" "4294967295 333"; do
      read -r ticks frames <<<"$run"
      "$dir/host/bounce" --headless --ticks "$ticks" --frames "$frames" --dump "$dir/host-$ticks-$frames.bin"
      [[ $(stat -c %s "$dir/host-$ticks-$frames.bin") == 64768 ]] || fail "bounce's dump"
    done
    # Another frame count, another picture: the comparisons below mean something.
    ! cmp -s "$dir/host-12345-70.bin" "$dir/host-4294967295-333.bin" || fail "bounce does not move"
    # The same program as a libretro core, where the package has the core's
    # runtime: only the libretro API exported, and the core says it is bounce.
    if [[ -f $prefix/lib/cmake/mode13/mode13_libretro_core.cmake ]]; then
      mkdir -p "$dir/core-source"
      cp "$source/tests/install/bounce/bounce.cpp" "$dir/core-source/"
      cat >"$dir/core-source/CMakeLists.txt" <<'CORE'
cmake_minimum_required(VERSION 3.25)
project(bounce VERSION 2.5 LANGUAGES CXX)
find_package(mode13 CONFIG REQUIRED)
mode13_add_libretro_core(bounce bounce.cpp)
CORE
      quietly cmake -S "$dir/core-source" -B "$dir/core" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix"
      quietly cmake --build "$dir/core"
      core=$dir/core/bounce_libretro.so
      exported=$(nm -D --defined-only "$core" | awk '{print $NF}' | grep -v '^retro_' || true)
      [[ -z $exported ]] || fail "bounce's core exports more than the libretro API: $exported"
      said=$(python3 - "$core" <<'PY'
import ctypes, sys
core = ctypes.CDLL(sys.argv[1])
class Info(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("version", ctypes.c_char_p),
                ("extensions", ctypes.c_char_p), ("fullpath", ctypes.c_bool),
                ("block_extract", ctypes.c_bool)]
core.retro_init()
info = Info()
core.retro_get_system_info(ctypes.byref(info))
print(core.retro_api_version(), info.name.decode(), info.version.decode())
core.retro_deinit()
PY
)
      [[ $said == "1 bounce 2.5" ]] || fail "bounce's core says: $said"
    fi

    # The page, with Debian's emscripten (its optimizer wants node's modules).
    if has_tools emcmake node chromium; then
      export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
      quietly emcmake cmake -S "$dir/source" -B "$dir/web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH
      quietly cmake --build "$dir/web"
      for file in bounce.html bounce.js bounce.wasm page.js png.js inspector.js style.css; do
        [[ -f $dir/web/site/$file ]] || fail "no $file in the page's site folder"
      done
      # The site folder is the site alone: nothing of the build in it.
      strays=$(find "$dir/web/site" -type f ! -name '*.html' ! -name '*.js' ! -name '*.wasm' \
        ! -name '*.css')
      [[ -z $strays ]] || fail "the site folder holds more than the site: $strays"
      grep -q "<title>bounce</title>" "$dir/web/site/bounce.html" || fail "bounce.html is not titled bounce"
      for run in "0 1" "12345 70" "4294967295 333"; do
        read -r ticks frames <<<"$run"
        page=$(node "$source/tests/web/page_sum.mjs" "$dir/web/site" bounce.html "$ticks" "$frames") ||
          fail "bounce.html's run of ticks $ticks, $frames frames"
        [[ $page == $(sha256sum <"$dir/host-$ticks-$frames.bin" | cut -d' ' -f1) ]] ||
          fail "bounce.html drew another picture than bounce (ticks $ticks, $frames frames)"
      done
    fi

    # DOS, with the package's toolchain file, in DOSBox (headless, as the DOS tests run it).
    if has_tools clang++ ld.lld dosbox; then
      quietly cmake -S "$dir/source" -B "$dir/dos" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        --toolchain "$prefix/share/mode13/dos.cmake" -DCMAKE_PREFIX_PATH="$prefix"
      quietly cmake --build "$dir/dos"
      [[ -f $dir/dos/BOUNCE.COM ]] || fail "no BOUNCE.COM in the DOS build"
      conf=$dir/dos/dosbox.conf
      {
        printf '[sdl]\nfullscreen=false\noutput=surface\n[dosbox]\nmachine=svga_s3\nmemsize=16\n'
        printf '[cpu]\ncore=auto\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n'
        printf '[dos]\nxms=false\nems=false\numb=false\n[autoexec]\nmount c "%s"\nc:\n' "$dir/dos"
        printf 'BOUNCE /T 0 /F 1 /D D1.BIN\nBOUNCE /T 12345 /F 70 /D D2.BIN\n'
        printf 'BOUNCE /T 4294967295 /F 333 /D D3.BIN\nBOUNCE /? >HELP.OUT\nexit\n'
      } >"$conf"
      quietly env HOME="$dir/dos" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 120 dosbox -conf "$conf" -noconsole
      grep -q "^BOUNCE \[/T ticks\]" "$dir/dos/HELP.OUT" || fail "BOUNCE /? does not name BOUNCE"
      at=1
      for run in "0 1" "12345 70" "4294967295 333"; do
        read -r ticks frames <<<"$run"
        cmp "$dir/dos/D$at.BIN" "$dir/host-$ticks-$frames.bin" ||
          fail "BOUNCE.COM drew another picture than bounce (ticks $ticks, $frames frames)"
        at=$((at + 1))
      done
    fi
    ;;

  deb)
    dir=$work
    rm -rf "$dir"
    mkdir -p "$dir"
    quietly cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir"
    program_deb=$(echo "$dir"/mode13_*.deb)
    dev_deb=$(echo "$dir"/mode13-dev_*.deb)
    [[ -f $program_deb && -f $dev_deb ]] || fail "cpack made $(ls "$dir")"
    packages=(mode13 mode13-dev)
    debs=("$program_deb" "$dev_deb")
    if [[ -f $build/mode13_libretro.so ]]; then
      core_deb=$(echo "$dir"/libretro-mode13_*.deb)
      [[ -f $core_deb ]] || fail "cpack made no libretro-mode13: $(ls "$dir")"
      packages+=(libretro-mode13)
      debs+=("$core_deb")
      core_depends=$(dpkg-deb -f "$core_deb" Depends)
      for package in libc6 libstdc++6 "retroarch | libretro-frontend"; do
        [[ $core_depends == *"$package"* ]] || fail "libretro-mode13 does not depend on $package: $core_depends"
      done
      [[ $(dpkg-deb -f "$core_deb" Section) == games ]] || fail "libretro-mode13 is not in games"
    fi
    depends=$(dpkg-deb -f "$program_deb" Depends)
    libraries=(libpng16-16 libgif7)
    # The window (SDL2) is in the executable, or in a module it loads.
    if [[ -f $build/mode13-window.so ]] || grep -q libSDL2 <<<"$(ldd "$build/mode13")"; then
      libraries+=(libsdl2-2.0-0)
    fi
    # FFmpeg's, for the video module.
    if [[ -f $build/mode13-video.so ]]; then
      libraries+=(libavformat59 libavcodec59)
    fi
    for package in "${libraries[@]}"; do
      [[ $depends == *"$package"* ]] || fail "mode13 does not depend on $package: $depends"
    done
    dev_depends=$(dpkg-deb -f "$dev_deb" Depends)
    for package in libpng-dev libgif-dev; do
      [[ $dev_depends == *"$package"* ]] || fail "mode13-dev does not depend on $package"
    done
    # The headers go with the program of their own version, exactly.
    program_version=$(dpkg-deb -f "$program_deb" Version)
    [[ $dev_depends == *"mode13 (= $program_version)"* ]] ||
      fail "mode13-dev does not depend on mode13 (= $program_version): $dev_depends"
    root=$dir/root
    dpkg -x "$program_deb" "$root"
    dpkg -x "$dev_deb" "$root"
    [[ -f $root/usr/share/man/man1/mode13.1 ]] || fail "no man page in the package"
    for package in "${packages[@]}"; do
      contents=$(dpkg-deb -c "$dir/${package}_"*.deb)
      grep -q "/usr/share/doc/$package/copyright$" <<<"$contents" ||
        fail "$package has no copyright file"
    done
    # The packages install side by side: no file is in two.
    duplicates=$(for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}'; done |
      sort | uniq -d)
    [[ -z $duplicates ]] || fail "in two packages: $duplicates"
    if [[ -n ${core_deb:-} ]]; then
      # Where Debian's RetroArch looks for cores and their information.
      dpkg -x "$core_deb" "$root"
      core=$(echo "$root"/usr/lib/*-linux-*/libretro/mode13_libretro.so)
      [[ -f $core ]] ||
        fail "the core is not in the libretro folder: $(dpkg-deb -c "$core_deb")"
      [[ -f $root/usr/share/libretro/info/mode13_libretro.info ]] || fail "no core information"
    fi
    if [[ -f $build/mode13-window.so ]]; then
      [[ -f $root/usr/$libdir/mode13/mode13-window.so ]] || fail "no window module in the package"
    fi
    if [[ -f $build/mode13-video.so ]]; then
      [[ -f $root/usr/$libdir/mode13/mode13-video.so ]] || fail "no video module in the package"
    fi
    [[ -f $root/usr/$libdir/libmode13_toolkit.a ]] || fail "the libraries are not in /usr/$libdir"
    check_mode13_runs "$root/usr/bin/mode13"
    check_consumer "$root/usr" "$dir/consumer"
    ;;

  *)
    fail "no step $step"
    ;;
esac
