#!/bin/bash
# Runs a libFuzzer target for a bounded time: run-fuzzer.sh <binary> <seeds> <work dir> <seconds>
# New inputs go to the work directory; a crash leaves its input there and fails the test.
set -eu
binary=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$work/corpus"
cd "$work"
exec "$binary" "$work/corpus" "$seeds" \
  -max_total_time="$seconds" -runs=5000000 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/"
