#!/usr/bin/env bash
# The benchmark: builds the corpus when needed, then measures side by side, in
# one run, on each corpus (text, pe): packed size (ours at the builder's default
# and best settings, gzip -9, xz -6), packing time on two cores (ours, gzip -9),
# decoding throughput (our UnpackBlock, zlib's inflate; qvbench), a whole
# extraction into an empty folder (qvbuild extract, tar -xzf, tar -xf) with its
# peak memory, and the size of the 32-bit installer program.
# Usage: scripts/bench.sh [CORPUS_DIR]   (default build/corpus)
# Writes the table to stdout and to docs/benchmark.md.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-build/corpus}
bash scripts/install-deps.sh
command -v /usr/bin/time >/dev/null || { SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo; $SUDO apt-get install -y -q time; }
bash scripts/build.sh native-release win32
qvbuild=build/native-release/bin/qvbuild
qvbench=build/native-release/bin/qvbench
[ -d "$corpus/text" ] && [ -d "$corpus/pe" ] || bash ../shared/bench/make_corpus.sh "$corpus"
work=$(mktemp -d /tmp/quorvel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
size() { stat -c %s "$1"; }
pct() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f%%", 100 * a / b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mbps() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / 1e6 / s }'; }
# peak resident memory in MB of a command
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null; awk '{ printf "%.1f", $1 / 1024 }' "$work/rss"; }

out=$work/table.md
{
  echo "# Benchmark"
  echo
  echo "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') ($(nproc) cores)."
  echo "Reproduce: \`bash scripts/bench.sh\` (builds the corpus with ../shared/bench/make_corpus.sh when missing)."
  echo
} >"$out"

for set in text pe; do
  src=$corpus/$set
  raw=$(find "$src" -type f -printf '%s\n' | awk '{ t += $1 } END { print t }')
  largest=$(find "$src" -type f -printf '%s\n' | sort -n | tail -1)
  tar -cf "$work/$set.tar" -C "$corpus" "$set"
  tarsize=$(size "$work/$set.tar")

  t0=$(now); gzip -9 -c "$work/$set.tar" >"$work/$set.tar.gz"; t1=$(now); gz_time=$(secs "$t0" "$t1")
  t0=$(now); xz -6 -T1 -c "$work/$set.tar" >"$work/$set.tar.xz"; t1=$(now); xz_time=$(secs "$t0" "$t1")
  t0=$(now); "$qvbuild" pack "$src" --out "$work/$set.default.pck" --threads 2 >/dev/null; t1=$(now); our_time=$(secs "$t0" "$t1")
  t0=$(now); "$qvbuild" pack "$src" --out "$work/$set.best.pck" --threads 2 --level 9 >/dev/null; t1=$(now); best_time=$(secs "$t0" "$t1")

  gz=$(size "$work/$set.tar.gz"); xzs=$(size "$work/$set.tar.xz")
  ours=$(size "$work/$set.default.pck"); best=$(size "$work/$set.best.pck")

  # Whole extraction into an empty folder, warm cache, each once after a warm-up.
  extract_ours() { rm -rf "$work/x"; mkdir "$work/x"; "$qvbuild" extract "$work/$set.default.pck" "$work/x" >/dev/null; }
  extract_tgz() { rm -rf "$work/x"; mkdir "$work/x"; tar -xzf "$work/$set.tar.gz" -C "$work/x"; }
  extract_tar() { rm -rf "$work/x"; mkdir "$work/x"; tar -xf "$work/$set.tar" -C "$work/x"; }
  extract_ours; extract_tgz
  t0=$(now); extract_ours; t1=$(now); x_ours=$(secs "$t0" "$t1")
  t0=$(now); extract_tgz; t1=$(now); x_tgz=$(secs "$t0" "$t1")
  t0=$(now); extract_tar; t1=$(now); x_tar=$(secs "$t0" "$t1")
  rm -rf "$work/x"; mkdir "$work/x"
  rss=$(peak "$qvbuild" extract "$work/$set.default.pck" "$work/x")
  rm -rf "$work/x"

  {
    echo "## $set: $(find "$src" -type f | wc -l) files, $(mbps "$raw" 1) MB"
    echo
    echo "| measure | ours | yardstick | ratio |"
    echo "|---|---|---|---|"
    echo "| packed size, default (level 6) | $ours ($(pct "$ours" "$raw")) | gzip -9: $gz ($(pct "$gz" "$raw")) | $(pct "$ours" "$gz") of gzip -9 |"
    echo "| packed size, best (level 9) | $best ($(pct "$best" "$raw")) | xz -6: $xzs ($(pct "$xzs" "$raw")) | $(pct "$best" "$gz") of gzip -9, $(pct "$best" "$xzs") of xz -6 |"
    echo "| packing time, 2 threads, default | ${our_time} s ($(mbps "$raw" "$our_time") MB/s) | gzip -9: ${gz_time} s ($(mbps "$tarsize" "$gz_time") MB/s) | $(ratio "$gz_time" "$our_time")x gzip's speed |"
    echo "| packing time, 2 threads, best | ${best_time} s ($(mbps "$raw" "$best_time") MB/s) | xz -6: ${xz_time} s | |"
    echo "| whole extraction | ${x_ours} s | tar -xzf: ${x_tgz} s; tar -xf: ${x_tar} s | $(ratio "$x_tgz" "$x_ours")x tar -xzf's speed |"
    echo "| peak memory of the extraction | ${rss} MB | limit: largest entry packed + unpacked + 16 MB = at most $(mbps $((largest * 2 + 16000000)) 1) MB | |"
    echo
    if [ -x "$qvbench" ]; then
      echo "Decoding throughput (MB/s of output, same data, in one process):"
      echo
      echo '```'
      "$qvbench" --levels 6,9 --threads 2 "$src"
      echo '```'
      echo
    fi
  } >>"$out"
done
echo "## Installer" >>"$out"
echo >>"$out"
echo "32-bit Install.exe without a package: $(size build/win32/bin/Install.exe) bytes (target: at most 204800)." >>"$out"
cat "$out"
mkdir -p docs && cp "$out" docs/benchmark.md
