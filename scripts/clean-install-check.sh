#!/usr/bin/env bash
# A new user's first steps: clone the repository into an empty directory and run the README's
# two commands there, with a plain environment and a home of its own. A file that was never
# committed, an install step that only the developer's machine has done, or a path that only
# resolves in the developer's tree fails here.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/clean-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

git clone --quiet "$repo" "$work/repo"
mkdir -p "$work/home"
cd "$work/repo"
echo "clean install: fresh clone of $(git rev-parse --short HEAD) in $work/repo"

# The commands as the README gives them (in its set-up block).
commands=()
for c in "make run" "make test"; do
  grep -Eq "^$c( |$)" README.md || { echo "README.md no longer gives '$c'" >&2; exit 1; }
  commands+=("$c")
done
for c in "${commands[@]}"; do
  echo "clean install: $c"
  env -i HOME="$work/home" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=dumb $c
done
echo "clean install: passed"
