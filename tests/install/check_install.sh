#!/usr/bin/env bash
# The library as a program outside the tree takes it. After a build of the tree:
#   - cmake --install into a temporary prefix, and the files it holds;
#   - examples/sprite-walk built against the prefix by find_package(Kelmor), by its Makefile
#     (pkg-config) and by its CMake pkg-config mode, and once more by a project that takes the
#     checkout with add_subdirectory (BUILD_TESTING=OFF);
#   - each run headless with a key script: the saved frame shows the sprite where the keys walked
#     it, its ghost and the text; Log.txt lists no failure and no block left allocated; and the
#     program needs no FFmpeg library;
#   - tests/install/base_claims.cpp built from the prefix and run headless: what the header and
#     the guide say of start and end, files, archives, the log and time holds;
#   - tests/install/graphics_claims.cpp, built from the prefix by pkg-config, checks what the
#     header and the guide say of the graphics, text and 3D calls, on both renderers, and
#     tests/install/model_claims.cpp what they say of the model calls;
#   - the tree configures with BUILD_TESTING=OFF while GoogleTest and Google Benchmark are out
#     of reach.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: check_install.sh BUILD_DIR}")
top=$(cd "$(dirname "$0")/../.." && pwd)
here="$top/tests/install"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelmor-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
step() { echo "-- install check: $*"; }
fail() {
  echo "== install check FAILED: $*"
  exit 1
}
# Runs a command quietly; on failure shows the end of its output and fails.
quiet() {
  local what=$1
  shift
  "$@" > "$work/step.log" 2>&1 || { tail -n 40 "$work/step.log"; fail "$what"; }
}

step "install into a temporary prefix"
prefix="$work/prefix"
quiet "cmake --install" cmake --install "$build" --prefix "$prefix"
(cd "$prefix" && find . -type f | sort | sed 's/^/     /')
for f in lib/libkelmor.a include/kelmor/kelmor.h lib/pkgconfig/kelmor.pc lib/cmake/Kelmor/KelmorConfig.cmake \
         lib/cmake/Kelmor/KelmorConfigVersion.cmake bin/kla-pack; do
  [ -f "$prefix/$f" ] || fail "the prefix lacks $f"
done

# README's commands: tools/run builds only its own targets, then the install line runs on that
# tree. The same targets (read from tools/run) in a fresh tree, unoptimised to build quickly.
step "README's install line on the tree tools/run leaves"
run_targets=$(sed -n 's/^run_targets="\(.*\)"$/\1/p' "$top/tools/run")
[ -n "$run_targets" ] || fail "tools/run names no run_targets"
quiet "configure as tools/run does" cmake -S "$top" -B "$work/run-tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 "${launcher[@]}"
# shellcheck disable=SC2086
quiet "build tools/run's targets ($run_targets)" cmake --build "$work/run-tree" -j "$(nproc)" --target $run_targets
quiet "cmake --install of tools/run's tree" cmake --install "$work/run-tree" --prefix "$work/run-prefix"
for f in lib/libkelmor.a include/kelmor/kelmor.h lib/pkgconfig/kelmor.pc bin/kla-pack; do
  [ -f "$work/run-prefix/$f" ] || fail "the install of tools/run's tree lacks $f"
done
mkdir -p "$work/kla-in/DATA"
echo "kla" > "$work/kla-in/DATA/A.TXT"
quiet "the installed kla-pack" "$work/run-prefix/bin/kla-pack" "$work/kla-in/DATA" "$work/DATA.KLA"
[ -s "$work/DATA.KLA" ] || fail "the installed kla-pack wrote no archive"

step "the example's files (make-assets)"
quiet "make-assets" "$top/examples/sprite-walk/make-assets" "$work/assets" "$build"

step "sprite-walk by find_package(Kelmor)"
quiet "configure by find_package" cmake -S "$top/examples/sprite-walk" -B "$work/by-package" \
  -DCMAKE_PREFIX_PATH="$prefix" "${launcher[@]}"
quiet "build by find_package" cmake --build "$work/by-package"
step "sprite-walk by pkg-config (Makefile)"
mkdir -p "$work/by-make"
quiet "build by the Makefile" make -C "$work/by-make" -f "$top/examples/sprite-walk/Makefile" \
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
step "sprite-walk by pkg-config (CMake's pkg_check_modules)"
quiet "configure by pkg-config" env PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
  cmake -S "$top/examples/sprite-walk" -B "$work/by-pkg-config" -DSPRITE_WALK_PKG_CONFIG=ON "${launcher[@]}"
quiet "build by pkg-config" cmake --build "$work/by-pkg-config"
step "sprite-walk in a project that takes the checkout by add_subdirectory"
quiet "configure the add_subdirectory project" cmake -S "$here/subdirectory" -B "$work/by-subdirectory" \
  -DKELMOR_CHECKOUT="$top" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${launcher[@]}"
