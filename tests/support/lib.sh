# What the shell tests share. Sourced, in bash with set -euo pipefail:
#   . "$(dirname "$0")/../support/lib.sh"
# A script that runs under xvfb-run sources it again by its path, which
# QV_TEST_LIB holds.
QV_TEST_LIB="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"
export QV_TEST_LIB

# Ends the test as skipped (ctest's code 77); under CI, where the set-up
# installs every tool, as failed.
cannot() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $*" >&2
    exit 1
  fi
  echo "skipped: $*"
  exit 77
}

# TOOL...: skips (see cannot) unless every one is on PATH.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || cannot "$tool is not installed (tools/setup-deps --for-tests)"
  done
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# COMMAND...: runs it until it succeeds, at most 10 s; whether it did.
within() {
  local i
  for ((i = 0; i < 100; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A TCP port of 127.0.0.1 that was free a moment ago.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# A B: the two pictures are equal, pixel for pixel.
same() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]
}
