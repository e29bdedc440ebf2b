#!/usr/bin/env bash
# The library and the game reach the host only through the stand-in's platform names:
# no SDL or POSIX header, no host header and no stand-in internals in library/ or game/.
# The game reaches the library through its public header: only game/library_seam.h, which names
# each call beyond it and why, includes a library or stand-in header.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((SDL2?/|SDL)[^>"]*|unistd\.h|pthread\.h|sys/[^>"]*|dirent\.h|fcntl\.h|dlfcn\.h|iconv\.h|semaphore\.h|signal\.h|platform/host/[^">]*|platform/[a-z0-9]+/internal\.h)[>"]' \
      "$top/library" "$top/game" --include='*.h' --include='*.cpp')
if [ -n "$bad" ]; then
  echo "host or stand-in internal headers included from library/ or game/:"
  echo "$bad"
  status=1
fi
bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](library|platform)/' \
      "$top/game" --include='*.h' --include='*.cpp' | grep -v "^$top/game/library_seam\.h:")
if [ -n "$bad" ]; then
  echo "library or stand-in headers included from game/ past game/library_seam.h:"
  echo "$bad"
  status=1
fi
[ $status = 0 ] && echo "library/ and game/ include no host header; game/ includes no library header past its seam"
exit $status