quiet "build the add_subdirectory project" cmake --build "$work/by-subdirectory" -j "$(nproc)"
[ ! -e "$work/by-subdirectory/kelmor/game" ] || fail "add_subdirectory built the game too"

# Walk right for 30 frames, save, press Space, save, Escape.
printf '%s\n' '10 down 205' '40 up 205' '50 save' '60 down 57' '61 up 57' '70 save' '80 down 1' > "$work/keys.txt"
for way in by-package by-make by-pkg-config by-subdirectory; do
  step "run $way headless"
  exe="$work/$way/sprite-walk"
  ! ldd "$exe" | grep -E "lib(av|sw)[a-z]*\.so" || fail "$way needs FFmpeg's libraries"
  run="$work/run-$way"
  mkdir -p "$run"
  (cd "$run" && KELMOR_HOST=headless KELMOR_KEY_SCRIPT="$work/keys.txt" timeout 120 "$exe" "$work/assets" \
     > out.txt 2>&1) || { cat "$run/out.txt"; fail "$way ended with an error"; }
  [ -s "$run/frame00050.png" ] && [ -s "$run/frame00070.png" ] || fail "$way saved no frame"
  iconv -f CP932 -t UTF-8 "$run/Log.txt" > "$run/log-utf8.txt" || fail "$way's Log.txt is not Shift-JIS"
  ! grep -E "失敗|エラー|リンクされていません" "$run/log-utf8.txt" || fail "$way's Log.txt names a failure"
  grep -q "Alloc num:0" "$run/log-utf8.txt" || { tail -n 20 "$run/log-utf8.txt"; fail "$way left blocks allocated"; }
  convert "$run/frame00050.png" -depth 8 "rgb:$run/shot.rgb"
  python3 "$here/frame_check.py" "$run/shot.rgb" || fail "$way's frame is not the one expected"
done

step "what the header and guide say of start and end, files, archives, the log and time"
claims="$work/claims"
mkdir -p "$claims/run"
quiet "build base_claims from the prefix" g++ -std=c++17 -finput-charset=UTF-8 -fexec-charset=CP932 \
  -o "$claims/base_claims" "$here/base_claims.cpp" $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kelmor)
(cd "$claims/run" && KELMOR_HOST=headless KELMOR_DEBUG_OUTPUT=1 timeout 120 "$claims/base_claims" "$prefix/bin/kla-pack" \
   > out.txt 2> err.txt) || { grep -a -v "^ok" "$claims/run/out.txt"; fail "a statement of the header or guide does not hold"; }
tail -n 1 "$claims/run/out.txt"
grep -q "formatted 42" "$claims/run/err.txt" || fail "KELMOR_DEBUG_OUTPUT=1 sent no log line to standard error"
# A claims program (tests/install/NAME.cpp) built from the prefix by pkg-config and run headless,
# each phase in a process of its own, in $work/DIR-PHASE.
claims_phases() {
  local name=$1 dir=$2
  shift 2
  quiet "build $name" bash -c "g++ -std=c++17 -O1 -finput-charset=UTF-8 -fexec-charset=CP932 \
    \$(PKG_CONFIG_PATH='$prefix/lib/pkgconfig' pkg-config --cflags kelmor) -o '$work/$name' \
    '$here/$name.cpp' \$(PKG_CONFIG_PATH='$prefix/lib/pkgconfig' pkg-config --libs kelmor)"
  local phase
  for phase in "$@"; do
    mkdir -p "$work/$dir-$phase"
    (cd "$work/$dir-$phase" && KELMOR_HOST=headless KELMOR_KEY_SCRIPT="$work/claims-keys.txt" timeout 300 \
       "$work/$name" "$phase" > out.txt 2>&1) || { grep -v "^PASS" "$work/$dir-$phase/out.txt"; fail "$name $phase"; }
    tail -n 1 "$work/$dir-$phase/out.txt"
  done
}
seq 1 300 | sed 's/$/ save/' > "$work/claims-keys.txt"

# The header's and guide's statements on graphics, text and 3D, by a program built from the prefix.
step "graphics_claims built by pkg-config and run headless, each phase in a process of its own"
claims_phases graphics_claims claims pre hw sw full no3d

# The header's and guide's statements on models, by a program built from the prefix.
step "model_claims built by pkg-config and run headless, each phase in a process of its own"
claims_phases model_claims models pre hw sw no3d

step "the tree configures with BUILD_TESTING=OFF and neither GoogleTest nor Google Benchmark"
quiet "configure with BUILD_TESTING=OFF" cmake -S "$top" -B "$work/no-tests" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
[ ! -e "$work/no-tests/tests" ] && [ ! -e "$work/no-tests/bench" ] || fail "BUILD_TESTING=OFF still makes the tests"
echo "== install check passed: installed (from tools/run's tree too), built three ways from the prefix and once by add_subdirectory, run headless"
