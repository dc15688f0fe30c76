#!/usr/bin/env bash
# Runs every test: builds the three targets, then the host unit tests, a
# short fuzzing run, the checks on the shipped file, and the end-to-end suite
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh

echo "== host unit tests"
./build/host/host_tests --gtest_brief=1

echo "== fuzzing the launch decision and the watch (60 s)"
tests/fuzz/run.sh --time 60

echo "== shipped file"
tests/compat/run.sh

echo "== end to end under Wine"
tests/e2e/run.sh
tests/compat/planted-dll.sh
echo "all tests passed"
