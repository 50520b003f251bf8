#!/usr/bin/env bash
# Installs, builds and runs every test: a normal build, an AddressSanitizer +
# UndefinedBehaviorSanitizer build, and a ThreadSanitizer build of the threaded link code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${KX_JOBS:-$(nproc)}
# intercept_tls_get_addr=0: the runtime's watch on thread-local blocks misreads
# one that starts 16 bytes into a page (libraries that Qt's CUPS print plugin
# loads) and the leak check at exit then aborts; the test programs set it too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Leak reports from Qt's own one-time allocations and the offscreen platform are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
status=0
for kind in normal asan tsan; do
  echo "=== $kind build"
  bash scripts/build.sh "$kind"
  dir=build; [ "$kind" = normal ] || dir=build-$kind
  label=()
  [ "$kind" = tsan ] && label=(-L threads)
  # The sanitizer builds run in a UTF-8 locale, as on a desktop: what a program
  # loads (and allocates) differs with the locale.
  locale=()
  [ "$kind" = normal ] || locale=(env LANG=C.UTF-8 LC_ALL=C.UTF-8)
  echo "=== $kind tests"
  # Every test runs once: a test that fails, fails the run.
  "${locale[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${label[@]}" || status=1
  if [ "$kind" = normal ]; then
    # Install into a temporary prefix, build and run a client of each library there,
    # build the Debian package: from this build, nothing compiled again.
    echo "=== install and package"
    bash scripts/check-install.sh build || status=1
  fi
done
exit $status
