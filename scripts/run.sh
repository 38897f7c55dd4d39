#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
# Only the editor: the tests and benchmarks are ./scripts/test.sh's.
configure_and_build "$ROOT_DIR/build/release" -DCMAKE_BUILD_TYPE=Release -DLEVELEDITOR_BUILD_TESTS=OFF \
  -DLEVELEDITOR_BUILD_BENCH=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "The editor is built ($ROOT_DIR/build/release/source/level-editor) but needs a display to start:" >&2
  echo "run this from a desktop session (X11 or Wayland)." >&2
  exit 1
fi

exec "$ROOT_DIR/build/release/source/level-editor" "$@"
