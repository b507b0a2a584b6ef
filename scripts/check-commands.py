#!/usr/bin/env python3
"""Fails when a command that the project's scripts call could be missing on a
fresh Debian 12 machine after scripts/install-deps.sh.

Two checks, each naming the command:
  1. every command in scripts/commands.txt comes from a Debian package that
     scripts/install-deps.sh names itself, or from a package of priority
     "required", which every Debian 12 system has (both the package of the
     command's entry and that of the file it leads to must be so);
  2. every command that a shell script of the project calls is in that list, so
     the list cannot fall behind the scripts.
Commands are looked up in the system's folders, not in PATH, so a command that
only a developer's own tools provide (a Python manager's shim, /usr/local)
counts as missing.
"""
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYSTEM_DIRS = ["/usr/lib/wine", "/usr/sbin", "/usr/bin", "/sbin", "/bin"]
SCRIPT_DIRS = ["scripts", "tests", ".ci"]
CMAKE_FILES_DIRS = ["src", "tests", "tools", "cmake", "."]
# Words in command position that are the shell's own.
SHELL_WORDS = set("""
if then else elif fi for in do done while until case esac function select time
! [ [[ ]] { } break continue return exit export local declare readonly set shift
unset trap wait eval exec source . cd pushd popd echo printf read true false test
type command hash shopt getopts let mapfile readarray umask ulimit alias builtin
""".split())


def words_of(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return [w for line in text.splitlines()
            for w in re.sub(r"#.*", "", line).split()]


def listed_commands():
    return words_of(os.path.join(ROOT, "scripts", "commands.txt"))


def listed_packages():
    out = run(["bash", os.path.join(ROOT, "scripts", "install-deps.sh"), "--list"])
    return out.split()


def run(args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def candidate_names(command):
    """Every name under which dpkg may know the command's file: the system
    folders' entries and the files they lead to, with and without /usr (with
    merged /usr, /bin/x and /usr/bin/x are one file and dpkg knows one name)."""
    names = []
    for d in SYSTEM_DIRS:
        path = os.path.join(d, command)
        if not os.path.exists(path):
            continue
        for candidate in (path, os.path.realpath(path)):
            alias = candidate[4:] if candidate.startswith("/usr/") else "/usr" + candidate
            names += [candidate, alias]
    return names


def owners(commands):
    """The packages that install each command in a system folder: that of the
    entry and that of the file it leads to (empty when dpkg knows neither)."""
    names = {c: candidate_names(c) for c in commands}
    everything = sorted({n for ns in names.values() for n in ns})
    known = {}
    if everything:
        for line in run(["dpkg-query", "-S", *everything]).splitlines():
            packages, _, path = line.partition(": ")
            known.setdefault(path.strip(), packages.split(",")[0].strip().split(":")[0])
    return {c: sorted({known[n] for n in ns if n in known}) for c, ns in names.items()}


def priority(package):
    return run(["dpkg-query", "-W", "-f=${Priority}", package]).strip()


def command_words(script):
    """Words in command position of a shell script: a heuristic that follows
    the shell's separators and skips comments, quoted text and variables."""
    with open(script, encoding="utf-8", errors="replace") as f:
        source = f.read()
    # Here-documents are data.
    source = re.sub(r"<<-?\s*'?(\w+)'?.*?\n.*?\n\1\n", "\n", source, flags=re.S)
    # Arithmetic is no command; an array's elements are words, not commands.
    source = re.sub(r"\$\(\([^()]*(\([^()]*\)[^()]*)*\)\)", "0", source)
    source = re.sub(r"=\([^()]*\)", "=0", source)
    # Command substitutions start a command of their own.
    source = source.replace("$(", " ; ").replace("`", " ; ")
    lexer = shlex.shlex(source, posix=True, punctuation_chars=";&|()<>")
    lexer.commenters = "#"
    lexer.whitespace_split = True
    at_start, prefix = True, {"timeout", "env", "exec", "nice", "sudo", "xargs", "!"}
    found = set()
    try:
        for token in lexer:
            if token in (";", ";;", "&", "&&", "|", "||", "(", ")", "\n", "{", "}"):
                at_start = True
                continue
            if not at_start:
                continue
            if token in ("then", "do", "else", "elif", "if", "while", "until") or token in prefix:
                continue
            if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", token) or re.fullmatch(r"-?\d+[a-z]*", token):
                continue  # an assignment or timeout's duration before the command
            at_start = False
            if re.fullmatch(r"[A-Za-z][A-Za-z0-9_.+-]*", token) and token not in SHELL_WORDS:
                found.add(token)
    except ValueError:
        pass  # an unbalanced quote inside a pattern: what was read still counts
    return found


def functions_of(script):
    with open(script, encoding="utf-8", errors="replace") as f:
        return set(re.findall(r"^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)", f.read(), re.M))


def is_installed(word):
    """A command of that name exists here, in a system folder or on PATH (where
    a command installed by hand hides)."""
    dirs = SYSTEM_DIRS + os.environ.get("PATH", "").split(os.pathsep)
    return any(d and os.path.isfile(os.path.join(d, word)) for d in dirs)


def project_scripts():
    for top in SCRIPT_DIRS:
        base = os.path.join(ROOT, top)
        for dirpath, _, files in os.walk(base):
            for name in files:
                path = os.path.join(dirpath, name)
                if name.endswith(".sh") or (top == ".ci" and name == "run"):
                    yield path


def cmake_commands():
    found = set()
    for top in CMAKE_FILES_DIRS:
        for dirpath, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = [d for d in dirs if d not in ("build", ".git")] if top == "." else dirs
            for name in files:
                if name == "CMakeLists.txt" or name.endswith(".cmake"):
                    with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                        found.update(re.findall(r"\bCOMMAND\s+([A-Za-z][\w.+-]*)", f.read()))
            if top == ".":
                break
    return found


def main():
    problems = []
    commands = set(listed_commands())
    wanted = set(listed_packages())

    for command, packages in sorted(owners(commands).items()):
        if not packages:
            problems.append(f"{command}: no Debian package installs it in {', '.join(SYSTEM_DIRS)}")
        for package in packages:
            if package not in wanted and priority(package) != "required":
                problems.append(f"{command}: comes from the package {package}, which scripts/install-deps.sh "
                                f"does not name and which is not part of every Debian 12 system")

    all_scripts = list(project_scripts())
    own_functions = set()
    for script in all_scripts:
        own_functions |= functions_of(script)
    own_names = {os.path.basename(s) for s in all_scripts}
    for script in sorted(all_scripts):
        for word in sorted(command_words(script) - commands - own_functions - own_names):
            if is_installed(word):
                problems.append(f"{os.path.relpath(script, ROOT)}: calls {word}, which scripts/commands.txt does not list")
    for word in sorted(cmake_commands() - commands - SHELL_WORDS):
        if is_installed(word):
            problems.append(f"a CMake file calls {word}, which scripts/commands.txt does not list")

    for p in problems:
        print("check-commands: " + p, file=sys.stderr)
    if problems:
        return 1
    print(f"check-commands: {len(commands)} commands, each from an installed package or the base system")
    return 0


if __name__ == "__main__":
    sys.exit(main())
