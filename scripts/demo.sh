#!/usr/bin/env bash
# Builds `alvor` (release build in build/), creates the embedded demo
# database and runs the trip-closing statement on it: with a display, the ERP
# host stand-in opens the statement dialog; without one, the analytic
# statement of the demo period is written as a PDF.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${ALVOR_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DALVOR_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target alvor
alvor="$build/bin/alvor"
db=${ALVOR_DEMO_DB:-demo.db}
rm -f "$db"
"$alvor" db create "$db" --demo
echo "Demo database: $db"
"$alvor" sql "$db" "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM ALVOR_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"
