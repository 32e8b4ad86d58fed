#!/usr/bin/env bash
# Fuzzes every libFuzzer target for a while: scripts/fuzz.sh [seconds per target, default 60].
# Configures the "fuzz" preset (clang++), builds the targets and runs each from its seed
# corpus. Exits non-zero when a fuzzer finds a crash, a sanitizer report, a leak or a hang
# (the input is saved under build-fuzz/fuzz-artifacts/).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

seconds="${1:-60}"
build=build-fuzz

# target -> where its seeds are (files or folders, copied: the fuzzer adds what it finds to
# the first corpus folder).
declare -A seeds=(
  [models_fuzz]="tests/data/fuzz_seeds tests/data/messages_page_50.json"
  [client_fuzz]="fuzz/corpus/client"
  [devserver_multipart_fuzz]="fuzz/corpus/devserver_multipart"
  [devserver_router_fuzz]="fuzz/corpus/devserver_router"
)

command -v clang++ >/dev/null 2>&1 || { echo "fuzz.sh: clang++ is not installed" >&2; exit 1; }

cmake --preset fuzz >"$build.configure.log" 2>&1 || {
  cat "$build.configure.log" >&2
  echo "fuzz.sh: configuring the fuzz preset failed" >&2
  exit 1
}
cmake --build --preset fuzz --target "${!seeds[@]}" -- -j2

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
for target in $(printf '%s\n' "${!seeds[@]}" | sort); do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  for seed in ${seeds[$target]}; do
    if [ -d "$seed" ]; then cp -f "$seed"/* "$corpus/"; else cp -f "$seed" "$corpus/"; fi
  done
  echo "fuzz.sh: fuzzing $target for ${seconds}s"
  "$build/fuzz/$target" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" -error_exitcode=77 \
    2>"$build/$target.log" || {
    rc=$?
    tail -n 60 "$build/$target.log" >&2
    echo "fuzz.sh: $target stopped with code $rc; inputs are in $artifacts" >&2
    exit "$rc"
  }
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$build/$target.log" || true
done
echo "fuzz.sh: no problem found"
