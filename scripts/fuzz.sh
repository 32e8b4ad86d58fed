#!/usr/bin/env bash
# Fuzzes the JSON record readers for a while: scripts/fuzz.sh [seconds, default 60].
# Configures the "fuzz" preset (clang++), builds only models_fuzz and runs it from a seed
# corpus taken from tests/data. Exits non-zero when the fuzzer finds a crash, a sanitizer
# report, a leak or a hang (the input is saved under build-fuzz/fuzz-artifacts/).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

seconds="${1:-60}"
build=build-fuzz

command -v clang++ >/dev/null 2>&1 || { echo "fuzz.sh: clang++ is not installed" >&2; exit 1; }

cmake --preset fuzz >"$build.configure.log" 2>&1 || {
  cat "$build.configure.log" >&2
  echo "fuzz.sh: configuring the fuzz preset failed" >&2
  exit 1
}
cmake --build --preset fuzz --target models_fuzz -- -j2

# The fuzzer adds what it finds to the first corpus folder, so seeds are copied, not used
# in place.
corpus="$build/fuzz-corpus/models"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
cp -f tests/data/fuzz_seeds/* tests/data/messages_page_50.json "$corpus/"

echo "fuzz.sh: fuzzing the model readers for ${seconds}s"
"$build/fuzz/models_fuzz" "$corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" -error_exitcode=77 2>"$build/fuzz.log" || {
  rc=$?
  tail -n 60 "$build/fuzz.log" >&2
  echo "fuzz.sh: the fuzzer stopped with code $rc; inputs are in $artifacts" >&2
  exit "$rc"
}
grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$build/fuzz.log" || true
echo "fuzz.sh: no problem found"
