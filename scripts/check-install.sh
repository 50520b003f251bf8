#!/usr/bin/env bash
# scripts/check-install.sh [build folder]: the suite as its users get it, from a
# finished build (nothing is compiled again):
#  - `cmake --install` into a temporary prefix: no installed file keeps a path into
#    the build folder, and every program finds its libraries in that prefix;
#  - a small C client of each library, built against the installed headers with
#    `pkg-config --cflags --libs` and run against the simulated board and port; the
#    NvrMacDll client again through find_package(KXR88xx COMPONENTS NvrMacDll);
#  - `cpack -G DEB`: the five packages (a runtime package per library, named after
#    its SONAME, the -dev package, the programs' package) hold what they should and
#    depend on each other and on what dpkg-shlibdeps found, and lintian finds nothing
#    in them beyond the README's list of lintian exceptions (section Install).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
src=$PWD/scripts/install-check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

stage=$work/stage
cmake --install "$build" --prefix "$stage" >/dev/null
pcfile=$(find "$stage" -name nvrmacdll.pc)
[ -n "$pcfile" ] || fail "no nvrmacdll.pc installed"
libdir=$(dirname "$(dirname "$pcfile")")

# Installed files never point into the build folder, and programs load the
# installed libraries without LD_LIBRARY_PATH.
for f in "$stage"/bin/* "$libdir"/lib*.so.*; do
  if readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$f keeps the build folder in its RUNPATH"
  fi
  case "$f" in
    */libQvUsbComms.so.*|*/libBytegate.so.*)
      if readelf -d "$f" | grep -qE 'R(UN)?PATH'; then fail "$f carries a RUNPATH it does not need"; fi ;;
  esac
  if ldd "$f" | grep -qE "not found|$build"; then
    ldd "$f" >&2
    fail "$f does not load its libraries from the installed prefix"
  fi
done
for lib in QvUsbComms NvrMacDll Bytegate; do
  [ -L "$libdir/lib$lib.so" ] && [ -f "$libdir/lib$lib.so.1" ] || fail "lib$lib.so.1 not installed"
done
[ -f "$stage/lib/udev/rules.d/70-kxr88xx-board.rules" ] || fail "udev rule not installed"

export PKG_CONFIG_PATH=$libdir/pkgconfig
export QVUSB_DEVICE=sim PARPORT_DEVICE=sim XDG_RUNTIME_DIR=$work
for lib in qvusbcomms nvrmacdll bytegate; do
  # shellcheck disable=SC2046
  # No LD_LIBRARY_PATH: outside /usr the .pc file's Libs give the client an rpath.
  cc -std=c11 -Wall -Wextra -Werror -o "$work/$lib" "$src/${lib}_client.c" $(pkg-config --cflags --libs "$lib")
  if ldd "$work/$lib" | grep -qF "$build"; then fail "$lib client loads a library of the build folder"; fi
  "$work/$lib"
done

cmake -S "$src/cmake_client" -B "$work/cmake_client" -G Ninja -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build "$work/cmake_client" >/dev/null
"$work/cmake_client/nvrmacdll_client"

