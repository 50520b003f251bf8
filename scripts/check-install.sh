#!/usr/bin/env bash
# scripts/check-install.sh [build folder]: the suite as its users get it, from a
# finished build (nothing is compiled again):
#  - `cmake --install` into a temporary prefix: no installed file keeps a path into
#    the build folder, and every program finds its libraries in that prefix;
#  - a small C client of each library, built against the installed headers with
#    `pkg-config --cflags --libs` and run against the simulated board and port; the
#    NvrMacDll client again through find_package(KXR88xx COMPONENTS NvrMacDll);
#  - `cpack -G DEB`: the package holds the libraries, headers, programs, menu
#    entries and the udev rule, and depends on what dpkg-shlibdeps found.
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

# The Debian package, from the same build.
rm -f "$build"/kxr88xx_*.deb
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
deb=$(ls "$build"/kxr88xx_*.deb)
dpkg-deb -c "$deb" >"$work/contents"
for path in ./usr/lib/udev/rules.d/70-kxr88xx-board.rules \
            ./usr/lib/libQvUsbComms.so.1 ./usr/lib/libNvrMacDll.so.1 ./usr/lib/libBytegate.so.1 \
            ./usr/include/kxr88xx/NvrMacDll.h ./usr/include/kxr88xx/kx/msghook.h \
            ./usr/lib/pkgconfig/nvrmacdll.pc ./usr/lib/cmake/KXR88xx/KXR88xxConfig.cmake \
            ./usr/bin/kxr8857-eval ./usr/share/applications/kxr8857-eval.desktop \
            ./usr/share/icons/hicolor/scalable/apps/kxr8857-eval.svg; do
  grep -qE " $path( |$)" "$work/contents" || fail "$(basename "$deb") lacks $path"
done
# The package's pkg-config files name /usr, with no rpath into it.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/pkgconfig/nvrmacdll.pc >"$work/nvrmacdll.pc"
grep -qx 'prefix=/usr' "$work/nvrmacdll.pc" && ! grep -q rpath "$work/nvrmacdll.pc" ||
  fail "the package's nvrmacdll.pc: $(cat "$work/nvrmacdll.pc")"
# Each menu entry starts a program of the package.
for entry in $(grep -oE '\./usr/share/applications/[^ ]+\.desktop' "$work/contents"); do
  name=$(basename "$entry" .desktop)
  grep -qE " \./usr/bin/$name$" "$work/contents" || fail "menu entry $name has no program"
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libusb-1.0-0 libqt6widgets6; do
  [[ $depends == *"$needed"* ]] || fail "$(basename "$deb") does not depend on $needed: $depends"
done
echo "check-install: $(basename "$deb"), $(grep -c '^-' "$work/contents") files; Depends: $depends"
