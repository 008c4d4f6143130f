#!/usr/bin/env bash
# Formats every C++ source of the repository with its .clang-format.
#
#   tools/format.sh           rewrites the files that drifted
#   tools/format.sh --check   changes nothing and fails, naming the files, if any drifted
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CHECK=0
case "${1:-}" in
  "") ;;
  --check) CHECK=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || { echo "clang-format is missing: tools/test.sh installs it" >&2; exit 1; }
cd "$ROOT"
# Tracked files in a checkout; a copy without git falls back to the source folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t FILES < <(git ls-files -- '*.cpp' '*.h' '*.hpp')
else
  mapfile -t FILES < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sort)
fi
((${#FILES[@]})) || exit 0
if ((CHECK)); then
  if ! printf '%s\0' "${FILES[@]}" | xargs -0 -n 100 clang-format --dry-run -Werror; then
    echo "These sources drifted from .clang-format; tools/format.sh rewrites them." >&2
    exit 1
  fi
else
  printf '%s\0' "${FILES[@]}" | xargs -0 -n 100 clang-format -i
fi
