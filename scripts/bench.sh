#!/usr/bin/env bash
# The benchmark: builds the corpus when needed, then measures side by side, in
# one run, on each corpus (text, pe): the packed size of the builder's default
# package (LZMA, solid groups, branch filter) and of the older JC blocks
# against gzip -9, xz -9e, xz --x86 --lzma2=preset=9e of the tar and xz -9 file
# by file; packing time on two threads against xz -9e -T2; LZMA decoding
# throughput (qvbench --decode-package: every block of the package decoded
# from memory as the installer decodes it, filter undone and checksums
# checked, writing nothing) against xz -d of xz -9e's tar; a whole extraction
# into an empty folder against tar -xJf, with its peak memory against the
# documented bound; a round trip of every file through the builder and
# qvbuild extract, byte for byte (scripts/roundtrip.sh); and the size of the
# 32-bit installer program; and beside makensis (Debian's nsis package), the
# installer a setup author would otherwise build: installer sizes of each set
# and of the example program, build wall and CPU times, and the silent
# installation time under Wine. Each figure is printed with its target; every
# time is given as wall time and as CPU time (user + system), and speeds are
# compared by CPU time, which a busy machine disturbs less.
# Usage: scripts/bench.sh [CORPUS_DIR]   (default build/corpus)
#   QV_BENCH_SETS="text" measures only the sets named (default "text pe").
#   QV_BENCH_NO_PEER=1 leaves out the rows against makensis.
# Writes the table to stdout and to docs/benchmark.md.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-build/corpus}
corpus_dir=$corpus
bash scripts/install-deps.sh
# Its own build folders, so that a run never disturbs the everyday builds;
# QV_BENCH_BUILD=build takes build/native-release and build/win32 as they are
# (right after scripts/test.sh has built them).
prefix=${QV_BENCH_BUILD:-build/bench-}
if [ "$prefix" = build ]; then
  prefix=build/
else
  for preset in native-release win32 win64; do
    cmake --preset "$preset" -B "$prefix$preset" >/dev/null
    cmake --build "$prefix$preset" -j"$(nproc)"
  done
fi
qvbuild=${prefix}native-release/bin/qvbuild
qvbench=${prefix}native-release/bin/qvbench
installer=${prefix}win32/bin/Install.exe
installer64=${prefix}win64/bin/Install.exe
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
mbps() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / 1e6 / s }'; }
# "met" or "not met": met VALUE le|ge LIMIT
met() { awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN { ok = op == "le" ? v + 0 <= l + 0 : v + 0 >= l + 0; print ok ? "met" : "not met" }'; }
# wall seconds of a command (its output discarded)
timed() { local t0 t1; t0=$(now); "$@" >/dev/null; t1=$(now); secs "$t0" "$t1"; }
# "WALL CPU" seconds of a command (its output discarded); CPU is user + system
# of all its processes.
timed_cpu() {
  local t0 t1
  t0=$(now); /usr/bin/time -f "%U %S" -o "$work/cpu" "$@" >/dev/null; t1=$(now)
  echo "$(secs "$t0" "$t1") $(awk '{ printf "%.2f", $1 + $2 }' "$work/cpu")"
}
lower() { awk -v a="$1" -v t="$2" 'BEGIN { print (a == "" || t + 0 < a + 0) ? t : a }'; }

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
  echo "Ours: \`qvbuild pack\` with its defaults (LZMA level 8, solid groups of at most 512 MiB, the branch filter on program files), two threads; \"JC\" is \`--method jc\` (level 6), the older blocks. Ratios are of \`xz -9e\` of the tar unless said otherwise."
  echo
} >"$out"

