#!/usr/bin/env python3
"""Reads the snapshots that tests/i386/guest_job.sh wrote in the guest (drive
C:'s files, the registry hives as regedit exports them) for tests/i386/smoke.sh.

  state.py lines OUT NAME        every key and value of the snapshot, one a line
                                 ("[key]" or "[key] name=data"), without what
                                 Wine changes by itself while programs run
  state.py same OUT BEFORE AFTER [KEY...]
                                 fails (exit 1) with the difference when the
                                 two snapshots' files or registry differ; the
                                 KEYs (of registry records) may stay, empty
  state.py value OUT NAME KEY VALUE  prints the data of a value ("@" the
                                 default one), exit 1 when it is missing
"""
import difflib
import os
import sys

# Keys whose values Wine itself changes between two snapshots: its own
# settings, devices, display and services, the explorer's state.
VOLATILE = ('\\Software\\Wine', '\\System\\CurrentControlSet\\Control\\', '\\Volatile Environment',
            '\\Hardware Profiles\\', '\\HARDWARE\\', '\\System\\CurrentControlSet\\Enum',
            '\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\', '\\System\\CurrentControlSet\\Services\\',
            '\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Perflib')


def export_text(path):
    raw = open(path, 'rb').read()
    text = raw.decode('utf-16') if raw[:2] == b'\xff\xfe' else raw.decode('latin-1')
    return text.replace('\\\r\n  ', '').replace('\\\n  ', '')


def registry_lines(out, name):
    lines = []
    for hive in ('hkcu', 'hklm'):
        key = None
        for line in export_text(os.path.join(out, f'{name}.{hive}.reg')).splitlines():
            if line.startswith('['):
                key = line.strip()
                if not any(v.lower() in key.lower() for v in VOLATILE):
                    lines.append(key)
            elif key and line and not line.startswith(';') and not any(v.lower() in key.lower() for v in VOLATILE):
                lines.append(key + ' ' + line.rstrip('\r'))
    return sorted(lines)


def file_lines(out, name):
    return open(os.path.join(out, f'{name}.files'), encoding='utf-8', errors='replace').read().splitlines()


def same(out, before, after, *kept_keys):
    # A registry record is undone by removing its value, never its key: the
    # keys named here may stay behind, with no value left in them.
    kept = {'[' + key.lower() + ']' for key in kept_keys}
    ok = True
    for what, read in (('files', file_lines), ('registry', registry_lines)):
        a, b = read(out, before), read(out, after)
        if what == 'registry':
            b = [line for line in b if line.lower() not in kept or line in a]
        if a != b:
            ok = False
            print(f'{what} differ between {before} and {after}:')
            for line in difflib.unified_diff(a, b, before, after, lineterm='', n=0):
                print('  ' + line)
    return 0 if ok else 1


def value(out, name, key, wanted):
    # regedit writes a value as "name"=data (or @=data for the default one).
    head = '[' + key.lower() + '] '
    label = '@' if wanted == '@' else '"' + wanted.lower() + '"'
    for line in registry_lines(out, name):
        if line.lower().startswith(head) and line[len(head):].lower().startswith(label + '='):
            print(line[len(head) + len(label) + 1:])
            return 0
    return 1


def main(argv):
    if len(argv) >= 3 and argv[0] == 'lines':
        print('\n'.join(registry_lines(argv[1], argv[2])))
        return 0
    if len(argv) >= 4 and argv[0] == 'same':
        return same(*argv[1:])
    if len(argv) == 5 and argv[0] == 'value':
        return value(*argv[1:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
