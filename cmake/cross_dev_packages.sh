#!/bin/sh
# cross_dev_packages.sh ARCH DIR: makes ready what a cross build for ARCH
# (arm64, armhf) needs beyond Debian's cross compiler and the ARCH
# development packages that multiarch installs beside the build machine's.
#
# A development package that is not Multi-Arch: same cannot be installed for
# ARCH while the build machine's own is installed (simdjson's). Unless it is
# installed for ARCH, it is downloaded with apt-get and unpacked under DIR,
# with the library package it depends on; the toolchain file adds DIR/usr to
# CMake's and pkg-config's search paths. The program still runs with, and the Debian package
# depends on, the library package installed for ARCH.
set -eu
arch=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)

case $arch in
  arm64) triplet=aarch64-linux-gnu ;;
  armhf) triplet=arm-linux-gnueabihf ;;
  *) echo "no cross build for ARCH=$arch (arm64, armhf)" >&2; exit 2 ;;
esac

single_arch_dev="libsimdjson-dev"
multiarch_dev="libncurses-dev libgtest-dev libgmock-dev"

installed() {
  [ "$(dpkg-query -W -f '${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

missing=""
command -v "$triplet-g++" > /dev/null || missing="$missing crossbuild-essential-$arch"
for package in $multiarch_dev; do
  installed "$package:$arch" || missing="$missing $package:$arch"
done
for package in $single_arch_dev; do
  library=$(apt-cache depends "$package:$arch" 2>/dev/null | sed -n 's/^ *Depends: \([^: ]*\).*/\1/p' | head -n 1)
  installed "$package:$arch" || installed "$library:$arch" || missing="$missing $library:$arch"
done
if [ -n "$missing" ]; then
  echo "the cross build for $arch needs:$missing" >&2
  echo "  dpkg --add-architecture $arch && apt-get update && apt-get install$missing" >&2
  exit 1
fi

for package in $single_arch_dev; do
  installed "$package:$arch" && continue
  stamp="$dir/.$package"
  [ -f "$stamp" ] && continue
  library=$(apt-cache depends "$package:$arch" | sed -n 's/^ *Depends: \([^: ]*\).*/\1/p' | head -n 1)
  mkdir -p "$dir/download"
  (cd "$dir/download" && apt-get download "$package:$arch" "$library:$arch")
  for deb in "$dir"/download/*.deb; do dpkg-deb -x "$deb" "$dir"; done
  rm -rf "$dir/download"
  # Its pkg-config files name /usr as their prefix: here it is under DIR.
  for pc in "$dir/usr/lib/$triplet/pkgconfig"/*.pc; do
    [ -f "$pc" ] && sed -i "s|^prefix=/usr\$|prefix=$dir/usr|" "$pc"
  done
  touch "$stamp"
done