declare -A size_ratios=() x86_ratios=() groups_of=()
sets=${QV_BENCH_SETS:-text pe}
for set in $sets; do
  src=$corpus/$set
  raw=$(find "$src" -type f -printf '%s\n' | awk '{ t += $1 } END { print t }')
  files=$(find "$src" -type f | wc -l)
  tar -cf "$work/$set.tar" -C "$corpus" "$set"
  tarsize=$(size "$work/$set.tar")

  gzip -9 -c "$work/$set.tar" >"$work/$set.tar.gz"
  # On two threads xz cuts its input into blocks of three dictionaries
  # (192 MiB at -9e): the text is one block, the PE files one and a small
  # rest, so the size is within a few bytes of one thread's, and one run
  # gives both the size and the time.
  read -r xz_t2 xz_t2_cpu < <(timed_cpu sh -c 'xz -9e -T2 -c "$1" >"$1.xz"' sh "$work/$set.tar")
  xz --x86 --lzma2=preset=9e -T2 -c "$work/$set.tar" >"$work/$set.x86.tar.xz"
  # xz -9 on each file on its own, as a package of separate blocks would be.
  per_file=$(cd "$src" && find . -type f -print0 | xargs -0 -n 64 -P 2 sh -c 'for f; do xz -9 -T1 -c "$f" | wc -c; done' sh |
    awk '{ t += $1 } END { print t }')
  read -r our_time our_cpu < <(timed_cpu "$qvbuild" pack "$src" --out "$work/$set.pck" --threads 2)
  read -r jc_time jc_cpu < <(timed_cpu "$qvbuild" pack "$src" --out "$work/$set.jc.pck" --method jc --threads 2)

  gz=$(size "$work/$set.tar.gz"); xz9e=$(size "$work/$set.tar.xz"); xzx86=$(size "$work/$set.x86.tar.xz")
  ours=$(size "$work/$set.pck"); jc=$(size "$work/$set.jc.pck")
  groups=$("$qvbuild" list "$work/$set.pck" | awk -F'\t' '$1 == "group"' | wc -l)

  # LZMA decoding by itself: qvbench decodes every block of the package from
  # memory as the installer does (CPU time of one thread, its fastest of three
  # passes); xz -d of the tar to nowhere, one thread. Three rounds take the two
  # in turn, so that a change of the machine's load during the run falls on
  # both; each keeps its lowest CPU time. Both in MB of unpacked output per CPU
  # second.
  dec_cpu= dec_wall= xz_dec_cpu= xz_dec_wall=
  for round in 1 2 3; do
    "$qvbench" --min-seconds 0 --decode-package "$work/$set.pck" >"$work/decode"
    read -r c w < <(awk '/fastest pass:/ { print $4, $7 }' "$work/decode")
    if [ -z "$dec_cpu" ] || [ "$(lower "$dec_cpu" "$c")" != "$dec_cpu" ]; then dec_cpu=$c; dec_wall=$w; fi
    read -r w c < <(timed_cpu xz -d -T1 -c "$work/$set.tar.xz")
    xz_dec_cpu=$(lower "$xz_dec_cpu" "$c"); xz_dec_wall=$(lower "$xz_dec_wall" "$w")
  done
  dec_bytes=$(awk '/^LZMA decoding/ { for (i = 1; i <= NF; ++i) if ($i == "bytes" && $(i + 1) == "unpacked") print $(i - 1) }' "$work/decode")

  # Whole extraction into an empty folder, warm cache: after a warm-up, three
  # rounds that take the two tools in turn, each keeping its best wall time
  # and its lowest CPU time (user + system of all its processes).
  cmd_ours=("$qvbuild" extract "$work/$set.pck" "$work/x")
  cmd_txz=(tar -xJf "$work/$set.tar.xz" -C "$work/x")
  empty_x() { rm -rf "$work/x"; sync; mkdir "$work/x"; }
  declare -A wall=() cpu=()
  for round in 0 1 2 3; do
    for kind in ours txz; do
      declare -n cmd="cmd_$kind"
      empty_x
      t0=$(now); /usr/bin/time -f "%U %S" -o "$work/cpu" "${cmd[@]}" >/dev/null; t1=$(now)
      unset -n cmd
      [ "$round" -eq 0 ] && continue  # the warm-up
      wall[$kind]=$(lower "${wall[$kind]:-}" "$(secs "$t0" "$t1")")
      cpu[$kind]=$(lower "${cpu[$kind]:-}" "$(awk '{ printf "%.2f", $1 + $2 }' "$work/cpu")")
    done
  done
  # Peak memory, then the round trip of both methods: every file back byte for byte.
  empty_x
  /usr/bin/time -f %M -o "$work/rss" "$qvbuild" extract "$work/$set.pck" "$work/x" >/dev/null
  rss=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss")
  rm -rf "$work/x"
  roundtrip=$(bash scripts/roundtrip.sh "$qvbuild" "$work/$set.pck" "$src" || true)
  jc_roundtrip=$(bash scripts/roundtrip.sh "$qvbuild" "$work/$set.jc.pck" "$src" || true)
  # The documented bound: the window of the largest group or file (at most
  # the 64 MiB dictionary), a file of up to 8 MiB held for its check, the
  # field streams of the x64 filter with its fields apart (at most 16 MiB,
  # when a block uses it), and 16 MB for the program, its buffers and the
  # directory.
  limit=$("$qvbuild" list "$work/$set.pck" |
    awk -F'\t' '($1 == "group" || $1 == "file") && $2 + 0 > big { big = $2 + 0 } /x64fields/ { fields = 16777216 } END { w = big < 67108864 ? big : 67108864; printf "%.1f", (w + 8388608 + fields) / 1048576 + 16 }')

  size_ratio=$(ratio "$ours" "$xz9e")
  size_ratios[$set]=$size_ratio; x86_ratios[$set]=$(ratio "$xzx86" "$xz9e"); groups_of[$set]=$groups
  size_target=$([ "$set" = pe ] && echo 0.95 || echo 1.02)
  pack_speed=$(ratio "$xz_t2" "$our_time")
  dec_speed=$(awk -v ob="$dec_bytes" -v oc="$dec_cpu" -v xb="$tarsize" -v xc="$xz_dec_cpu" 'BEGIN { printf "%.3f", (ob / oc) / (xb / xc) }')
  x_speed=$(ratio "${wall[txz]}" "${wall[ours]}")
  {
    echo "## $set: $files files, $(mbps "$raw" 1) MB (tar $tarsize bytes)"
    echo
    echo "| measure | ours | yardstick | ratio | target | met |"
    echo "|---|---|---|---|---|---|"
    echo "| packed size | $ours ($(pct "$ours" "$tarsize") of the tar; $groups group(s)) | xz -9e -T2: $xz9e ($(pct "$xz9e" "$tarsize")) | $size_ratio of xz -9e | at most $size_target | $(met "$size_ratio" le "$size_target") |"
    echo "| packed size against the others | | gzip -9: $gz; xz --x86 --lzma2=preset=9e: $xzx86; xz -9 file by file: $per_file | $(ratio "$ours" "$gz") of gzip -9, $(ratio "$ours" "$xzx86") of xz --x86 -9e, $(ratio "$ours" "$per_file") of xz -9 file by file | | |"
    echo "| packed size, JC blocks (--method jc) | $jc | gzip -9: $gz | $(ratio "$jc" "$xz9e") of xz -9e, $(ratio "$jc" "$gz") of gzip -9 | | |"
    echo "| packing, 2 threads | ${our_time} s wall, ${our_cpu} s CPU ($(mbps "$raw" "$our_time") MB/s) | xz -9e -T2: ${xz_t2} s wall, ${xz_t2_cpu} s CPU | ${pack_speed}x xz -9e -T2's speed by wall time, $(ratio "$xz_t2_cpu" "$our_cpu")x by CPU time | | |"
    echo "| packing, JC blocks, 2 threads | ${jc_time} s wall, ${jc_cpu} s CPU | | | | |"
    echo "| LZMA decoding by itself (qvbench --decode-package and xz -d -T1 in turn, three rounds, lowest CPU time of each) | ${dec_cpu} s CPU, ${dec_wall} s wall for $dec_bytes bytes: $(mbps "$dec_bytes" "$dec_cpu") MB/s of output per CPU second | xz -d: ${xz_dec_cpu} s CPU, ${xz_dec_wall} s wall for $tarsize bytes: $(mbps "$tarsize" "$xz_dec_cpu") MB/s | ${dec_speed}x xz -d's speed (MB/s per CPU second) | at least 1.00x | $(met "$dec_speed" ge 1) |"
    echo "| whole extraction (best of 3) | ${wall[ours]} s | tar -xJf: ${wall[txz]} s | ${x_speed}x tar -xJf's speed | at least 1.00x | $(met "$x_speed" ge 1) |"
    echo "| CPU time of the extraction, lowest of 3 (user + system) | ${cpu[ours]} s | tar -xJf: ${cpu[txz]} s (tar and xz together) | | | |"
    echo "| peak memory of the extraction | ${rss} MB | | $(ratio "$rss" "$limit") of the bound | at most $limit MB (window of the largest group or file, at most 64 MiB; a file of up to 8 MiB held; field streams of at most 16 MiB where used; 16 MB) | $(met "$rss" le "$limit") |"
    echo "| round trip through qvbuild pack and extract | $roundtrip; JC blocks: $jc_roundtrip | | | | |"
    echo
  } >>"$out"
