#!/usr/bin/env bash
# Rewrites the stored drawing calls of the reference scores (tests/data/draws/)
# from the current build, after a change that is meant to alter the drawing.
# Usage: scripts/update-reference-draws.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool="$build/bin/scoretool"
cmake --build "$build" --target scoretool >/dev/null
export QT_QPA_PLATFORM=offscreen TAVRINO_DATA_DIR="$PWD/$build/data"
mkdir -p tests/data/draws
for score in tests/data/four-staves.tavr tests/data/all-elements.tavr; do
  stem=$(basename "$score" .tavr)
  rm -f "tests/data/draws/$stem".page*.json
  page=1
  while "$tool" draws "$score" "$page" >"tests/data/draws/$stem.page$page.json.new" 2>/dev/null; do
    mv "tests/data/draws/$stem.page$page.json.new" "tests/data/draws/$stem.page$page.json"
    page=$((page + 1))
  done
  rm -f "tests/data/draws/$stem.page$page.json.new"
  echo "$stem: $((page - 1)) page(s)"
done
git --no-pager diff --stat -- tests/data/draws || true
