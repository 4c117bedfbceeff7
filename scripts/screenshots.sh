#!/usr/bin/env bash
# Renders the settings dialog, the export settings dialog, the wait dialog and the task dialog under Xvfb into docs/images/.
# Usage: scripts/screenshots.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target dialog_screenshots Q7Conv comctl32 >/dev/null
timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/dialog_screenshots" docs/images
