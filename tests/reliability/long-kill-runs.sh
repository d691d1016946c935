#!/usr/bin/env bash
# The long kill runs that the test suite only samples: 200 kills at random moments of a run over 2,000
# files, and the kill at every system call of the program itself (not only of the test driver), each
# followed by a complete run that must mend everything. Prints the figures of each.
#
#   tests/reliability/long-kill-runs.sh [build folder]     (default: build; the tests must be built)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
tests=$build/tests/reliability/reliability_tests
[ -x "$tests" ] || { echo "build the tests first: $tests is missing" >&2; exit 1; }

status=0
SORVANE_RANDOM_KILLS=${SORVANE_RANDOM_KILLS:-200} SORVANE_RANDOM_KILL_FILES=${SORVANE_RANDOM_KILL_FILES:-2000} \
    "$tests" --gtest_filter='RandomKills.*' | grep -E '^random kills|OK|FAILED|Failure|problem' || status=1
SORVANE_KILL_SWEEP_RUNNER=program \
    "$tests" --gtest_filter='KillSweep.EveryFile*' | grep -E '^kill sweep|OK|FAILED|Failure|problem' || status=1
exit $status
