#!/usr/bin/env bash
# Installs, from Debian's packages, what building Quelvarin needs and this
# machine lacks. Groups: build (always: the compiler, CMake, the TOML and
# linear-algebra libraries, ICU, GMP for exact decimal ties, and pybind11 and
# numpy for Debian's python3, so the default build has the Python module),
# gui, test, bench, fuzz, package.
set -euo pipefail

packages=(g++ cmake ninja-build libtomlplusplus-dev libeigen3-dev libicu-dev libgmp-dev python3 python3-dev pybind11-dev
          python3-pybind11
          python3-numpy)
for group in "$@"; do
  case "$group" in
    gui)   packages+=(qt6-base-dev) ;;
    test)  packages+=(libgtest-dev libbenchmark-dev qt6-base-dev xvfb xauth x11-utils openbox xdotool xclip
                      desktop-file-utils dpkg-dev appstream lintian man-db clang-format clang-tidy poppler-utils
                      python3-pytest python3-pandas) ;;
    package) packages+=(dpkg-dev) ;;
    bench) packages+=(libbenchmark-dev time valgrind) ;;
    fuzz)  packages+=(clang libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown group '$group' (build gui test bench fuzz package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
