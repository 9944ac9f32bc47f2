#!/usr/bin/env bash
# Sets everything up, builds, and opens the administration program.
# Without XPPATH it works on the bundled demo configuration, copied once into
# a per-user data directory (the repository's copy is never written); pass
# --reset to start again from a fresh copy. Other arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# Only the administration program and the fax program its port dialog names
# are built; the build's output goes to a log file.
log="$here/build/demo-build.log"
mkdir -p "$here/build"
echo "Building the administration program (the full log is in $log) ..."
if ! KESTREL_BUILD_TARGETS="kestrel-admin quillon" "$here/scripts/setup.sh" "$here/build" >"$log" 2>&1; then
  echo "The build failed. The end of $log:" >&2
  tail -n 25 "$log" >&2
  exit 1
fi

args=()
reset=no
for a in "$@"; do
  if [ "$a" = "--reset" ]; then reset=yes; else args+=("$a"); fi
done

if [ -z "${XPPATH:-}" ]; then
  data=${XDG_DATA_HOME:-$HOME/.local/share}/kestrel/demo
  if [ "$reset" = yes ]; then rm -rf "$data"; fi
  if [ ! -e "$data/xprinter/Xpdefaults" ]; then
    mkdir -p "$data/home"
    rm -rf "$data/xprinter"
    cp -r "$here/demo/xprinter" "$data/xprinter"
    chmod -R u+w "$data"
  fi
  export XPPATH="$data/xprinter"
  # A private copy in the real home directory would take precedence over the
  # demo's file, so the demo gets a home of its own.
  export HOME="$data/home"
  echo "Demo configuration: $XPPATH"
fi
export KESTREL_RESOURCE_DIR=${KESTREL_RESOURCE_DIR:-$here/resources}
exec "$here/build/programs/kestrel-admin" "${args[@]}"
