#!/bin/bash
# Installs what is missing, builds and runs every test (the Firebird server
# for the multi-user tests is started by the test fixture).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 900
