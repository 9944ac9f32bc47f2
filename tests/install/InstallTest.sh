#!/usr/bin/env bash
# Installs the build into a temporary directory (cmake --install with
# DESTDIR) and checks the installation as an administrator would meet it:
# the layout, the library's SONAME, the installed programs running on the
# installed library and resource file set with no variable set, the manual
# pages, the menu entry, and a C program built with the installed headers
# and pkg-config file.
# Usage: InstallTest.sh BUILD-DIR PREFIX LIBDIR VERSION SOVERSION
set -uo pipefail
build=$1 prefix=$2 libdir=$3 version=$4 soversion=$5
stage=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT
root=$stage/root$prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

if ! DESTDIR=$stage/root cmake --install "$build" >"$stage/install.log" 2>&1; then
  cat "$stage/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# What goes where: "what|path below the prefix".
while IFS='|' read -r what path; do
  [ -e "$root/$path" ] && ok "$what" || fail "$what: $path is not installed"
done <<TABLE
the administration program|bin/kestrel-admin
the fax program beside it|bin/quillon.bin
the library under its full version|$libdir/libkestrel.so.$version
the link for the loader|$libdir/libkestrel.so.$soversion
the link for the linker|$libdir/libkestrel.so
the resource file set|share/kestrel/resources/kestrel569/admin.res
the public headers|include/kestrel/kestrel.h
the setup record header|include/kestrel/setup.h
the version record header|include/kestrel/version.h
the pkg-config file|$libdir/pkgconfig/kestrel.pc
the manual page of the administration program|share/man/man1/kestrel-admin.1.gz
the manual page of the fax program|share/man/man1/quillon.bin.1.gz
the menu entry|share/applications/kestrel-admin.desktop
the icon|share/icons/hicolor/scalable/apps/kestrel-admin.svg
the bash completion|share/bash-completion/completions/kestrel-admin
the demo configuration|share/doc/kestrel/examples/xprinter/Xpdefaults
the copyright file|share/doc/kestrel/copyright
TABLE

soname=$(objdump -p "$root/$libdir/libkestrel.so.$version" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libkestrel.so.$soversion" ] && ok "SONAME $soname" || fail "SONAME is '$soname'"

# The installed programs, from a directory far from the source and build
# trees, with no variable pointing anywhere.
work=$stage/work
mkdir -p "$work/home"
cp -r "$root/share/doc/kestrel/examples/xprinter" "$work/xprinter"
chmod -R u+w "$work"
run() {
  (cd "$work" && env -u KESTREL_RESOURCE_DIR -u LD_LIBRARY_PATH HOME="$work/home" XPPATH="$work/xprinter" \
    QT_QPA_PLATFORM=offscreen "$@")
}
if run "$root/bin/kestrel-admin" --help >"$stage/help" 2>&1 && grep -q -- '--list' "$stage/help"; then
  ok "kestrel-admin --help"
else
  fail "kestrel-admin --help: $(head -c 300 "$stage/help")"
fi
if run "$root/bin/kestrel-admin" --list >"$stage/list" 2>&1 && grep -q 'Laser' "$stage/list"; then
  ok "kestrel-admin --list on the demo configuration"
else
  fail "kestrel-admin --list: $(head -c 300 "$stage/list")"
fi
loaded=$(env -u LD_LIBRARY_PATH ldd "$root/bin/kestrel-admin" | awk '$1 ~ /^libkestrel/ {print $3}')
[ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$root/$libdir/libkestrel.so.$soversion")" ] &&
  ok "the installed program loads the installed library" ||
  fail "the installed program loads '$loaded'"
# The dialog is built from the resource set: whole, not one resource is
# missing; with a file of the installed set taken away, the message names
# the installed set (so the set was found beside the library, not in the
# source tree).
if run "$root/bin/kestrel-admin" --picture "$work/dialog.png" >"$stage/picture" 2>&1 && [ -s "$work/dialog.png" ] &&
   ! grep -q 'kestrel: resource' "$stage/picture"; then
  ok "the dialog's picture from the installed resource set"
else
  fail "kestrel-admin --picture: $(head -c 500 "$stage/picture")"
fi
rm "$root/share/kestrel/resources/kestrel569/admin.res"
run "$root/bin/kestrel-admin" --picture "$work/dialog2.png" >"$stage/picture2" 2>&1
grep -q "missing from $root/.*share/kestrel/resources/kestrel569" "$stage/picture2" &&
  ok "the library reads the installed resource set" ||
  fail "without admin.res the program said: $(head -c 500 "$stage/picture2")"

# Manual pages: the whatis line, and formatting without a warning.
for page in kestrel-admin quillon.bin; do
  file=$root/share/man/man1/$page.1.gz
  whatis=$(lexgrog "$file" 2>&1)
  [[ $whatis == *"\"$page - "* ]] && ok "lexgrog $page" || fail "lexgrog $page: $whatis"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] && ok "man -l $page" || fail "man -l $page warns: $warnings"
done
man -l "$root/share/man/man1/kestrel-admin.1.gz" 2>/dev/null | grep -q 'EXIT STATUS' &&
  ok "the page shows its sections" || fail "man -l kestrel-admin shows no EXIT STATUS"

out=$(desktop-file-validate "$root/share/applications/kestrel-admin.desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] && ok "desktop-file-validate" || fail "desktop-file-validate: $out"

# A C program of the print layer's kind, built with the installed headers
# and pkg-config file only.
cat >"$work/loader.c" <<'C'
#include <kestrel/kestrel.h>
#include <stdio.h>
int main(void) {
    VersionRecord* record = GetVersionInfo();
    printf("update %s, setup record %u bytes\n", record->update, (unsigned)sizeof(XQemPrinterSetup));
    FreeVersionInfo(record);
    return sizeof(XQemPrinterSetup) == XQEM_SETUP_FIXED_SIZE ? 0 : 1;
}
C
# A library built with the sanitizers needs their runtime first in the
# program that loads it.
sanitize=()
ldd "$root/$libdir/libkestrel.so.$version" | grep -q libasan && sanitize=(-fsanitize=address,undefined)
if flags=$(PKG_CONFIG_SYSROOT_DIR=$stage/root PKG_CONFIG_LIBDIR=$root/$libdir/pkgconfig \
           pkg-config --cflags --libs kestrel 2>&1) &&
   cc -std=c99 -Wall -Wextra -Wpedantic -Werror "${sanitize[@]}" -o "$work/loader" "$work/loader.c" $flags 2>"$stage/cc" &&
   out=$(LD_LIBRARY_PATH=$root/$libdir "$work/loader") && [ "$out" = "update 569, setup record 584 bytes" ]; then
  ok "a C program built with pkg-config kestrel: $out"
else
  fail "C program with pkg-config kestrel ($flags): $(cat "$stage/cc") ${out:-}"
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all installation checks passed"
