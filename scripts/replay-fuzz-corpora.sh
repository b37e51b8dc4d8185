#!/bin/sh
# Runs every fuzz target of a fuzz build once over its seed corpus, so a
# change that breaks a target on ordinary input is caught without fuzzing.
set -eu
build=${1:-build-fuzz}
seeds="$build/fuzz/seeds"
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=$(basename "$target")
  case "$name" in
    fuzz_snrbuffer) corpus="$seeds/interpreter" ;;
    *) corpus="$seeds/${name#fuzz_}" ;;
  esac
  if [ ! -d "$corpus" ]; then
    echo "fuzz: $name has no seed corpus at $corpus" >&2
    status=1
    continue
  fi
  echo "fuzz: replaying $name over $corpus"
  if ! "$target" -runs=0 "$corpus" >/dev/null 2>"$build/fuzz/$name.replay.log"; then
    echo "fuzz: $name failed on its seeds; see $build/fuzz/$name.replay.log" >&2
    status=1
  fi
done
exit $status
