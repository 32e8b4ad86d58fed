#!/usr/bin/env bash
# Builds the Debian packages from the default build: build/packages/tamiro_<version>_<arch>.deb
# (the client) and build/packages/tamiro-devserver_<version>_<arch>.deb.
# Install with: apt install ./build/packages/tamiro_*.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset default
fi
cmake --build --preset default
cpack --config build/CPackConfig.cmake
ls -1 build/packages/*.deb
