#!/usr/bin/env bash
# Runs on a bare Debian 12 (see scripts/package-test.sh): installs the
# packages lying beside this script with apt, so that their declared
# dependencies are all that is pulled in, removes every trace of the source,
# and checks the installed programs, manual pages, menu entry, completion
# and headers. Exits 1 when any check fails.
set -uo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
work=/tmp/kestrel-package-check
rm -rf "$work" && mkdir -p "$work/home"
cp "$here"/*.deb "$work/"
cd /
# The packages are all this machine gets of the project.
rm -rf "$here"

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# check WHAT COMMAND...: runs the command, shows its output when it fails.
check() {
  local what=$1 out
  shift
  if out=$("$@" 2>&1); then ok "$what"; else fail "$what"; printf '%s\n' "$out" | tail -n 25 | sed 's/^/    /'; fi
}
apt_install() { apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "$@" >"$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log"; return 1; }; }

check "the package kestrel installs with its declared dependencies (no recommends)" apt_install "$work"/kestrel_*.deb
[ -e /root/project ] && fail "a source tree is present" || ok "no source or build tree on this machine"
check "the installed library and programs find every library they need" \
  bash -c '! ldd /usr/bin/kestrel-admin /usr/bin/quillon.bin | grep "not found"'

cp -r /usr/share/doc/kestrel/examples/xprinter "$work/xprinter"
admin() { env HOME="$work/home" XPPATH="$work/xprinter" kestrel-admin "$@"; }
check "kestrel-admin --help" bash -c 'kestrel-admin --help | grep -q -- --list'
check "kestrel-admin --list on the demo configuration" \
  bash -c "HOME=$work/home XPPATH=$work/xprinter kestrel-admin --list | tee /dev/stderr | grep -q Laser"
check "quillon.bin --help" bash -c 'quillon.bin --help | grep -q PhoneNumber'
# The dialog is built from the installed resource file set (no variable
# points at it); a missing or broken resource would be said on stderr.
picture() {
  local err
  err=$(QT_QPA_PLATFORM=offscreen admin --picture "$work/dialog.png" 2>&1 >/dev/null)
  printf '%s\n' "$err"
  ! grep -q 'kestrel: resource' <<<"$err" && [ "$(head -c 4 "$work/dialog.png" | tail -c 3)" = PNG ]
}
check "the dialog's picture from the installed resource set" picture

# The installation check comes with the command line; until that is built,
# this check fails and says so.
if admin --help 2>&1 | grep -qw check; then
  check_run() {
    local rc=0
    admin check || rc=$?
    echo "exit status $rc"
    [ $rc -le 1 ]  # 1: warnings (the demo's queues are not on this machine)
  }
  check "kestrel-admin check on the demo configuration (0 clean, 1 warnings)" check_run
else
  fail "kestrel-admin check: this kestrel-admin has no subcommand check (its --help names none)"
fi

# The tools an administrator reads the package with.
check "man-db and desktop-file-utils install" apt_install man-db desktop-file-utils
check "man kestrel-admin" bash -c 'MANPAGER=cat MANWIDTH=80 man kestrel-admin | grep -q "EXIT STATUS"'
check "man quillon.bin" bash -c 'MANPAGER=cat MANWIDTH=80 man quillon.bin | grep -q "EXIT STATUS"'
check "the manual pages format without a warning" \
  bash -c '[ -z "$(MANWIDTH=80 man --warnings -l /usr/share/man/man1/kestrel-admin.1.gz /usr/share/man/man1/quillon.bin.1.gz 2>&1 >/dev/null)" ]'
check "whatis kestrel-admin" bash -c 'mandb -q; whatis kestrel-admin | grep -q "printers"'
check "the menu entry validates" desktop-file-validate /usr/share/applications/kestrel-admin.desktop
check "the menu entry's icon is installed" test -s /usr/share/icons/hicolor/scalable/apps/kestrel-admin.svg
check "the bash completion loads and completes" bash -c '
  source /usr/share/bash-completion/completions/kestrel-admin
  COMP_WORDS=(kestrel-admin fonts ""); COMP_CWORD=2; _kestrel_admin
  [ "${COMPREPLY[*]}" = "manage update" ] || [ "${COMPREPLY[*]}" = "update manage" ]'

# The print layer's side: a C program built with the installed headers and
# pkg-config file.
check "libkestrel-dev, a C compiler and pkg-config install" apt_install "$work"/libkestrel-dev_*.deb gcc libc6-dev pkg-config
cat >"$work/loader.c" <<'C'
#include <kestrel/kestrel.h>
#include <stdio.h>
int main(void) {
    VersionRecord* record = GetVersionInfo();
    printf("update %s\n", record->update);
    FreeVersionInfo(record);
    return sizeof(XQemPrinterSetup) == XQEM_SETUP_FIXED_SIZE ? 0 : 1;
}
C
check "a C program builds with pkg-config kestrel and runs" bash -c "
  gcc -std=c99 -Wall -Wextra -Wpedantic -Werror -o $work/loader $work/loader.c \$(pkg-config --cflags --libs kestrel) &&
  [ \"\$($work/loader)\" = 'update 569' ]"

check "the packages remove cleanly" bash -c \
  'apt-get purge -y -q kestrel libkestrel-dev >/dev/null && [ ! -e /usr/share/kestrel ] && [ ! -e /usr/bin/kestrel-admin ]'

if [ $failures -eq 0 ]; then echo "all package checks passed"; else echo "$failures package check(s) failed"; exit 1; fi
