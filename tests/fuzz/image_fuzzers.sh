#!/usr/bin/env bash
# Runs every fuzz driver (image or model) over a corpus of damaged fixtures: each must run every input
# and end cleanly (in the sanitizer build, any fault ends it otherwise). A driver fuzz_KIND runs the
# corpus's folder KIND when the writer made one, else the whole corpus. With env FUZZ_DATA_GEN the
# drivers run in a folder that generator fills with the game's data (the save driver's). Kinds the
# writer left out for want of a tool (its lines "left out: ...") are named after a clean run, which
# then ends with 77, a skip: a corpus without them is not the whole test.
# Usage: image_fuzzers.sh CORPUS_WRITER DRIVER...
set -u
writer=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$writer" "$work/corpus" > "$work/writer.txt" || { echo "corpus writer failed"; exit 1; }
if [ -n "${FUZZ_DATA_GEN:-}" ]; then
  "$FUZZ_DATA_GEN" --short-music "$work/data" > /dev/null || { echo "data generator failed"; exit 1; }
  cd "$work/data" || exit 1
fi
status=0
total=0
for driver in "$@"; do
  corpus=$work/corpus
  kind=$(basename "$driver")
  kind=${kind#fuzz_}
  [ -d "$corpus/$kind" ] && corpus=$corpus/$kind
  files=$(find "$corpus" -type f | wc -l)
  total=$((total + files))
  out=$("$driver" "$corpus" 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || ! grep -q "^$files inputs run$" <<< "$out"; then
    echo "$(basename "$driver"): exit $rc"
    echo "$out" | tail -20
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# drivers ran $total inputs"
if [ $status -eq 0 ] && grep "^left out: " "$work/writer.txt"; then
  echo "the corpus lacks the kinds above"
  exit 77
fi
exit $status
