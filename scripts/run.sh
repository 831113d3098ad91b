#!/usr/bin/env bash
# Installs what is missing, builds an optimised app (RelWithDebInfo, in build-release/; the tests keep build/) and
# starts it. Arguments go to the app. Only the app, the camera entry and the cloud stand-in are built: no test
# program, no benchmark.
#
# With no server address set (VELMORA_API_BASE and VELMORA_RELAY_URL empty), the cloud stand-in from server/ is
# started on this computer for the app's run, on all interfaces, and the app is pointed at it by this computer's LAN
# address: the pairing payload then names a server that a viewer on the same network reaches too. The stand-in
# stops when the app ends. It prints the address it serves on, and the command a second computer joins it with:
#
#   scripts/run.sh --join HOST[:PORT]   uses the stand-in that another computer's run.sh serves (port 8790 unless
#                                       given) instead of starting one: pairing by stream id and code then works
#                                       between the two computers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z "${VELMORA_BUILD_DIR:-}" ]]; then
  export VELMORA_BUILD_DIR=$root/build-release VELMORA_BUILD_TYPE=${VELMORA_BUILD_TYPE:-RelWithDebInfo}
  export VELMORA_CMAKE_ARGS="-DBUILD_TESTING=OFF ${VELMORA_CMAKE_ARGS:-}"
fi
join=
if [[ "${1:-}" == --join ]]; then
  join=${2:?run.sh: --join needs an address, e.g. --join 192.168.1.20:8790}
  shift 2
elif [[ "${1:-}" == --join=* ]]; then
  join=${1#--join=}
  shift
fi
if [[ -n "$join" ]]; then
  [[ "$join" == *:* ]] || join=$join:8790
  export VELMORA_API_BASE="http://$join" VELMORA_RELAY_URL="ws://$join/ws"
fi

"$root/scripts/install-deps.sh"
VELMORA_BUILD_TARGETS="velmora velmora-camera velmora-cloud" VELMORA_BENCHMARKS=0 "$root/scripts/build.sh"
bin=$VELMORA_BUILD_DIR/bin
# velmora: links (from a browser) open this build of the app.
"$root/scripts/register-desktop-entry.sh" "$bin" || echo "run.sh: could not register the velmora: link handler" >&2

if [[ -n "${VELMORA_API_BASE:-}" || -n "${VELMORA_RELAY_URL:-}" ]]; then
  echo "run.sh: using the cloud server at ${VELMORA_API_BASE:-(build default)} (relay ${VELMORA_RELAY_URL:-(build default)})"
  exec "$bin/velmora" "$@"
fi

# The address viewers reach the stand-in by: VELMORA_CLOUD_HOST on a computer with several networks, else its first
# IPv4 address that is not loopback; loopback alone when it has none.
host=${VELMORA_CLOUD_HOST:-}
if [[ -z "$host" ]]; then
  host=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -E '^[0-9]+(\.[0-9]+){3}$' | grep -v '^127\.' | head -n1 || true)
fi
host=${host:-127.0.0.1}
log=$(mktemp "${TMPDIR:-/tmp}/velmora-cloud.XXXXXX")
cloud=
app=
stop_all() {
  [[ -n "$app" ]] && kill -TERM "$app" 2>/dev/null || true
  [[ -n "$cloud" ]] && kill -TERM "$cloud" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$log"
}
trap stop_all EXIT

# Starts the stand-in on `host`:$1 and sets `port` to the port it listens on; fails when it cannot listen there.
start_cloud() {
  : >"$log"
  "$bin/velmora-cloud" --listen "$host" --port "$1" >"$log" 2>&1 &
  cloud=$!
  for _ in $(seq 100); do
    if grep -q 'listening on port' "$log"; then
      port=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$log")
      return 0
    fi
    kill -0 "$cloud" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$cloud" 2>/dev/null || true
  cloud=
  return 1
}
# A fixed port keeps the address in saved cameras valid from run to run; any free one when it is taken.
port=
if ! start_cloud "${VELMORA_CLOUD_PORT:-8790}" && ! start_cloud 0; then
  cat "$log" >&2
  echo "run.sh: the cloud stand-in did not start" >&2
  exit 1
fi
echo "run.sh: cloud stand-in at http://$host:$port (relay ws://$host:$port/ws)"
echo "run.sh: a second computer joins it with: scripts/run.sh --join $host:$port"
export VELMORA_API_BASE="http://$host:$port" VELMORA_RELAY_URL="ws://$host:$port/ws"

# The app runs as a child, so that a stop of this script reaches it and the stand-in goes after it.
"$bin/velmora" "$@" &
app=$!
trap 'kill -TERM "$app" 2>/dev/null || true' TERM INT HUP
status=0
while kill -0 "$app" 2>/dev/null; do
  wait "$app" && status=0 || status=$?
done
app=
exit "$status"
