#!/usr/bin/env bash
# The benchmark: builds the corpus when needed, then measures side by side, in
# one run, on each corpus (text, pe): packed size (ours at the builder's default
# and best settings, gzip -9, xz -6), packing time on two cores (ours, gzip -9),
# decoding throughput (our UnpackBlock, zlib's inflate; qvbench), a whole
# extraction into an empty folder (qvbuild extract, tar -xzf, tar -xf) with its
# CPU time and peak memory, and the size of the 32-bit installer program; each
# against its target. For the text, qvbench's census shows where the blocks'
# bits go and what entropy coding would save.
# Usage: scripts/bench.sh [CORPUS_DIR]   (default build/corpus)
# Writes the table to stdout and to docs/benchmark.md.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-build/corpus}
corpus_dir=$corpus
bash scripts/install-deps.sh
# Its own build folders, so that a run never disturbs the everyday builds.
for preset in native-release win32; do
  cmake --preset "$preset" -B "build/bench-$preset" >/dev/null
  cmake --build "build/bench-$preset" -j"$(nproc)"
done
qvbuild=build/bench-native-release/bin/qvbuild
qvbench=build/bench-native-release/bin/qvbench
installer=build/bench-win32/bin/Install.exe
# The corpus is made anew when its file lists have changed since it was made.
lists_sum=$(cat scripts/corpus/*.list | sha256sum | cut -c1-16)
if [ "$(cat "$corpus/lists.sum" 2>/dev/null)" != "$lists_sum" ] || [ ! -f "$corpus/corpus.txt" ]; then
  bash scripts/make-corpus.sh "$corpus"
  echo "$lists_sum" >"$corpus/lists.sum"
fi
work=$(mktemp -d /tmp/quorvel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Every tool gets the same files: a package cannot hold two names that differ
# only in letter case (Windows does not tell them apart), so the later of such
# a pair is left out for all. Hard links keep the copy cheap.
staged=$work/corpus
mkdir -p "$staged"
for set in text pe; do cp -al "$corpus/$set" "$staged/" 2>/dev/null || cp -a "$corpus/$set" "$staged/"; done
left_out=$(cd "$staged" && find text pe -type f | LC_ALL=C sort | awk '{ if (seen[tolower($0)]++) print }')
if [ -n "$left_out" ]; then
  while IFS= read -r f; do rm -f "$staged/$f"; done <<<"$left_out"
fi
corpus=$staged

now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
size() { stat -c %s "$1"; }
pct() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f%%", 100 * a / b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mbps() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / 1e6 / s }'; }
# "met" or "not met": met VALUE le|ge LIMIT
met() { awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN { ok = op == "le" ? v + 0 <= l + 0 : v + 0 >= l + 0; print ok ? "met" : "not met" }'; }
# peak resident memory in MB of a command
peak() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null; awk '{ printf "%.1f", $1 / 1024 }' "$work/rss"; }

out=$work/table.md
{
  echo "# Benchmark"
  echo
  echo "Run $(date -u '+%Y-%m-%d %H:%M UTC') on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //') ($(nproc) cores); load average when it began: $(cut -d' ' -f1 /proc/loadavg)."
  echo "Reproduce: \`bash scripts/bench.sh\` (builds the corpus with scripts/make-corpus.sh when missing, from Debian packages that scripts/install-deps.sh installs)."
  echo "Corpus: $(sed 's/$/;/' "$corpus_dir/corpus.txt" | paste -sd' ' | sed 's/;$/./')"
  if [ -n "$left_out" ]; then
    echo
    echo "Left out for every tool, as names that differ from another file's only in letter case: $(echo "$left_out" | sed 's/^/`/; s/$/`/' | paste -sd, | sed 's/,/, /g')."
  fi
  echo
} >"$out"

declare -A solid per_file9 best_vs_gz fixed_codes huffman_literals entropy_coded
for set in text pe; do
  src=$corpus/$set
  raw=$(find "$src" -type f -printf '%s\n' | awk '{ t += $1 } END { print t }')
  tar -cf "$work/$set.tar" -C "$corpus" "$set"
  tarsize=$(size "$work/$set.tar")

  t0=$(now); gzip -9 -c "$work/$set.tar" >"$work/$set.tar.gz"; t1=$(now); gz_time=$(secs "$t0" "$t1")
  t0=$(now); xz -6 -T1 -c "$work/$set.tar" >"$work/$set.tar.xz"; t1=$(now); xz_time=$(secs "$t0" "$t1")
  t0=$(now); "$qvbuild" pack "$src" --out "$work/$set.default.pck" --threads 2 >/dev/null; t1=$(now); our_time=$(secs "$t0" "$t1")
  t0=$(now); "$qvbuild" pack "$src" --out "$work/$set.best.pck" --threads 2 --level 9 >/dev/null; t1=$(now); best_time=$(secs "$t0" "$t1")

  gz=$(size "$work/$set.tar.gz"); xzs=$(size "$work/$set.tar.xz")
  ours=$(size "$work/$set.default.pck"); best=$(size "$work/$set.best.pck")

  # Whole extraction into an empty folder, warm cache: three rounds that take
  # the three tools in turn after a warm-up, each keeping its best wall time
  # and its lowest CPU time (user + system of all its processes), so that a
  # busy moment of a shared machine weighs on all alike. Emptying the folder
  # and flushing the last run's files to disk happen before the clock starts.
  cmd_ours=("$qvbuild" extract "$work/$set.default.pck" "$work/x")
  cmd_tgz=(tar -xzf "$work/$set.tar.gz" -C "$work/x")
  cmd_tar=(tar -xf "$work/$set.tar" -C "$work/x")
  empty_x() { rm -rf "$work/x"; sync; mkdir "$work/x"; }
  lower() { awk -v a="$1" -v t="$2" 'BEGIN { print (a == "" || t + 0 < a + 0) ? t : a }'; }
  declare -A wall=() cpu=()
  for round in 0 1 2 3; do
    for kind in ours tgz tar; do
      declare -n cmd="cmd_$kind"
      empty_x
      t0=$(now); /usr/bin/time -f "%U %S" -o "$work/cpu" "${cmd[@]}" >/dev/null; t1=$(now)
      unset -n cmd
      [ "$round" -eq 0 ] && continue  # the warm-up
      wall[$kind]=$(lower "${wall[$kind]:-}" "$(secs "$t0" "$t1")")
      cpu[$kind]=$(lower "${cpu[$kind]:-}" "$(awk '{ printf "%.2f", $1 + $2 }' "$work/cpu")")
    done
  done
  x_ours=${wall[ours]}; x_tgz=${wall[tgz]}; x_tar=${wall[tar]}
  rm -rf "$work/x"; mkdir "$work/x"
  rss=$(peak "$qvbuild" extract "$work/$set.default.pck" "$work/x")
  rm -rf "$work/x"
  # The memory limit is set by the largest entry: its packed and unpacked size.
  limit=$("$qvbuild" list "$work/$set.default.pck" |
    awk -F'\t' '$1 == "file" && $2 + 0 >= big { big = $2 + 0; stored = $3 + 0 } END { printf "%.1f", (big + stored) / 1048576 + 16 }')

  # Decoding throughput: ours and zlib's inflate on the same files, one process.
  census=(); [ "$set" = text ] && census=(--census)
  "$qvbench" --levels 6,9 --threads 2 --min-seconds 2 "${census[@]}" "$src" >"$work/$set.qvbench"
  decode6=$(awk '$1 == "level" && $2 == 6 { print $NF }' "$work/$set.qvbench" | tr -d x)
  decode9=$(awk '$1 == "level" && $2 == 9 { print $NF }' "$work/$set.qvbench" | tr -d x)
  # The package packs every file on its own; gzip -9 of a tar sees across files.
  file9=$(awk '$1 == "level" && $2 == 9 { print $3; exit }' "$work/$set.qvbench")
  zfile=$(awk '$1 == "zlib" && $2 == "-9" { print $3; exit }' "$work/$set.qvbench")
  solid[$set]=$(ratio "$zfile" "$gz"); per_file9[$set]=$(ratio "$file9" "$zfile"); best_vs_gz[$set]=$(ratio "$best" "$gz")
  fixed_codes[$set]=$(sed -n 's/.*with its fixed codes [0-9]* (\([0-9.]*\)% of zlib -9).*/\1/p' "$work/$set.qvbench")
  huffman_literals[$set]=$(sed -n 's/.*with Huffman-coded literals about [0-9]* (\([0-9.]*\)% of zlib -9).*/\1/p' "$work/$set.qvbench")
  entropy_coded[$set]=$(sed -n 's/.*entropy-coded symbols.*about [0-9]* (\([0-9.]*\)% of zlib -9).*/\1/p' "$work/$set.qvbench")

  size_default=$(ratio "$ours" "$gz"); size_best=$(ratio "$best" "$gz")
  pack_speed=$(ratio "$gz_time" "$our_time")
  x_speed=$(ratio "$x_tgz" "$x_ours")
  {
    echo "## $set: $(find "$src" -type f | wc -l) files, $(mbps "$raw" 1) MB"
    echo
    echo "| measure | ours | yardstick | ratio | target | met |"
    echo "|---|---|---|---|---|---|"
    echo "| packed size, default (level 6) | $ours ($(pct "$ours" "$raw")) | gzip -9: $gz ($(pct "$gz" "$raw")) | $size_default of gzip -9 | at most 0.95 | $(met "$size_default" le 0.95) |"
    echo "| packed size, best (level 9) | $best ($(pct "$best" "$raw")) | gzip -9: $gz; xz -6: $xzs ($(pct "$xzs" "$raw")) | $size_best of gzip -9, $(ratio "$best" "$xzs") of xz -6 | at most 0.95 of gzip -9 | $(met "$size_best" le 0.95) |"
    echo "| packed size, each file on its own (level 9) | $file9 | zlib -9 on each file: $zfile; on the tar (gzip -9): $gz | $(ratio "$file9" "$zfile") of zlib -9 per file; zlib -9 per file is $(ratio "$zfile" "$gz") of gzip -9 | | |"
    echo "| packing, 2 threads, default | ${our_time} s ($(mbps "$raw" "$our_time") MB/s) | gzip -9: ${gz_time} s ($(mbps "$tarsize" "$gz_time") MB/s) | ${pack_speed}x gzip -9's speed | at least 1.00x | $(met "$pack_speed" ge 1) |"
    echo "| packing, 2 threads, best | ${best_time} s ($(mbps "$raw" "$best_time") MB/s) | xz -6: ${xz_time} s | $(ratio "$gz_time" "$best_time")x gzip -9's speed | | |"
    echo "| decoding, default blocks | see below | zlib inflate, same files | ${decode6}x inflate's speed | at least 1.00x | $(met "$decode6" ge 1) |"
    echo "| decoding, best blocks | see below | zlib inflate, same files | ${decode9}x inflate's speed | at least 1.00x | $(met "$decode9" ge 1) |"
    echo "| whole extraction (best of 3) | ${x_ours} s | tar -xzf: ${x_tgz} s; tar -xf: ${x_tar} s | ${x_speed}x tar -xzf's speed, $(ratio "$x_tar" "$x_ours")x tar -xf's | at least 1.00x tar -xzf's | $(met "$x_speed" ge 1) |"
    echo "| CPU time of the extraction, lowest of 3 (user + system) | ${cpu[ours]} s | tar -xzf: ${cpu[tgz]} s (tar and gzip together); tar -xf: ${cpu[tar]} s | | | |"
    echo "| peak memory of the extraction | ${rss} MB | | $(ratio "$rss" "$limit") of the limit | at most $limit MB (largest entry packed + unpacked + 16 MB) | $(met "$rss" le "$limit") |"
    echo
    if [ "$(met "$pack_speed" ge 1)" != met ]; then
      # qvbench's columns: wall MB/s on all threads, MB/s per thread from CPU time.
      read -r wall6 thr6 < <(awk '$1 == "level" && $2 == 6 { print $(NF-3), $(NF-2); exit }' "$work/$set.qvbench")
      zthr=$(awk '$1 == "zlib" && $2 == "-9" { print $(NF-2); exit }' "$work/$set.qvbench")
      if [ "$(met "$(awk -v t="$thr6" 'BEGIN { print 2 * t }')" ge "$zthr")" = met ]; then
        why="so two threads keep up with gzip -9 only when each has a core of its own"
      else
        why="so even two threads with a core each would fall short"
      fi
      echo "Packing missed its target here: per CPU second level 6 packs $thr6 MB/s on each thread and zlib -9 $zthr MB/s, $why; in this run the two made $wall6 MB/s together."
      echo
    fi
    echo "Codec figures (qvbench: each file packed on its own, as a package stores it; decoding in MB/s of output):"
    echo
    echo '```'
    cat "$work/$set.qvbench"
    echo '```'
    echo
  } >>"$out"
done
# Why the text stays above the size target: the figures that explain it.
if [ -n "${fixed_codes[text]}" ]; then
  {
    echo "## Why the packed size of the text misses its target"
    echo
    echo "At its best the package holds the text in ${best_vs_gz[text]} of gzip -9's size (target: 0.95). Two things that gzip -9 does and the block format cannot:"
    echo
    echo "- **No history across files.** Every file is a block of its own that starts from nothing, so no file can copy from another; gzip -9 runs over the whole tar. zlib -9 on each file alone needs ${solid[text]} of gzip -9 on the tar (PE files: ${solid[pe]})."
    echo "- **No entropy coding.** A literal is a plain 7- or 8-bit field, lengths and offsets are gamma numbers; deflate sends its symbols in Huffman codes made for the data. zlib -9 with deflate's fixed codes in place of codes made for the data takes ${fixed_codes[text]}% of zlib -9 on the same files; our level 9, also without codes made for the data, takes ${per_file9[text]} of zlib -9 per file."
    echo
    echo "What would reach the target (both change the block format, so the installer's decoder would change with them): the same parse with its symbols in Huffman codes made for each file (alphabets like deflate's, a plain table per file) would take about ${entropy_coded[text]}% of zlib -9 per file (Huffman-coded literals alone: ${huffman_literals[text]}%), that is about $(awk -v e="${entropy_coded[text]}" -v s="${solid[text]}" 'BEGIN { printf "%.2f", e / 100 * s }') of gzip -9 with blocks still file by file; a history shared across a package's files, gaining what gzip's window over the tar gains, would bring that to about $(awk -v e="${entropy_coded[text]}" 'BEGIN { printf "%.2f", e / 100 }'). These estimates keep today's parse, which was chosen for today's codes, and a table that a real coder would send in fewer bits, so they are on the cautious side."
    echo
  } >>"$out"
fi
installer_size=$(size "$installer")
{
  echo "## Installer"
  echo
  echo "| measure | ours | target | met |"
  echo "|---|---|---|---|"
  echo "| 32-bit Install.exe without a package | $installer_size bytes ($(pct "$installer_size" 204800) of the target) | at most 204800 bytes (200 KB) | $(met "$installer_size" le 204800) |"
} >>"$out"
{
  echo
  echo "Load average when the run ended: $(cut -d' ' -f1 /proc/loadavg). On a busy machine wall times vary from run to run; the CPU times and qvbench's per-CPU-second figures vary less."
} >>"$out"
cat "$out"
mkdir -p docs && cp "$out" docs/benchmark.md
