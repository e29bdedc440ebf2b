#!/usr/bin/env bash
# A C file that includes the public header gets one error, which says the header is C++.
#   c_include_check.sh C_COMPILER INCLUDE_DIR
set -euo pipefail
cc=${1:?usage: c_include_check.sh C_COMPILER INCLUDE_DIR}
include=${2:?usage: c_include_check.sh C_COMPILER INCLUDE_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/kelmor-c-include.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '%s\n' '#include <kelmor/kelmor.h>' 'int main(void) { return InitLibrary(); }' > "$work/program.c"
if "$cc" -fsyntax-only -I"$include" "$work/program.c" > "$work/out.txt" 2>&1; then
  echo "a C file compiled with the C++ header"
  exit 1
fi
errors=$(grep -c "error:" "$work/out.txt" || true)
if [ "$errors" != 1 ] || ! grep -q "is a C++ header" "$work/out.txt"; then
  cat "$work/out.txt" | head -20
  echo "expected one error naming the header as C++, got $errors"
  exit 1
fi
echo "one clear error"
