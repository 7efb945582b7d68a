#!/bin/sh
# fetch_terminfo_packages.sh BUILD-DIRECTORY: unpacks the terminfo entries of
# kitty and foot from their Debian packages (kitty-terminfo, foot-terminfo)
# into BUILD-DIRECTORY/terminfo-packages, where the terminal journeys give
# them to the program as TERMINFO. Nothing is installed: with the entries in
# the system's directories, the journeys without them could not be run.
set -eu
mkdir -p "${1:?usage: $0 BUILD-DIRECTORY}"
target="$(cd "$1" && pwd)/terminfo-packages"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The package lists may not be there yet on a fresh machine.
apt-get download kitty-terminfo foot-terminfo 2> /dev/null ||
  { apt-get update > /dev/null && apt-get download kitty-terminfo foot-terminfo; }
for package in ./*.deb; do dpkg-deb -x "$package" tree; done
rm -rf "$target"
mkdir -p "$target"
cp -R tree/usr/share/terminfo/. "$target"
ls "$target"/x/xterm-kitty "$target"/f/foot > /dev/null