done
# What limits the packed size, when a size target is missed.
if [ "$sets" = "text pe" ] && { [ "$(met "${size_ratios[pe]}" le 0.95)" != met ] || [ "$(met "${size_ratios[text]}" le 1.02)" != met ]; }; then
  {
    echo "## What limits the packed size"
    echo
    echo "Ours against xz -9e of the tar: PE files ${size_ratios[pe]} (target 0.95), text ${size_ratios[text]} (target 1.02); xz's own x86 filter makes ${x86_ratios[pe]} of xz -9e on the PE files. Both coders are LZMA with the same 64 MiB dictionary and the deepest match search, so what differs is what each stream sees:"
    echo
    echo "- **Groups.** The package packs ${groups_of[pe]} PE group(s) and ${groups_of[text]} text group(s); each group starts from an empty dictionary and fresh probabilities, which costs 4.7% on a sample of the PE files cut into groups of 10 MiB (docs/pe-size-experiments.md). The default group limit (512 MiB) keeps each filter's files of these sets in one stream, as xz -9e's tar is one stream; the dictionary, not the group, bounds the installer's memory."
    echo "- **The branch filter.** x64 programs get the filter with their fields apart: call targets and RIP-relative addresses, made absolute, in streams of their own beside the code. On the whole PE set that is about 6% smaller than the same filter in place; file by file it ranges from -1.1% to +0.6% (docs/pe-size-experiments.md; \`unit_tests --gtest_filter=BranchFilter.Real*\` prints the sizes per library)."
    echo
    echo "- **The coder's settings.** lc/lp/pb for code (2/2/2, 0/2/2) made the sample 0.4-0.5% larger than the default 3/0/2; fast bytes (273) and match cycles (1024) are at the deep end already (docs/pe-size-experiments.md)."
    echo
    echo "Not tried yet: a model of x64 instruction boundaries for the code stream (literal contexts by the position in an instruction); it would change the block format again, and the installer's decoder with it."
    echo
  } >>"$out"
