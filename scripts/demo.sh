#!/usr/bin/env bash
# Builds `alvor` (release build in build/), creates the embedded demo
# database and runs the trip-closing statement on it: with a display, the ERP
# host stand-in opens the statement dialog; without one, the analytic
# statement of the demo period is written as a PDF.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${ALVOR_BUILD:-build}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DALVOR_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target alvor
alvor="$build/bin/alvor"
db=${ALVOR_DEMO_DB:-demo.db}
rm -f "$db"
"$alvor" db create "$db" --demo
echo "Demo database: $db (trips emitted from 01/09/2026 to 30/11/2026)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the trip-closing statement dialog through the ERP host stand-in;"
  echo "set the period to 01/09/2026 - 30/11/2026 and press F3 in Romaneio to pick trips."
  exec "$alvor" host "$db" --open modal
fi
pdf=${ALVOR_DEMO_PDF:-demo-analitico.pdf}
"$alvor" statement "$db" --layout analitico --from 01/09/2026 --to 30/11/2026 --pdf "$pdf"
echo "No display: wrote the analytic statement of the demo period to $(cd "$(dirname "$pdf")" && pwd)/$(basename "$pdf")"
