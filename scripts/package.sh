#!/usr/bin/env bash
# Builds the Debian packages kestrel and libkestrel-dev with CPack from the
# install rules (packaging/CMakeLists.txt), then checks them with lintian
# when it is installed.
# Usage: scripts/package.sh [build-dir]   (default: build-package)
# The packages are left in the build directory; their paths are printed,
# one a line, at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-package}")

# Debian's hardening and optimisation flags, as a package build uses them.
flags=()
if command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cppflags=$(dpkg-buildflags --get CPPFLAGS)
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  flags=("-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $cppflags"
         "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags"
         "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags")
fi
"$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF "${flags[@]}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }

mapfile -t debs < <(ls "$build"/*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "cpack made ${#debs[@]} packages instead of 2:"; cat "$build/cpack.log"; exit 1; }
for deb in "${debs[@]}"; do
  echo "== $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Depends Recommends Suggests
done
if command -v lintian >/dev/null; then
  echo "== lintian"
  # Errors fail the build; warnings and the rest are shown.
  lintian --display-info --tag-display-limit 0 "${debs[@]}" || { echo "lintian found errors"; exit 1; }
else
  echo "(lintian is not installed: apt-get install lintian to check the packages)"
fi
printf '%s\n' "${debs[@]}"
