# Shared by scripts/i386-guest.sh (which makes the Debian 12 i386 guest) and
# scripts/i386-run.sh (which runs a job in it): where the guest is kept and
# how it is booted. Sourced, not run.

# The guest lives outside the clone, so that every clone and every CI run on
# this machine reuses the one image (it takes about half an hour to make).
QV_I386_CACHE=${QV_I386_CACHE:-/var/cache/quorvel/i386-guest}

# The folder of the image made by the current recipe: the recipe is
# scripts/i386-guest.sh (its steps, its package lists and the guest's /init),
# so any change to it makes a new image.
qv_i386_image_dir() {
  local here key
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  key=$(sha256sum "$here/i386-guest.sh" | cut -c1-16)
  echo "$QV_I386_CACHE/$key"
}

# qv_i386_boot IMAGE_DIR SHARE SECONDS SERIAL_LOG [QEMU ARGS...]
# Boots the guest once. Its /init mounts SHARE at /share and runs
# /share/boot.sh as the first process, which powers the guest off at its end;
# the boot is ended after SECONDS whatever the guest does. The machine runs
# under full-system emulation (no KVM here). Two things without which Wine
# does not run in it: "-smap" (the emulator mishandles SMAP on an iret in
# Wine's code and every Wine process dies at once), and a real /proc folder
# in the image (see i386-guest.sh). Returns timeout's exit code (124 when the
# limit ended it).
qv_i386_boot() {
  local image=$1 share=$2 seconds=$3 serial=$4
  shift 4
  timeout --kill-after=30 "$seconds" nice -n 10 qemu-system-i386 \
    -machine pc -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 2048 \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "console=ttyS0 panic=-1 loglevel=4" \
    -drive "file=$image/disk.img,format=raw,if=virtio,cache=unsafe" \
    -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
    -display none -vga none -serial "file:$serial" -monitor none -no-reboot "$@"
}
