#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app. Arguments go to the app.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${VELMORA_BUILD_DIR:-$root/build}/bin/velmora" "$@"
