#!/usr/bin/env bash
# The package test: builds the Debian packages (scripts/package.sh), then on
# a bare Debian 12 made by fresh-machine.sh installs them with apt and runs
# scripts/package-check.sh there, with no source or build tree present.
# Needs root; takes several minutes. Exits non-zero when any check fails.
# Usage: scripts/package-test.sh [build-dir]   (default: build-package)
# KESTREL_FRESH_MACHINE names fresh-machine.sh when it is not in
# ../shared/tools or ../../shared/tools beside the project.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-package}")

fresh=${KESTREL_FRESH_MACHINE:-}
for candidate in "$here/../shared/tools/fresh-machine.sh" "$here/../../shared/tools/fresh-machine.sh"; do
  [ -n "$fresh" ] || [ ! -f "$candidate" ] || fresh=$candidate
done
[ -n "$fresh" ] && [ -f "$fresh" ] || { echo "fresh-machine.sh not found; set KESTREL_FRESH_MACHINE"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "the package test needs root (it makes a Debian 12 chroot)"; exit 2; }

echo "== building the packages"
mkdir -p "$build"
mapfile -t debs < <("$here/scripts/package.sh" "$build" 2>&1 | tee "$build/package.log" | grep '^/.*\.deb$')
[ ${#debs[@]} -eq 2 ] || { tail -n 40 "$build/package.log"; echo "the packages were not built"; exit 1; }
sed -n '/^== kestrel_/,$p' "$build/package.log"

# fresh-machine.sh clones a repository into the new machine and runs a
# command in it: a throw-away one carries the packages and the checks.
carrier=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-carrier.XXXXXX")
trap 'rm -rf "$carrier"' EXIT
cp "${debs[@]}" "$here/scripts/package-check.sh" "$carrier/"
git -C "$carrier" init -q
git -C "$carrier" add .
git -C "$carrier" -c user.name=package-test -c user.email=package-test@kestrel.invalid commit -q -m packages

echo "== installing and checking on a bare Debian 12"
rc=0
bash "$fresh" "$carrier" "bash package-check.sh" | tee "$carrier/fresh.log" || rc=$?
# fresh-machine.sh shows the end of the log; the whole of it is the report.
log=$(sed -n 's/^== .*(log: \(.*\))$/\1/p' "$carrier/fresh.log" | tail -n 1)
if [ -n "$log" ] && [ -f "$log" ]; then
  echo "== the checks' whole output ($log)"
  cat "$log"
fi
exit $rc
