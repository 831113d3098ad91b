#!/usr/bin/env bash
# Prints where a build's time went, from its .ninja_log: the summed time of the compile steps (the app's and the
# tests' apart, and the precompiled headers), the link steps and the rest (moc, qmlcachegen, rcc...). Each step's
# newest entry counts, so a folder built in several runs is summed once per step.
# Usage: scripts/build-times.sh [build folder]   (default: build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=${1:-$root/build}/.ninja_log
[[ -f $log ]] || { echo "build-times.sh: no $log" >&2; exit 1; }
awk -F'\t' '
  /^#/ { next }
  { took[$4] = ($2 - $1) / 1000 }
  END {
    for (out in took) {
      t = took[out]
      if (out ~ /cmake_pch\.hxx\.gch$/) kind = "precompiled headers"
      else if (out ~ /^tests\/.*\.o$/) kind = "compile (tests)"
      else if (out ~ /^bench\/.*\.o$/) kind = "compile (benchmarks)"
      else if (out ~ /\.o$/) kind = "compile (app, server)"
      else if (out ~ /(^|\/)(tests\/bin|bin|bench)\/[^\/.]+$/ || out ~ /\.(so|a)$/) kind = "link and archive"
      else kind = "other (moc, QML, resources)"
      sum[kind] += t; count[kind]++; total += t
    }
    for (kind in sum) printf "%-30s %5d steps %9.0f s %5.1f %%\n", kind, count[kind], sum[kind], 100 * sum[kind] / total
    printf "%-30s %5d steps %9.0f s\n", "all", length(took), total
  }' "$log" | sort
