#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh              the normal build
#   scripts/test.sh --sanitize   the same suite built with ASan and UBSan
#   scripts/test.sh --tsan       the thread tests built with TSan
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-normal}
bash "$root/scripts/setup.sh"
case "$mode" in
  normal)
    dir="$root/build"
    bash "$root/scripts/build.sh" "$dir"
    ctest_args=() ;;
  --sanitize)
    dir="$root/build-asan"
    bash "$root/scripts/build.sh" "$dir" -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:handle_segv=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0:handle_sigbus=0:allow_user_segv_handler=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest_args=(-LE nosan) ;;
  --tsan)
    dir="$root/build-tsan"
    bash "$root/scripts/build.sh" "$dir" -DKX_TSAN=ON -DKX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    ctest_args=(-L tsan) ;;
  *) echo "unknown mode: $mode" >&2; exit 2 ;;
esac
cd "$dir"
ctest --output-on-failure -j "$(nproc)" "${ctest_args[@]}"
