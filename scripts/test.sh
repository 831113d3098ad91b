#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. Arguments go to ctest (e.g. -L unit, -R tst_x).
# The benchmarks are built too only with VELMORA_BENCHMARKS=1 (see scripts/build.sh).
#
# The suite runs in a network namespace of its own with only loopback up (no test can reach a real network; test
# LAN hosts are made inside it), under a virtual X display (screenshot tests), in a D-Bus session with an unlocked
# gnome-keyring (the secure store), with throwaway HOME and XDG folders and LANG=en_US.UTF-8.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VELMORA_BUILD_DIR:-$root/build}
stage=${VELMORA_TEST_STAGE:-outside}

# Runs one phase of the outside stage and prints how long it took (CI's log shows where its time goes).
phase_times=()
timed() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" || status=$?
  phase_times+=("$name $((SECONDS - started)) s")
  echo "== $name: $((SECONDS - started)) s (exit $status)" >&2
  return "$status"
}

# A crashing test prints every thread's stack (QtTest runs gdb), far up in a long output; so does a hung one, whose
# test function outlives QTEST_FUNCTION_TIMEOUT (set below each test's own limit). The crashed thread and the main
# thread are printed again here, at the end, where a shortened log still shows them.
print_crashed_threads() {
  [[ -f $1 ]] || return 0
  awk '
    /^[0-9]+\/[0-9]+ Testing: / { test = $3 }
    /^Thread [0-9]+ / { block = ""; lines = 0; inThread = 1; main = ($2 == "1"); key = test " " $2 }
    inThread && lines < 40 { block = block substr($0, 1, 200) "\n"; lines++ }
    /<signal handler called>/ && inThread { crashed = 1 }
    inThread && (/^$/ || /^\[Inferior / || /^=== End of stack trace/) {
      if ((crashed || main) && !(key in shown)) printf "== %s thread of %s:\n%s", crashed ? "crashed" : "main", test, block
      if (crashed || main) shown[key] = 1
      crashed = 0; main = 0; inThread = 0
    }
  ' "$1" >&2
}

# A real sound server for the tests that play sound: PulseAudio with only a null sink (tests add null sinks of their
# own and record their monitors), on a socket in the suite's XDG_RUNTIME_DIR.
start_sound_server() {
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --log-target=stderr --log-level=error \
    --load=module-native-protocol-unix --load="module-null-sink sink_name=velmora_null" 2>"$XDG_RUNTIME_DIR/pulse.log" &
  sound_server=$!
  trap 'kill "$sound_server" 2>/dev/null || true' EXIT
  local waited=0
  until pactl info >/dev/null 2>&1; do
    if ((waited++ >= 100)); then
      echo "== the sound server did not start:" >&2
      cat "$XDG_RUNTIME_DIR/pulse.log" >&2
      return 1
    fi
    sleep 0.1
  done
  export VELMORA_TEST_SOUND_SERVER=1
}

case "$stage" in
outside)
  trap 'echo "== phases: $(IFS=,; echo "${phase_times[*]}")" >&2' EXIT
  timed install "$root/scripts/install-deps.sh"
  timed build "$root/scripts/build.sh"
  timed qmllint cmake --build "$build_dir" --target all_qmllint # QML views must lint clean
  timed tests env VELMORA_TEST_STAGE=namespace unshare --net -- "$0" "$@"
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
  start_sound_server
  status=0
  ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@" || status=$?
  ((status == 0)) || print_crashed_threads "$build_dir/Testing/Temporary/LastTest.log"
  exit "$status"
  ;;
esac
