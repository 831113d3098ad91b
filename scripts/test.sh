#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Arguments go to ctest (e.g. -L unit, -R tst_x).
#
# The suite runs in a network namespace of its own with only loopback up (no test can reach a real network; test
# LAN hosts are made inside it), under a virtual X display (screenshot tests), in a D-Bus session with an unlocked
# gnome-keyring (the secure store), with throwaway HOME and XDG folders and LANG=en_US.UTF-8.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELMORA_BUILD_DIR:-$root/build}
stage=${VELMORA_TEST_STAGE:-outside}

case "$stage" in
outside)
  "$root/scripts/install-deps.sh"
  "$root/scripts/build.sh"
  cmake --build "$build_dir" --target all_qmllint # QML views must lint clean
  VELMORA_TEST_STAGE=namespace exec unshare --net -- "$0" "$@"
  ;;
namespace)
  ip link set lo up
  sandbox=$(mktemp -d /tmp/velmora-suite.XXXXXX)
  trap 'rm -rf "$sandbox"' EXIT
  mkdir -p "$sandbox"/{home,config,data,cache,runtime}
  chmod 700 "$sandbox"/runtime
  export HOME=$sandbox/home XDG_CONFIG_HOME=$sandbox/config XDG_DATA_HOME=$sandbox/data
  export XDG_CACHE_HOME=$sandbox/cache XDG_RUNTIME_DIR=$sandbox/runtime
  export LANG=en_US.UTF-8 LC_ALL= TZ=${TZ:-UTC}
  VELMORA_TEST_STAGE=session xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
  ;;
session)
  eval "$(printf %s velmora-test | gnome-keyring-daemon --unlock --components=secrets)"
  export VELMORA_TEST_KEYRING=1
  ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
  ;;
esac
