#!/usr/bin/env bash
# Makes the Debian 12 i386 guest in which the tests run the shipped 32-bit
# programs (this machine cannot execute i386 code, so they run under Wine in
# a full-system emulated i386 machine), unless the cache already holds the
# image of this recipe. Prints the image's folder.
#
# Everything comes from Debian's packages: debootstrap lays the root, the
# kernel and busybox come from the downloaded packages, a small initrd loads
# the disk, 9p and network modules, and one boot of the guest finishes the
# installation, installs Wine (wine32) and Xvfb and makes the Wine prefix
# (WINEARCH=win32) that every later boot starts from. The image folder is
# named by a hash of this file, so that a changed recipe makes a new image.
#
# Environment: QV_I386_CACHE (the cache folder, see i386-common.sh),
# QV_I386_MIRROR (default: the first Debian mirror of the machine's apt
# sources).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/i386-common.sh"

# The guest's packages: the kernel and busybox only serve the boot (they are
# unpacked on this side, not installed in the guest).
boot_packages=linux-image-686,busybox-static
guest_packages=(wine wine32 xvfb xauth)
suite=bookworm
# Modules that the initrd loads, each after those it depends on: the disk,
# its file system, the shared folder and the network of the provisioning boot.
wanted_modules=(virtio_pci virtio_blk virtio_net crc32c_generic ext4 9p 9pnet_virtio)
provision_seconds=${QV_I386_PROVISION_SECONDS:-4800}

image=$(qv_i386_image_dir)
key=$(basename "$image")
mkdir -p "$QV_I386_CACHE"
exec 9>"$QV_I386_CACHE/.lock"
flock 9
if [ -f "$image/ready" ]; then
  echo "$image"
  exit 0
fi

mirror=${QV_I386_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
    2>/dev/null | grep -oE 'https?://[^ ]+/debian/?( |$)' | grep -v security | head -1 | tr -d ' ' || true)
  mirror=${mirror:-http://deb.debian.org/debian}
fi

started=$(date +%s)
work=$QV_I386_CACHE/$key.building
rm -rf "$work"
mkdir -p "$work"
say() { echo "i386-guest: $* ($(($(date +%s) - started)) s)" >&2; }

say "laying the root from $mirror"
# The kernel's packages are fetched apart and never installed in the root:
# installing them would build an initramfs under emulation (tens of minutes)
# that the guest does not use.
debootstrap --arch=i386 --variant=minbase --download-only --include="$boot_packages" \
  "$suite" "$work/download" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log" >&2; exit 1; }
debootstrap --arch=i386 --variant=minbase --foreign \
  --cache-dir="$work/download/var/cache/apt/archives" \
  "$suite" "$work/root" "$mirror" >>"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log" >&2; exit 1; }

say "unpacking the kernel and busybox"
debs=$work/download/var/cache/apt/archives
kernel_deb=$(find "$debs" -name 'linux-image-[0-9]*-686_*.deb' | sort | tail -1)
busybox_deb=$(find "$debs" -name 'busybox-static_*.deb' | head -1)
[ -n "$kernel_deb" ] && [ -n "$busybox_deb" ] || { echo "no kernel or busybox package" >&2; exit 1; }
dpkg-deb -x "$kernel_deb" "$work/kernel"
dpkg-deb -x "$busybox_deb" "$work/busybox"
cp "$(find "$work/kernel/boot" -name 'vmlinuz-*' | head -1)" "$work/vmlinuz"

