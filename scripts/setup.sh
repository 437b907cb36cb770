#!/usr/bin/env bash
# Installs what mode13 needs, then builds it.
#
#   scripts/setup.sh                   install what building and running need, build the program
#   scripts/setup.sh --tests           also what the tests need; build everything, run every test
#   scripts/setup.sh --deps-only       install what is missing, build nothing
#   scripts/setup.sh --web             also what the browser edition needs (emscripten, chromium)
#   scripts/setup.sh --dos             also what the DOS edition needs (clang, lld, DOSBox, Bochs)
#   scripts/setup.sh --fuzz            also what the fuzz targets need (clang's fuzzer runtime)
#   scripts/setup.sh --all             every group above, the tests' too
#
# On Debian and its derivatives the packages come from apt-get (through sudo
# when not root). Elsewhere the script names them and stops.
set -euo pipefail

# What building and running the program needs (libx11-dev: SDL2's own
# headers want it, and the window asks X whether a window manager runs).
packages_run=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libx11-dev libpng-dev libgif-dev libcli11-dev zlib1g-dev
  # video recording (.mp4, .webm, .mkv): FFmpeg's libraries
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
)
# What the tests and the analysis tools need.
packages_tests=(
  clang libclang-rt-dev libssl-dev
  clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps libx11-dev openbox
  tmux
  # the video recordings decoded back and probed
  ffmpeg
  # the install and package tests: cpack's dependency search, the man page
  # as man shows it, the desktop entry's check (cpack's DEB generator needs
  # file, which a minimal system lacks)
  dpkg-dev file man-db groff-base bsdextrautils desktop-file-utils
  # the libretro core: libretro.h, and RetroArch to run it in (with a
  # session bus of the test's own; ffprobe reads its recordings)
  retroarch-dev retroarch dbus-daemon ffmpeg
)
# The browser edition: its compiler, and the browser and node its tests run in.
packages_web=(emscripten chromium nodejs)
# The DOS edition: clang's 32-bit C++ headers come with g++-multilib; DOSBox
# and Bochs (with its BIOS, VGA BIOS and SDL display) run the programs in
# the tests.
packages_dos=(
  clang lld g++-multilib
  dosbox bochs bochs-sdl bochsbios vgabios
)
# The fuzz targets: clang's libFuzzer (libclang_rt.fuzzer, what -fsanitize=fuzzer
# links) comes with the compiler runtime of clang 14.
packages_fuzz=(clang libclang-rt-14-dev)

deps_only=false
tests=false
groups=(run)
for arg in "$@"; do
  case "$arg" in
    --deps-only) deps_only=true ;;
    --tests) tests=true; groups+=(tests) ;;
    --web) groups+=(web) ;;
    --dos) groups+=(dos) ;;
    --fuzz) groups+=(fuzz) ;;
    --all) groups+=(tests web dos fuzz) ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "setup: unknown argument '$arg'" >&2; exit 2 ;;
  esac
done

packages=()
for group in "${groups[@]}"; do
  declare -n list="packages_$group"
  packages+=("${list[@]}")
  unset -n list
done

cd "$(dirname "$0")/.."

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: this is not a Debian system; install these packages (or your system's" >&2
  echo "equivalents) and run the build yourself: cmake --workflow --preset release" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt-get may be running: wait for its lock rather than fail.
  lock=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" apt-get "${lock[@]}" update -q
  "${sudo[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

if [[ $deps_only == true ]]; then
  exit 0
fi
if [[ $tests == true ]]; then
  # Everything (program, tests, benchmarks) in build/release, then every test.
  cmake --workflow --preset test
else
  # The program alone, in build/release: no tests, no benchmarks.
  cmake --workflow --preset program
fi
