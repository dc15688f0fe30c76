#!/usr/bin/env bash
# Runs every test: builds the three targets, then the host unit tests, a
# short fuzzing run, the stand-in's answers against Wine, the checks on the
# shipped file, the publisher's kit, and the end-to-end suite under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh

echo "== host unit tests"
./build/host/host_tests --gtest_brief=1

echo "== fuzzing the launch decision and the watch (60 s)"
tests/fuzz/run.sh --time 60

echo "== the stand-in's answers against Wine"
tests/platform/probe/run.sh

echo "== shipped file"
tests/compat/run.sh

echo "== publisher's kit (try-disc.sh, branding, sign.sh)"
tests/kit/run.sh

echo "== end to end under Wine"
tests/e2e/run.sh
tests/compat/planted-dll.sh
echo "all tests passed"