# The Debian packages, from the same build.
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
version=$(dpkg-deb -f "$build"/kxr88xx_*.deb Version)
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=./usr/lib/$multiarch
declare -A holds=(
  [libqvusbcomms1]="$lib/libQvUsbComms.so.1"
  [libnvrmacdll1]="$lib/libNvrMacDll.so.1"
  [libbytegate1]="$lib/libBytegate.so.1"
  [libkxr88xx-dev]="$lib/libNvrMacDll.so ./usr/include/kxr88xx/NvrMacDll.h ./usr/include/kxr88xx/kx/msghook.h
                    $lib/pkgconfig/nvrmacdll.pc $lib/cmake/KXR88xx/KXR88xxConfig.cmake"
  [kxr88xx]="./usr/lib/udev/rules.d/70-kxr88xx-board.rules ./usr/bin/kxr8857-eval
             ./usr/share/man/man1/kxr8857-eval.1.gz ./usr/share/applications/kxr8857-eval.desktop
             ./usr/share/icons/hicolor/scalable/apps/kxr8857-eval.svg")
declare -A needs=(
  [libqvusbcomms1]="libusb-1.0-0"
  [libnvrmacdll1]="libqvusbcomms1 (= $version)"
  [libbytegate1]="libc6"
  [libkxr88xx-dev]="libqvusbcomms1 (= $version)|libnvrmacdll1 (= $version)|libbytegate1 (= $version)"
  [kxr88xx]="libqvusbcomms1 (= $version)|libnvrmacdll1 (= $version)|libbytegate1 (= $version)|libqt6widgets6|libhivex0")
debs=()
for pkg in "${!holds[@]}"; do
  deb=$build/${pkg}_${version}_$arch.deb
  [ -f "$deb" ] || fail "cpack made no package $pkg: $(ls "$build"/*.deb)"
  debs+=("$deb")
  dpkg-deb -c "$deb" >"$work/$pkg.contents"
  for path in ${holds[$pkg]} ./usr/share/doc/$pkg/copyright ./usr/share/doc/$pkg/changelog.Debian.gz; do
    grep -qE " $path( |$)" "$work/$pkg.contents" || fail "$pkg lacks $path"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  IFS='|' read -ra wanted <<<"${needs[$pkg]}"
  for needed in "${wanted[@]}"; do
    [[ $depends == *"$needed"* ]] || fail "$pkg does not depend on $needed: $depends"
  done
done
(($(ls "$build"/*.deb | wc -l) == ${#holds[@]})) || fail "cpack made other packages: $(ls "$build"/*.deb)"
# Only the -dev package holds what a build needs.
grep -hE '\.so( |$)|/include/|\.pc( |$)' "$work"/lib*[0-9].contents "$work/kxr88xx.contents" &&
  fail "a runtime package holds development files"
# The package's pkg-config files name /usr, with no rpath into it.
dpkg-deb --fsys-tarfile "$build/libkxr88xx-dev_${version}_$arch.deb" |
  tar -xO "$lib/pkgconfig/nvrmacdll.pc" >"$work/nvrmacdll.pc"
grep -qx 'prefix=/usr' "$work/nvrmacdll.pc" && ! grep -q rpath "$work/nvrmacdll.pc" ||
  fail "the package's nvrmacdll.pc: $(cat "$work/nvrmacdll.pc")"
# Each menu entry starts a program of the package, and each program has its manual page.
for entry in $(grep -oE '\./usr/share/applications/[^ ]+\.desktop' "$work/kxr88xx.contents"); do
  name=$(basename "$entry" .desktop)
  grep -qE " \./usr/bin/$name$" "$work/kxr88xx.contents" || fail "menu entry $name has no program"
done
for program in $(grep -oE '\./usr/bin/[^ ]+$' "$work/kxr88xx.contents"); do
  grep -qE " \./usr/share/man/man1/$(basename "$program")\.1\.gz$" "$work/kxr88xx.contents" ||
    fail "$program has no manual page"
done

# lintian, errors and warnings alike, but for the tags the README names with their reason.
allowed=$(sed -n '/^### Lintian exceptions/,/^#/p' README.md | { grep -oE '^\| `[a-z0-9-]+`' || true; } |
          tr -d '|` ' | paste -sd, -)
suppress=()
[ -z "$allowed" ] || suppress=(--suppress-tags "$allowed")
lintian --fail-on error,warning "${suppress[@]}" "${debs[@]}" >"$work/lintian" 2>&1 || {
  grep -v 'running with root privileges' "$work/lintian" >&2
  fail "lintian finds faults in the packages (exceptions: ${allowed:-none})"
}
echo "check-install: $(for d in "${debs[@]}"; do printf '%s (%s KiB) ' "$(basename "$d")" $(($(stat -c %s "$d") / 1024)); done)"
echo "check-install: lintian clean but for: ${allowed:-nothing}"
