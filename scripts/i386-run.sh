#!/usr/bin/env bash
# Runs a job in the Debian 12 i386 guest (made by scripts/i386-guest.sh when
# the cache does not hold it yet) and returns the job's exit code.
#
#   i386-run.sh WORK JOB [SECONDS]
#
# WORK is a folder of this machine that the guest sees as /share: the caller
# puts the job's programs in WORK/programs; the job JOB (a shell script run by
# the guest's /bin/sh as `sh JOB PROGRAMS /share/out`, PROGRAMS being a copy
# of WORK/programs on the guest's disk) writes what it finds in WORK/out, and its output goes to WORK/out/job.log, which is printed.
# The guest boots with -snapshot (the image stays as it is), without a
# network, with Wine's environment set for the prefix made in the image, and
# is ended after SECONDS (default 2400) whatever it does. Exit codes: the
# job's, or 125 when the guest gave none (it did not start the job, or the
# time ran out); then the end of the guest's console is printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/i386-common.sh"
work=$(realpath "${1:?usage: i386-run.sh WORK JOB [SECONDS]}")
job=${2:?usage: i386-run.sh WORK JOB [SECONDS]}
seconds=${3:-2400}

# QV_I386_IMAGE: an image folder to boot as it is instead (when looking into
# a change of the guest's recipe).
image=${QV_I386_IMAGE:-$(bash "$here/i386-guest.sh")}
mkdir -p "$work/programs"
rm -rf "$work/out"
mkdir -p "$work/out"
rm -f "$work/job.rc"
cp "$job" "$work/job.sh"
cat >"$work/boot.sh" <<'EOF'
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
mount -t tmpfs tmpfs /tmp
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
# No debugger on a crash (the crash is reported and the program ends), no
# desktop files for the links (as in the Windows tests).
export WINEPREFIX=/opt/qv/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"
# The programs run from the guest's own disk: Wine maps a program from the
# shared folder with zeros in place of its later pages.
cp -r /share/programs /opt/qv/programs
sh /share/job.sh /opt/qv/programs /share/out >/share/out/job.log 2>&1
echo $? >/share/job.rc
sync
echo o >/proc/sysrq-trigger
EOF

started=$(date +%s)
status=0
# -snapshot keeps the guest's writes in a temporary file of this machine.
TMPDIR=${TMPDIR:-/var/tmp} qv_i386_boot "$image" "$work" "$seconds" "$work/serial.log" -snapshot -nic none ||
  status=$?
cat "$work/out/job.log" 2>/dev/null || true
echo "i386-run: the guest ran for $(($(date +%s) - started)) s"
if [ ! -s "$work/job.rc" ]; then
  [ "$status" -ne 124 ] || echo "i386-run: the time limit of $seconds s ended the guest" >&2
  echo "i386-run: the job gave no exit code; the end of the guest's console:" >&2
  tail -40 "$work/serial.log" >&2 || true
  exit 125
fi
exit "$(cat "$work/job.rc")"
