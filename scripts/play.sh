#!/usr/bin/env bash
# Installs what is missing, builds the game with its media and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"
cd "$root/build/run"
exec ./lumorra2