fi
# One large file: the builder shows progress by bytes while it packs it, and
# packs it in slices on both threads (one thread for comparison); the text
# set made into one file shows both.
if [ -d "$corpus/text" ] && [[ " $sets " == *" text "* ]]; then
  mkdir -p "$work/large"
  find "$corpus/text" -type f -print0 | sort -z | xargs -0 cat >"$work/large/one.txt"
  large=$(stat -c %s "$work/large/one.txt")
  t0=$(now)
  { /usr/bin/time -f '%U %S' -o "$work/cpu" "$qvbuild" pack "$work/large" --out "$work/large.pck" --threads 2 --progress \
    2>"$work/large.progress" >/dev/null; } 2>/dev/null
  t1=$(now)
  large_cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$work/cpu"); large_wall=$(secs "$t0" "$t1")
  large_sliced=$("$qvbuild" list "$work/large.pck" | awk -F'\t' '$1 == "file" && $4 ~ /sliced/ { print "in slices"; exit } END { }')
  read -r large1_wall large1_cpu < <(timed_cpu "$qvbuild" pack "$work/large" --out "$work/large1.pck" --threads 1)
  # Reports while the one file was being packed (the counter counts a file
  # when its packing starts), with bytes counted, before 100%.
  while_packing='1/1 files, [0-9.]+/[0-9.]+ MB \(([0-9]|[1-9][0-9])%\)'
  reports=$(tr '\r' '\n' <"$work/large.progress" | grep -cE "$while_packing" || true)
  last=$(tr '\r' '\n' <"$work/large.progress" | { grep -E "$while_packing" || true; } | tail -n 1 | sed 's/^qvbuild: [^:]*: //; s/ *$//')
  {
    echo "## One large file"
    echo
    echo "The text set as one file of $large bytes, packed with \`--threads 2 --progress\` (${large_sliced:-as one stream}): $reports progress reports by bytes before the file was done (the last: \"$last\"); $large_wall s wall, $large_cpu s CPU, $(size "$work/large.pck") bytes. With \`--threads 1\` (one stream): $large1_wall s wall, $large1_cpu s CPU, $(size "$work/large1.pck") bytes. A slice after the first feeds the bytes before it through the match finder first, which costs CPU time for the wall time it saves."
    echo
  } >>"$out"
