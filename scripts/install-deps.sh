#!/usr/bin/env bash
# Installs what the suite needs to build and test, from Debian's packages only.
# Idempotent and quiet: does nothing when everything is already there.
set -euo pipefail
# lld: links the larger programs two to three times faster than ld.bfd.
# dpkg-dev (dpkg-shlibdeps) and file: the Debian packages' dependencies, found by cpack.
# lintian: checks the packages in scripts/check-install.sh; man-db: lintian reads the
# manual pages with it, and `man <program>` works after installing the packages.
# fonts-dejavu-core: the font the README pictures are rendered with (docs/screenshots/fonts.conf),
# the one a Debian desktop gives the programs.
pkgs=(cmake ninja-build g++ lld pkg-config qt6-base-dev libgl-dev libusb-1.0-0-dev
      libgtest-dev libgmock-dev libhivex-dev umockdev libumockdev-dev dpkg-dev file
      lintian man-db fonts-dejavu-core)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
