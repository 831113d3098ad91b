#!/usr/bin/env bash
# Configures (once) and builds the project into build/ with Ninja. Extra arguments go to CMake's configure step.
#
# VELMORA_CMAKE_ARGS: options for the first configure of a build folder (scripts/run.sh leaves the tests out).
# VELMORA_BUILD_TARGETS: the targets to build (space-separated), instead of everything but the benchmarks.
# VELMORA_BENCHMARKS=1: builds the benchmarks (bench/) as well; they are built only when asked for.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELMORA_BUILD_DIR:-$root/build}
build_type=${VELMORA_BUILD_TYPE:-Debug}

# The compiler cache is shared by every checkout on this machine (CI builds a fresh clone in another folder):
# paths are hashed relative to the source root and the build folder's own path is left out.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# One build's objects and their split debug files take about 5 GB: room for a few checkouts side by side.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}

# Clang compiles this code in about 60 % of GCC's time (see cmake/precompiled_headers.cmake); a build folder keeps
# the compiler it was first configured with.
if [[ -z ${CXX:-} ]] && command -v clang++ >/dev/null; then
  export CXX=clang++
fi

if [[ ! -f "$build_dir/build.ninja" || $# -gt 0 ]]; then
  read -ra configure_args <<<"${VELMORA_CMAKE_ARGS:-}"
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${configure_args[@]}" "$@"
fi
read -ra targets <<<"${VELMORA_BUILD_TARGETS:-}"
if [[ ${VELMORA_BENCHMARKS:-0} == 1 ]]; then
  ((${#targets[@]})) || targets=(all)
  targets+=(benchmarks)
fi
cmake --build "$build_dir" ${targets[@]+--target "${targets[@]}"}
