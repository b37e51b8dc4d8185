#!/bin/sh
# Runs every fuzz target of a fuzz build once over its seed corpus
# (fuzz/<folder>/corpus, or the corpus the build made beside the target).
set -eu
build=${1:-build-fuzz}
status=0
for target in "$build"/fuzz/*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/fuzz/corpus/$name"
  if [ ! -d "$corpus" ]; then
    echo "fuzz: $name has no seed corpus at $corpus" >&2
    status=1
    continue
  fi
  echo "fuzz: replaying $name"
  "$target" -runs=0 "$corpus" >/dev/null 2>&1 || { echo "fuzz: $name failed on its corpus" >&2; status=1; }
done
exit $status
