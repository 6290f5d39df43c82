#!/usr/bin/env bash
# Fails when a tracked C++ source or header differs from what clang-format
# makes of it (.clang-format at the root); lists the files and how to fix them.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing (scripts/setup.sh installs it)" >&2; exit 1; }
count=$(git ls-files -- '*.cpp' '*.h' | wc -l)
# Each complaint starts with "<file>:<line>:<column>: error:".
bad=$({ git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -P "$(nproc)" -n 25 clang-format --dry-run --Werror 2>&1 || true; } |
  sed -n 's/^\(.*\.\(cpp\|h\)\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted with $(clang-format --version | head -1):" >&2
  echo "$bad" | sed 's/^/  /' >&2
  echo "Fix: clang-format -i" $bad >&2
  exit 1
fi
echo "clang-format: $count files formatted"
