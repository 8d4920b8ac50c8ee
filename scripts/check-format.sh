#!/usr/bin/env bash
# Fails when a tracked C++ file deviates from .clang-format (Debian 12's clang-format 14).
# Run with --fix to rewrite them in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
fi
