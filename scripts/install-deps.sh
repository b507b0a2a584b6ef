#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests, the demo and the
# benchmark need, when any is missing. Each package that provides a command
# the scripts call is named here itself (not only pulled in by another), so
# that scripts/check-commands.py can tell that every command is installed.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang clang-14 libclang-rt-14-dev     # host build, sanitizers, libFuzzer
  clang-format clang-format-14 git                             # the formatting check of changed lines
  googletest                                                  # GoogleTest sources, built per target
  g++-mingw-w64-x86-64 g++-mingw-w64-i686                     # the two Windows targets
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  lzma-dev                                                    # the LZMA SDK's C sources
  liblzma-dev                                                 # the builder's encoder for slices of one stream
  wine wine64 libwine                                         # the Windows API for the tests (wineboot, wineserver)
  xvfb xauth                                                  # a display for the windows
  zlib1g-dev xz-utils gzip tar time                           # the benchmark's yardsticks and its timer
  osslsigncode openssl                                        # signing installers
  python3 python3-minimal python3.11-minimal file e2fsprogs mount procps diffutils  # test helpers
  python3-jsonschema python3-yaml                             # the winget manifest test validates against the schema
  debootstrap qemu-system-x86 cpio dpkg util-linux             # the i386 guest of the 32-bit smoke set
  nsis nsis-common                                            # the benchmark's peer installer builder (makensis)
)
if [ "${1:-}" = --list ]; then printf '%s\n' "${packages[@]}"; exit 0; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