fi
# The peer: the same folder made into an installer by makensis (Debian's
# nsis package) beside `qvbuild build`, both with an uninstaller: makensis
# with `SetCompressor /SOLID lzma` and a dictionary of QV_BENCH_NSIS_DICT MiB
# (64, the largest a Quorvel installer reads, so that both coders see the
# same window), and with its defaults; each set and the example program.
# Builds are taken in turn on two cores; then the silent installation of
# both (their amd64 builds: our win64 Install.exe, NSIS's amd64 stub) under
# Wine, three rounds in turn, best of each.
nsis_dict=${QV_BENCH_NSIS_DICT:-64}
# nsis_script SRC OUT TARGET SOLID: a script with two wizard pages (folder,
# progress), every file of SRC, and an uninstaller that removes the folder.
nsis_script() {
  local src out=$2 target=$3 solid=$4
  # makensis takes relative names from the script's folder.
  src=$(realpath "$1")
  echo "Unicode true"
  echo "Target $target"
  [ "$solid" = solid ] && echo "SetCompressor /SOLID lzma" && echo "SetCompressorDictSize $nsis_dict"
  cat <<NSI
Name "QV Bench"
OutFile "$out"
InstallDir "\$PROGRAMFILES64\\NSIS Bench"
RequestExecutionLevel admin
Page directory
Page instfiles
Section
  SetOutPath "\$INSTDIR"
  File /r "$src/*"
  WriteUninstaller "\$INSTDIR\\uninstall.exe"
SectionEnd
Section Uninstall
  RMDir /r "\$INSTDIR"
SectionEnd
NSI
}
# The setup folder of ours for a corpus set: the example's English texts and
# nothing more than the installer needs (no licence, readme, splash, links).
bench_setup() {
  local dir=$1 prog=$2
  mkdir -p "$dir"
  cp examples/setup/english.lng "$dir/"
  cat >"$dir/setup.ini" <<INI
[Settings]
Language = english.lng#9|
ProgExe = $prog
DefaultDir = %ProgramFiles%QV Bench
[Info]
Titel = QV Bench
Version = 1.0
GUID = {0C5B6F1E-8D1A-4E8B-9E4A-5B8C2F9D7A31}
Author = The Quorvel authors
[Task]
Desktop = 0
StartMenu = 0
INI
}
peer_rows() {
  local name=$1 src=$2 setup=$3 o
  local -A w=() c=() sz=()
  # Ours, makensis /SOLID lzma, makensis's defaults: taken in turn.
  read -r w[ours] c[ours] < <(timed_cpu "$qvbuild" build --setup "$setup" --program "$src" --stub "$installer" \
    --out "$work/peer-$name.qv.exe" --threads 2 --quiet)
  nsis_script "$src" "$work/peer-$name.nsis.exe" x86-unicode solid >"$work/peer-$name.nsi"
  read -r w[nsis] c[nsis] < <(timed_cpu makensis -V1 "$work/peer-$name.nsi")
  nsis_script "$src" "$work/peer-$name.nsisdef.exe" x86-unicode default >"$work/peer-$name.def.nsi"
  read -r w[nsisdef] c[nsisdef] < <(timed_cpu makensis -V1 "$work/peer-$name.def.nsi")
  for o in qv nsis nsisdef; do sz[$o]=$(size "$work/peer-$name.$o.exe"); done
  # The amd64 builds for the installation under Wine.
  "$qvbuild" build --setup "$setup" --program "$src" --stub "$installer64" --out "$work/peer-$name.qv64.exe" \
    --threads 2 --quiet
  nsis_script "$src" "$work/peer-$name.nsis64.exe" amd64-unicode solid >"$work/peer-$name.64.nsi"
  makensis -V1 "$work/peer-$name.64.nsi" >/dev/null
  local -A iw=()
  local round t0 t1 kind
  for round in 1 2 3; do
    for kind in qv nsis; do
      rm -rf "$wine_c/QVPeer"
      t0=$(now)
      if [ "$kind" = qv ]; then
        bash tests/wine/prefix.sh run "$wine_run" wine64 "$work/peer-$name.qv64.exe" /UNATTENDED '/D=C:\QVPeer' >/dev/null 2>&1 || true
      else
        bash tests/wine/prefix.sh run "$wine_run" wine64 "$work/peer-$name.nsis64.exe" /S '/D=C:\QVPeer' >/dev/null 2>&1 || true
      fi
      t1=$(now)
      # An installation that left out a file is no figure.
      [ "$(find "$wine_c/QVPeer" -type f ! -iname 'uninstall.*' 2>/dev/null | wc -l)" -ge "$(find "$src" -type f | wc -l)" ] ||
        { echo "bench: the $kind installer of $name did not install every file under Wine" >&2; exit 1; }
      iw[$kind]=$(lower "${iw[$kind]:-}" "$(secs "$t0" "$t1")")
    done
  done
  rm -rf "$wine_c/QVPeer"
  echo "| $name | ${sz[qv]} | ${sz[nsis]} ($(ratio "${sz[qv]}" "${sz[nsis]}")) | ${sz[nsisdef]} | ${w[ours]} s wall, ${c[ours]} s CPU | ${w[nsis]} s wall, ${c[nsis]} s CPU ($(ratio "${c[ours]}" "${c[nsis]}")) | ${w[nsisdef]} s wall, ${c[nsisdef]} s CPU | ${iw[qv]} s | ${iw[nsis]} s |"
  peer_size_ratio[$name]=$(ratio "${sz[qv]}" "${sz[nsis]}")
  [ "$name" = example ] && sz_example_nsis=${sz[nsis]}
  peer_nsis_size[$name]=${sz[nsis]}
  peer_cpu_ratio[$name]=$(ratio "${c[ours]}" "${c[nsis]}")
}
if [ -z "${QV_BENCH_NO_PEER:-}" ]; then
  declare -A peer_size_ratio=() peer_cpu_ratio=() peer_nsis_size=()
  wine_run=$work/wine
  bash tests/wine/prefix.sh setup "$wine_run" >/dev/null
  trap 'bash tests/wine/prefix.sh cleanup "$wine_run" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  wine_c=$wine_run/prefix/drive_c
  {
    echo "## Against makensis"
    echo
    echo "The same folder made into a 32-bit installer with an uninstaller by \`qvbuild build\` (its defaults, two threads; a setup folder with the example's English texts) and by makensis $(dpkg-query -W -f='${Version}' nsis) (two wizard pages, \`File /r\`, \`WriteUninstaller\`): with \`SetCompressor /SOLID lzma\` and \`SetCompressorDictSize $nsis_dict\`, and with its defaults. The example program is built from examples/setup. Builds taken in turn; CPU is user + system. The silent installation runs the amd64 builds of both (our win64 Install.exe \`/UNATTENDED\`, NSIS's amd64 stub \`/S\`) under Wine into an empty folder, three rounds in turn, best of each (Wine's start included in both)."
    echo
    echo "| folder | ours (bytes) | makensis /SOLID lzma (ours/its) | makensis defaults | build, ours | build, makensis /SOLID lzma (ours/its CPU) | build, makensis defaults | silent installation, ours | silent installation, makensis |"
    echo "|---|---|---|---|---|---|---|---|---|"
    peer_rows example examples/program examples/setup
    for set in $sets; do
      bench_setup "$work/setup-$set" "$(cd "$corpus/$set" && find . -type f | LC_ALL=C sort | head -n 1 | sed 's|^\./||; s|/|\\|g')"
      peer_rows "$set" "$corpus/$set" "$work/setup-$set"
    done
    echo
    # Where the example installer's bytes go, read back from the installer.
    ex=$work/peer-example.qv.exe
    "$qvbuild" list "$ex" >"$work/ex.list"
    ex_stub=$(awk '/^# .*data start/ { for (i = 1; i <= NF; ++i) if ($i == "start") { v = $(i + 1); sub(/,/, "", v); print v; exit } }' "$work/ex.list")
    ex_setup=$(awk -F'\t' '!/^#/ && $8 != "setup.pck" && ($1 == "group" || ($1 == "file" && $5 == "-")) { t += $3 } /^# .*setup.pck:/ { exit } END { print t + 0 }' "$work/ex.list")
    ex_pck=$(awk -F'\t' '$1 == "file" && $8 == "setup.pck" { print $3; exit }' "$work/ex.list")
    ex_un=$(awk -F'\t' '/^# .*setup.pck:/ { p = 1 } p && $1 == "file" && tolower($8) == "uninstall.exe" { print $3; exit }' "$work/ex.list")
    ex_prog=$(awk -F'\t' '/^# .*setup.pck:/ { p = 1 } p && !/^#/ && tolower($8) != "uninstall.exe" { t += $3 } END { print t + 0 }' "$work/ex.list")
    ex_total=$(size "$ex")
    ex_rest=$((ex_total - ex_stub - ex_setup - ex_pck))
    echo "Where the example installer's $ex_total bytes go: the installer program $ex_stub ($(pct "$ex_stub" "$ex_total")); the uninstaller, packed, $ex_un ($(pct "$ex_un" "$ex_total")); the setup folder's files, packed, $ex_setup; the program's files and the first uninstall.dat, packed, $ex_prog; directories, block headers and trailers $((ex_pck - ex_un - ex_prog + ex_rest)). makensis's installer with its uninstaller: ${sz_example_nsis:-?} bytes. docs/installer-size.md measures the program's code by part."
    echo
    echo "| target | figure | met |"
    echo "|---|---|---|"
    echo "| installer size no larger than makensis's on the example program | ${peer_size_ratio[example]} | $(met "${peer_size_ratio[example]}" le 1) |"
    for set in $sets; do
      echo "| installer size at most 0.95 of makensis's on the $set set | ${peer_size_ratio[$set]} | $(met "${peer_size_ratio[$set]}" le 0.95) |"
      echo "| build CPU time no higher than makensis's on the $set set | ${peer_cpu_ratio[$set]} | $(met "${peer_cpu_ratio[$set]}" le 1) |"
    done
    echo
    # What limits the targets that are missed, and what would reach them.
    missed=
    [ "$(met "${peer_size_ratio[example]}" le 1)" = met ] || missed=1
    for set in $sets; do
      [ "$(met "${peer_size_ratio[$set]}" le 0.95)" = met ] || missed=1
      [ "$(met "${peer_cpu_ratio[$set]}" le 1)" = met ] || missed=1
    done
    if [ -n "$missed" ]; then
      echo "### What limits the targets missed"
      echo
      echo "- **The fixed overhead.** Every installer carries the installer program ($ex_stub bytes) and the packed uninstaller ($ex_un bytes): $((ex_stub + ex_un)) bytes, $(ratio "$((ex_stub + ex_un))" "$sz_example_nsis") of makensis's whole example installer. docs/installer-size.md measures it by part and says what would cut it: one program for both roles (about 38 KB less), a packed program (about 150 KB with both), while link-time optimisation stops with an internal compiler error of MinGW-w64's GCC 12. Neither reaches makensis's size on a small program: its C stub is about 97 KB, our program's code alone about 269 KB."
      for set in $sets; do
        [ "$(met "${peer_size_ratio[$set]}" le 0.95)" = met ] && continue
        echo "- **The $set set's size.** Without the fixed overhead the packed folder is $(size "$work/$set.pck") bytes, $(ratio "$(size "$work/$set.pck")" "${peer_nsis_size[$set]}") of makensis's whole installer: both are LZMA with the same 64 MiB window over one solid stream, so what is left is the overhead. 0.95 would need a coder about 5% better than LZMA on text (a model made for text, which the block format and the installer's decoder would have to learn), and the overhead cut as above."
      done
      for set in $sets; do
        [ "$(met "${peer_cpu_ratio[$set]}" le 1)" = met ] && continue
        echo "- **The $set set's build time.** The default (level 8: 64 MiB window, binary-tree match finder, 64 fast bytes) costs more CPU per byte on text than makensis's coder; two slices add the indexing of the first slice's bytes before the second starts (the one large file above: ${large_cpu:-?} s CPU in slices against ${large1_cpu:-?} s as one stream), for a shorter wall time. Cheaper search settings cut the CPU time by a quarter for 6-9% more bytes, which would miss the size target by more; what would reach it is a match finder whose index both threads share (the SDK's multithreaded match finder, which Debian's lzma-dev does not ship), or slices without a history (no indexing, at a cost in size not measured yet)."
      done
      echo
    fi
  } >>"$out"
fi
{
  echo "## Installer"
  echo
  echo "| measure | ours | target | met |"
  echo "|---|---|---|---|"
  if [ -f "$installer" ]; then
    installer_size=$(size "$installer")
    echo "| 32-bit Install.exe without a package | $installer_size bytes ($(pct "$installer_size" 215040) of the target) | at most 215040 bytes (210 KB) | $(met "$installer_size" le 215040) |"
  else
    echo "| 32-bit Install.exe without a package | not measured: $installer was not built | at most 215040 bytes (210 KB) | |"
  fi
  echo
  echo "Load average when the run ended: $(cut -d' ' -f1 /proc/loadavg). On a busy machine wall times vary from run to run; the CPU times vary less."
} >>"$out"
cat "$out"
mkdir -p docs && cp "$out" docs/benchmark.md
