#!/bin/sh
# Extracts (without installing) the packages whose cursor and icon files the
# cursor reader's tests read: libsdl2-image-tests, doublecmd-common and
# gdk-pixbuf-tests. Usage: scripts/extract-cursor-testdata.sh DIR
# (the tests look in .testdata/cursors, or in $PK_CURSOR_DATA);
# scripts/install-deps.sh --tests runs it.
set -eu
dir=${1:-.testdata/cursors}
mkdir -p "$dir/deb"
cd "$dir/deb"
apt-get download libsdl2-image-tests doublecmd-common gdk-pixbuf-tests
for deb in *.deb; do dpkg-deb -x "$deb" ..; done
