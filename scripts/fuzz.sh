#!/usr/bin/env bash
# Fuzzes the JSON record readers, the devserver's multipart reader and its router, each for a
# while: scripts/fuzz.sh [seconds per target, default 60]. Configures the "fuzz" preset
# (clang++), builds only the fuzz targets and runs each from a small seed corpus in the tree.
# Exits non-zero when a fuzzer finds a crash, a sanitizer report, a leak or a hang (the input is
# saved under build-fuzz/fuzz-artifacts/).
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
targets=(models_fuzz devserver_multipart_fuzz devserver_router_fuzz)
cmake --build --preset fuzz --target "${targets[@]}" -- -j2

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

# fuzz <target> <what> <max_len> <seed>...: the fuzzer adds what it finds to the first corpus
# folder, so seeds are copied, not used in place.
fuzz() {
  local target="$1" what="$2" max_len="$3"
  shift 3
  local corpus="$build/fuzz-corpus/$target" log="$build/fuzz-$target.log"
  mkdir -p "$corpus"
  cp -f "$@" "$corpus/"
  echo "fuzz.sh: fuzzing $what for ${seconds}s"
  "$build/fuzz/$target" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$artifacts/$target-" -error_exitcode=77 2>"$log" || {
    rc=$?
    tail -n 60 "$log" >&2
    echo "fuzz.sh: $target stopped with code $rc; inputs are in $artifacts" >&2
    exit "$rc"
  }
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$log" || true
}

fuzz models_fuzz "the model readers" 65536 tests/data/fuzz_seeds/* tests/data/messages_page_50.json
fuzz devserver_multipart_fuzz "the devserver's multipart reader" 8192 fuzz/corpus/devserver_multipart/*
fuzz devserver_router_fuzz "the devserver's router" 8192 fuzz/corpus/devserver_router/*
echo "fuzz.sh: no problem found"
