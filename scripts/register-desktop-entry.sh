#!/usr/bin/env bash
# Registers the app's desktop entry for this user, so that velmora: links open the program in <bin dir>:
#   scripts/register-desktop-entry.sh <bin dir>
# It writes velmora.desktop to $XDG_DATA_HOME/applications (~/.local/share by default) with Exec naming that
# program, and makes it the handler of x-scheme-handler/velmora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "$1" && pwd)
applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$applications"
# Exec's argument is quoted as the desktop entry format quotes it: within double quotes, \, ", ` and $ escaped.
program=$bin/velmora
for c in '\' '"' '`' '$'; do program=${program//"$c"/\\$c}; done
while IFS= read -r line; do
  if [[ "$line" == "Exec=velmora "* ]]; then line="Exec=\"$program\" ${line#Exec=velmora }"; fi
  printf '%s\n' "$line"
done <"$root/src/platform/velmora.desktop" >"$applications/velmora.desktop.new"
mv "$applications/velmora.desktop.new" "$applications/velmora.desktop"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$applications" || true
fi
if command -v xdg-mime >/dev/null; then
  xdg-mime default velmora.desktop x-scheme-handler/velmora
fi
