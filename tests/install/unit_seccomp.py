#!/usr/bin/python3
"""Runs a command under the seccomp filters that a systemd unit's SystemCallFilter=,
SystemCallArchitectures=native, RestrictAddressFamilies= and MemoryDenyWriteExecute= would give
it, built the way systemd builds them, so that a machine without systemd as PID 1 can still try
the unit's rules on the real program.
    unit_seccomp.py UNIT_FILE -- COMMAND [ARGUMENT...]
Prints what it loads to standard error. A call outside the list ends the process with SIGSYS,
as under systemd."""
import ctypes
import ctypes.util
import errno
import os
import socket
import subprocess
import sys

ACT_KILL_PROCESS = 0x80000000
ACT_ALLOW = 0x7FFF0000
CMP_EQ, CMP_GE, CMP_MASKED_EQ = 4, 5, 7
PROT_WRITE, PROT_EXEC, SHM_EXEC = 0x2, 0x4, 0o100000
# Above every address family the kernel knows today; systemd refuses those too.
AF_MAX = 64


def act_errno(code):
    return 0x00050000 | (code & 0xFFFF)


class ArgCmp(ctypes.Structure):
    _fields_ = [("arg", ctypes.c_uint), ("op", ctypes.c_int),
                ("datum_a", ctypes.c_uint64), ("datum_b", ctypes.c_uint64)]


lib = ctypes.CDLL(ctypes.util.find_library("seccomp") or "libseccomp.so.2", use_errno=True)
lib.seccomp_init.restype = ctypes.c_void_p
lib.seccomp_init.argtypes = [ctypes.c_uint32]
lib.seccomp_syscall_resolve_name.argtypes = [ctypes.c_char_p]
lib.seccomp_rule_add_array.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_int, ctypes.c_uint,
                                       ctypes.POINTER(ArgCmp)]
lib.seccomp_load.argtypes = [ctypes.c_void_p]
lib.seccomp_release.argtypes = [ctypes.c_void_p]


def settings(unit):
    """The [Service] section's assignments, in order, as (key, value) pairs."""
    pairs, section = [], None
    with open(unit) as f:
        for line in f:
            line = line.strip()
            if not line or line[0] in "#;":
                continue
            if line.startswith("["):
                section = line
            elif section == "[Service]" and "=" in line:
                key, value = line.split("=", 1)
                pairs.append((key.strip(), value.strip()))
    return pairs


def expand(names, seen=None):
    """System call names of a list of names and @groups, as systemd-analyze lists them."""
    seen = set() if seen is None else seen
    calls = set()
    for name in names:
        if not name.startswith("@"):
            calls.add(name)
            continue
        if name in seen:
            continue
        seen.add(name)
        listing = subprocess.run(["systemd-analyze", "syscall-filter", "--no-pager", name],
                                 check=True, capture_output=True, text=True).stdout
        members = [line.strip() for line in listing.splitlines()[1:]]
        calls |= expand([m for m in members if m and not m.startswith("#")], seen)
    return calls


def resolve(name):
    number = lib.seccomp_syscall_resolve_name(name.encode())
    # Names of other architectures resolve to nothing or to libseccomp's negative stand-ins.
    return number if number >= 0 else None


def rule(ctx, action, name, *conditions):
    number = resolve(name)
    if number is None:
        return
    array = (ArgCmp * len(conditions))(*[ArgCmp(*c) for c in conditions]) if conditions else None
    result = lib.seccomp_rule_add_array(ctx, action, number, len(conditions), array)
    if result < 0:
        raise OSError(-result, f"seccomp rule for {name}: {os.strerror(-result)}")


def load(ctx):
    result = lib.seccomp_load(ctx)
    lib.seccomp_release(ctx)
    if result < 0:
        raise OSError(-result, f"seccomp_load: {os.strerror(-result)}")


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.exit(__doc__)
    unit, command = sys.argv[1], sys.argv[3:]
    allowed, families, wx, native = None, None, False, False
    for key, value in settings(unit):
        if key == "SystemCallFilter":
            if value.startswith("~"):
                if allowed is None:
                    sys.exit("only an allow list, then ~ removals, is supported")
                allowed -= expand(value[1:].split())
            elif value:
                allowed = expand(value.split()) | (allowed or set())
            else:
                allowed = None
        elif key == "RestrictAddressFamilies":
            families = {getattr(socket, name) for name in value.split()} if value else None
        elif key == "MemoryDenyWriteExecute":
            wx = value in ("yes", "true", "1", "on")
        elif key == "SystemCallArchitectures":
            native = value == "native"

    # Separate filters, as systemd loads them; the kernel takes the strictest answer. The list
    # comes last, since loading a filter is no call the list needs.
    if families is not None:
        ctx = lib.seccomp_init(ACT_ALLOW)
        for family in range(AF_MAX):
            if family not in families:
                rule(ctx, act_errno(errno.EAFNOSUPPORT), "socket", (0, CMP_EQ, family, 0))
        rule(ctx, act_errno(errno.EAFNOSUPPORT), "socket", (0, CMP_GE, AF_MAX, 0))
        load(ctx)
    if wx:
        ctx = lib.seccomp_init(ACT_ALLOW)
        both = PROT_WRITE | PROT_EXEC
        for name in ("mmap", "mmap2"):
            rule(ctx, act_errno(errno.EPERM), name, (2, CMP_MASKED_EQ, both, both))
        for name in ("mprotect", "pkey_mprotect"):
            rule(ctx, act_errno(errno.EPERM), name, (2, CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC))
        rule(ctx, act_errno(errno.EPERM), "shmat", (2, CMP_MASKED_EQ, SHM_EXEC, SHM_EXEC))
        load(ctx)
    if allowed is not None:
        if not native:
            sys.exit("the filter here is native only; the unit should say SystemCallArchitectures=native")
        ctx = lib.seccomp_init(ACT_KILL_PROCESS)
        for name in sorted(allowed):
            rule(ctx, ACT_ALLOW, name)
        load(ctx)
    names = " ".join(socket.AddressFamily(f).name for f in sorted(families)) if families is not None else "all"
    count = len(allowed) if allowed is not None else "all"
    print(f"seccomp: {count} system calls, address families {names}, W^X {'on' if wx else 'off'}", file=sys.stderr)
    os.execvp(command[0], command)


main()
