#!/usr/bin/env bash
# Installs what mode13 needs to build, run and test, then builds the release.
#
#   scripts/setup.sh              install what is missing, build build/release
#   scripts/setup.sh --deps-only  install what is missing, build nothing
#
# On Debian and its derivatives the packages come from apt-get (through sudo
# when not root). Elsewhere the script names them and stops.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  clang-format clang-tidy
  libsdl2-dev libpng-dev libgif-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps libx11-dev
)

deps_only=false
for arg in "$@"; do
  case "$arg" in
    --deps-only) deps_only=true ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "setup: unknown argument '$arg'" >&2; exit 2 ;;
  esac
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
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [[ $deps_only == true ]]; then
  exit 0
fi
cmake --workflow --preset release
