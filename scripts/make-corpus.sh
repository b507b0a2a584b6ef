#!/usr/bin/env bash
# make-corpus.sh DEST            builds the benchmark corpus under DEST
# make-corpus.sh --write-lists   writes the file lists anew from this machine
#
# The corpus is material that no one on this project wrote, taken from Debian
# packages that scripts/install-deps.sh installs, so that a clone of this
# repository is all the benchmark needs:
#   DEST/text/  the documentation and licence texts of those packages
#               (/usr/share/doc, gzip'd files unpacked), about 940 files, 45 MB
#   DEST/pe/    the 64-bit Windows programs and libraries of the wine64 package
#               with their debug sections removed (as shipped programs are)
# The files are named by the fixed, sorted lists in scripts/corpus/, so that two
# machines with the same package versions measure the same bytes; the
# fingerprint printed at the end tells whether they did.
set -euo pipefail
cd "$(dirname "$0")/.."
lists=scripts/corpus
pe_dir=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

write_lists() {
  local packages
  packages=$(bash scripts/install-deps.sh --list)
  # The packages that install-deps.sh brings, with their dependencies.
  # shellcheck disable=SC2086
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
      --no-replaces --no-enhances $packages | grep -v '^ ' | tr -d '<>' | sed 's/:.*//' |
    LC_ALL=C sort -u | while read -r p; do dpkg-query -L "$p" 2>/dev/null || true; done |
    grep '^/usr/share/doc/' | while read -r f; do
      [ -f "$f" ] && [ ! -L "$f" ] || continue
      case $f in *.pdf | *.png | *.jpg | *.gif | *.svg | *.ico | *.xpm) continue ;; esac
      if [[ $f == *.gz ]]; then gzip -dc "$f" | file -b - ; else file -b "$f"; fi | grep -q text && echo "$f"
    done | LC_ALL=C sort -u >"$lists/text.list"
  find "$pe_dir" -maxdepth 1 -type f | LC_ALL=C sort >"$lists/pe.list"
  # Written on a fresh machine and kept to the files that this one has as well,
  # the lists name only what install-deps.sh brings everywhere.
  wc -l "$lists/text.list" "$lists/pe.list"
}

if [ "${1:-}" = --write-lists ]; then write_lists; exit 0; fi
DEST=${1:?usage: make-corpus.sh DEST | --write-lists}
strip=x86_64-w64-mingw32-strip

# A listed file that a machine lacks (another version of its package) is left
# out with a warning rather than stopping the benchmark; the fingerprints then
# differ from a run that had it, so figures are compared only between equal ones.
present() {
  local f
  while IFS= read -r f; do
    if [ -f "$f" ]; then echo "$f"; else echo "make-corpus: $f is missing here; left out" >&2; fi
  done <"$1"
}
rm -rf "$DEST/text" "$DEST/pe"
mkdir -p "$DEST/text" "$DEST/pe"
while IFS= read -r f; do
  rel=${f#/usr/share/doc/}
  mkdir -p "$DEST/text/$(dirname "$rel")"
  if [[ $f == *.gz ]]; then
    gzip -dc "$f" >"$DEST/text/${rel%.gz}"
    touch -r "$f" "$DEST/text/${rel%.gz}"
  else
    cp --preserve=timestamps "$f" "$DEST/text/$rel"
  fi
done < <(present "$lists/text.list")
present "$lists/pe.list" | xargs -d '\n' cp --preserve=timestamps -t "$DEST/pe"
# strip stamps each rewritten program with the current time unless
# SOURCE_DATE_EPOCH names one: a fixed time keeps the bytes the same every run.
find "$DEST/pe" -type f -print0 | SOURCE_DATE_EPOCH=0 xargs -0 -n 64 "$strip" --strip-debug 2>/dev/null || true

for d in text pe; do
  printf '%s: %d files, %d bytes, fingerprint %s\n' "$d" "$(find "$DEST/$d" -type f | wc -l)" \
    "$(find "$DEST/$d" -type f -printf '%s\n' | awk '{t+=$1} END {print t+0}')" \
    "$(cd "$DEST/$d" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum | sha256sum | cut -c1-16)"
done | tee "$DEST/corpus.txt"