# The initrd: static busybox, the modules in dependency order (read from each
# module's own "depends=" field, since this machine may have no depmod) and
# /init.
initrd=$work/initrd
mkdir -p "$initrd/bin" "$initrd/lib/modules"
cp "$work/busybox/bin/busybox" "$initrd/bin/busybox"
moddir=$(find "$work/kernel/lib/modules" -mindepth 1 -maxdepth 1 -type d | head -1)
declare -A loaded=()
order=()
add_module() {
  local name=$1 file dep
  [ -z "${loaded[$name]:-}" ] || return 0
  loaded[$name]=1
  file=$(find "$moddir" \( -name "$name.ko*" -o -name "${name//_/-}.ko*" \) | head -1)
  [ -n "$file" ] || { echo "module $name is not in the kernel package" >&2; exit 1; }
  case $file in
    *.xz) xz -dc "$file" >"$initrd/lib/modules/$name.ko" ;;
    *) cp "$file" "$initrd/lib/modules/$name.ko" ;;
  esac
  for dep in $(tr '\0' '\n' <"$initrd/lib/modules/$name.ko" | sed -n 's/^depends=//p' | tr ',' ' '); do
    add_module "$dep"
  done
  order+=("$name")
}
for m in "${wanted_modules[@]}"; do add_module "$m"; done
printf '%s\n' "${order[@]}" >"$initrd/modules"
cat >"$initrd/init" <<'EOF'
#!/bin/busybox sh
# Loads the modules, mounts the disk and the shared folder, brings up the
# network when the machine has one, and hands over to /share/boot.sh.
b=/bin/busybox
$b mkdir -p /proc /sys /dev /newroot
$b mount -t proc proc /proc
$b mount -t sysfs sys /sys
$b mount -t devtmpfs dev /dev
for m in $($b cat /modules); do $b insmod /lib/modules/$m.ko 2>/dev/null; done
n=0
while [ ! -b /dev/vda ] && [ $n -lt 100 ]; do $b usleep 100000; n=$((n + 1)); done
$b mount -t ext4 -o rw /dev/vda /newroot || { echo "init: no root disk"; $b poweroff -f; }
# debootstrap may leave /proc as a link to the host's /proc.
if [ -L /newroot/proc ]; then $b rm /newroot/proc; $b mkdir /newroot/proc; fi
$b mkdir -p /newroot/share
$b mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 share /newroot/share ||
  { echo "init: no shared folder"; $b poweroff -f; }
$b ip link set lo up
if $b ip link set eth0 up 2>/dev/null; then
  $b ip addr add 10.0.2.15/24 dev eth0
  $b ip route add default via 10.0.2.2
fi
$b mount --move /proc /newroot/proc
$b mount --move /sys /newroot/sys
$b mount --move /dev /newroot/dev
exec $b switch_root /newroot /bin/sh /share/boot.sh
EOF
chmod +x "$initrd/init"
(cd "$initrd" && find . | cpio -o -H newc --quiet | gzip -9) >"$work/initrd.img"

say "making the disk"
root=$work/root
if [ -L "$root/proc" ]; then rm "$root/proc"; mkdir "$root/proc"; fi
echo "nameserver 10.0.2.3" >"$root/etc/resolv.conf"
echo qv-i386 >"$root/etc/hostname"
mkdir -p "$root/share"
mke2fs -q -t ext4 -E root_owner=0:0 -d "$root" -F "$work/disk.img" 8G
rm -rf "$root" "$work/kernel" "$work/busybox"

# guest_step NAME SECONDS [QEMU ARGS...]: one boot of the new image that runs
# the shell script $share/NAME.sh with the disk writable; fails with the end of
# its log when the script did not end with 0.
share=$work/share
mkdir -p "$share"
guest_step() {
  local name=$1 seconds=$2
  shift 2
  say "in the guest: $name"
  cat >"$share/boot.sh" <<EOF
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
mount -t tmpfs tmpfs /tmp
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
sh -eux /share/$name.sh >/share/$name.log 2>&1
echo \$? >/share/$name.rc
sync
echo o >/proc/sysrq-trigger
sleep 60
EOF
  qv_i386_boot "$work" "$share" "$seconds" "$work/$name-serial.log" "$@" || true
  if [ "$(cat "$share/$name.rc" 2>/dev/null)" != 0 ]; then
    echo "i386-guest: $name failed; the end of its log and of the console:" >&2
    tail -30 "$share/$name.log" >&2 || true
    tail -30 "$work/$name-serial.log" >&2 || true
    exit 1
  fi
}

# First boot, with the network: the second stage of debootstrap, then Wine
# and Xvfb.
cat >"$share/install.sh" <<EOF
/debootstrap/debootstrap --second-stage
echo "nameserver 10.0.2.3" >/etc/resolv.conf
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ${guest_packages[*]}
apt-get clean
rm -rf /var/lib/apt/lists/*
EOF
guest_step install "$provision_seconds" -netdev user,id=n0 -device virtio-net-pci,netdev=n0

# Second boot, in a system that starts as every test boot does: the Wine
# prefix (a first Wine start right after the installation, in the same boot,
# found no ntdll.so here once).
cat >"$share/prefix.sh" <<'EOF'
export WINEPREFIX=/opt/qv/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p /opt/qv
wine wineboot -i
wineserver -w
test -f /opt/qv/wine/system.reg
EOF
guest_step prefix 1800 -nic none
rm -rf "$work/download" "$work/initrd"

# One image is kept: those of older recipes go.
find "$QV_I386_CACHE" -mindepth 1 -maxdepth 1 -type d ! -name "$key.building" -exec rm -rf {} +
date -u +%FT%TZ >"$work/ready"
mv "$work" "$image"
say "guest ready in $image"
echo "$image"
