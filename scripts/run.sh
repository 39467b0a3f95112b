#!/usr/bin/env bash
# Installs what is missing, builds the program as users build it (optimised,
# in build-run/) and starts it with the arguments given: notebook files to
# open and "hfquilo:" links. When Quilo already runs, they go to it instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DQUILO_BUILD_BENCHMARKS=OFF -DQUILO_BUILD_FUZZERS=OFF -DQUILO_USE_CCACHE=ON -DQUILO_USE_LLD=ON
cmake --build build-run --parallel "$(nproc)" --target quilo
exec build-run/app/quilo "$@"
