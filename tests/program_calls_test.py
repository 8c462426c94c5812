"""The program's objects call no system, Qt or xcb function: only the
component layer, the C++ runtime and the C library's memory and string
functions.

Run: python3 tests/program_calls_test.py SYSTEM BUILD_DIR SOURCE_DIR NM [LIBRARY...]
     SYSTEM is linux or windows; NM the build's nm; LIBRARY the shared
     libraries of the toolkit that the layer links (Qt, xcb).

Every object the build has made of a source of the program's folders (app/,
model/, display/, editing/, io/; the compile commands of
compile_commands.json tell which) is listed with NM, and none of the symbols
it leaves undefined may be
- on Windows, an __imp_ symbol (a call into a DLL through its import), or a
  name that a DLL exports, as the import libraries of the toolchain define
  them (a function declared by hand, without dllimport);
- on Linux, a name that the C library (libc.so.6) or a LIBRARY exports;
- anywhere, a file or process call of the C library by its name (the
  runtime's own wrappers, as MinGW's fopen64 or stat, are no DLL functions),
  or a file stream or std::filesystem function of the C++ library,
unless it is one of ALLOWED_C_CALLS.

Probes that make such calls, compiled with the flags of io/, show that the
check finds each kind: a header is not needed to make a call.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

from build_probe import PROGRAM_FOLDERS, command_for_folder, compile_probe, object_of, \
    program_commands

# What the program may call of the C library: memory and string functions,
# which touch nothing outside the process, and the hooks that the compiler
# and the C++ runtime call (static destructors, the stack guard, whether
# threads run).
ALLOWED_C_CALLS = {
    "memcpy", "memmove", "memset", "memcmp", "memchr", "strlen", "strnlen", "strcmp",
    "strncmp", "strchr", "strrchr", "strstr",
    "__memcpy_chk", "__memmove_chk", "__memset_chk",
    "atexit", "__cxa_atexit", "__cxa_finalize", "__cxa_thread_atexit_impl",
    "__stack_chk_fail", "__stack_chk_guard", "__libc_single_threaded",
}

# File and process calls of the C library by name, whoever defines them. A
# leading "_" or "__" and "w" (the Windows runtime's and the fortified
# spellings) and a large-file or fortified ending count too: _wfopen,
# fopen64, _stat64i32, __open_2.
FILE_AND_PROCESS_CALLS = """
    open openat creat fopen freopen fdopen fsopen sopen opendir fdopendir readdir
    read pread readv preadv write pwrite writev pwritev lseek fseeko truncate ftruncate
    unlink unlinkat remove rename renameat renameat2 link linkat symlink symlinkat
    mkdir mkdirat rmdir chmod fchmod chown fchown stat fstat lstat fstatat statx access
    mkstemp mkostemp tmpfile fsync fdatasync
    fork vfork clone execl execlp execle execv execvp execvpe execve fexecve
    posix_spawn posix_spawnp spawnl spawnlp spawnle spawnlpe spawnv spawnvp spawnve spawnvpe
    system popen pclose dlopen dlmopen dlsym kill exit Exit quick_exit syscall
""".split()
FILE_OR_PROCESS_CALL = re.compile(r"_{0,2}w?(?:%s)(?:64|32|i32|64i32|32i64|_2|64_2)?"
                                  % "|".join(FILE_AND_PROCESS_CALLS))
# The C++ library's files, by the demangled name.
CXX_FILE_CALL = re.compile(
    r"\bstd::(?:__cxx11::)?(?:basic_[io]?fstream|basic_filebuf|__basic_file)<|\bstd::filesystem::")

SYSTEM = BUILD_DIR = SOURCE_DIR = NM = None
LIBRARIES = []


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def undefined_symbols(obj):
    """(raw, demangled) names of the symbols `obj` leaves undefined."""
    def names(extra):
        return [line.strip().split(None, 1)[1]
                for line in run([NM, "--no-sort", "--undefined-only"] + extra + [obj]).splitlines()
                if line.strip()]
    raw, demangled = names([]), names(["--demangle"])
    assert len(raw) == len(demangled), obj
    return list(zip(raw, demangled))


def archive_symbols(path):
    """The symbol table of an ar archive: (member offset, name) pairs."""
    with open(path, "rb") as f:
        if f.read(8) != b"!<arch>\n":
            return []
        header = f.read(60)
        if len(header) < 60:
            return []
        width = {b"/": 4, b"/SYM64/": 8}.get(header[:16].rstrip())
        if not width:
            return []
        data = f.read(int(header[48:58]))
    count = int.from_bytes(data[:width], "big")
    offsets = [int.from_bytes(data[width * (i + 1):width * (i + 2)], "big") for i in range(count)]
    names = data[width * (count + 1):].split(b"\0")[:count]
    return list(zip(offsets, (n.decode("latin-1") for n in names)))


def compiler():
    return command_for_folder(BUILD_DIR, SOURCE_DIR, "io")[2][0]


def dll_functions():
    """Every name a DLL exports, by the toolchain's import libraries: the
    names of each archive member that defines an __imp_ symbol, so the
    runtime's POSIX names (open, unlink) and functions declared by hand
    count as well."""
    kernel32 = run([compiler(), "-print-file-name=libkernel32.a"]).strip()
    assert os.path.isabs(kernel32), "the toolchain has no libkernel32.a"
    exported = {}
    # A name several libraries define is told by the one of the shortest name:
    # kernel32 before the API sets.
    libraries = glob.glob(os.path.join(os.path.dirname(kernel32), "*.a"))
    for library in sorted(libraries, key=lambda path: (len(path), path)):
        symbols = archive_symbols(library)
        imports = {offset for offset, name in symbols if name.startswith("__imp_")}
        for offset, name in symbols:
            if offset in imports:
                exported.setdefault(name, os.path.basename(library))
    return exported


# A name of the C++ library (std::), which a shared library may export a
# copy of: it stays the C++ library's.
STD_NAME = re.compile(r"_Z(?:T[ISV])?(?:NK?)?St")


def library_exports(path):
    """The names a shared library exports, without their versions, less
    those of the C++ library."""
    names = {}
    for line in run([NM, "--dynamic", "--defined-only", path]).splitlines():
        fields = line.split()
        if fields and not STD_NAME.match(fields[-1]):
            names.setdefault(fields[-1].split("@")[0], os.path.basename(path))
    return names


def system_functions():
    """name -> where it comes from, of every system or toolkit function."""
    if SYSTEM == "windows":
        return dll_functions()
    libc = run([compiler(), "-print-file-name=libc.so.6"]).strip()
    assert os.path.isabs(libc), "the compiler knows no libc.so.6"
    found = {}
    for library in [libc] + LIBRARIES:
        for name, source in library_exports(library).items():
            found.setdefault(name, source)
    return found


def forbidden_calls(obj, system):
    """What `obj` calls that the program may not, each with why."""
    found = []
    for raw, demangled in undefined_symbols(obj):
        if raw in ALLOWED_C_CALLS:
            continue
        if raw.startswith("__imp_"):
            found.append(f"{demangled} (imported from a DLL)")
        elif raw in system:
            found.append(f"{demangled} (from {system[raw]})")
        elif FILE_OR_PROCESS_CALL.fullmatch(raw):
            found.append(f"{demangled} (a file or process call of the C library)")
        elif CXX_FILE_CALL.search(demangled):
            found.append(f"{demangled} (files of the C++ library)")
    return found


# Calls the check must find, made as a source of io/ could make them: (what,
# source, a part of the symbol found).
PROBES = {
    "linux": [
        ("a file removed", "#include <unistd.h>\nint probe(const char* p) { return unlink(p); }\n",
         "unlink"),
        ("a file opened",
         "#include <cstdio>\nstd::FILE* probe(const char* p) { return std::fopen(p, \"r\"); }\n",
         "fopen"),
        ("a command run", "#include <cstdlib>\nint probe(const char* c) { return std::system(c); }\n",
         "system"),
        ("a library loaded",
         "#include <dlfcn.h>\nvoid* probe(const char* p) { return dlopen(p, RTLD_NOW); }\n",
         "dlopen"),
        ("a C library call not allowed",
         "#include <cstdlib>\nconst char* probe() { return std::getenv(\"HOME\"); }\n", "getenv"),
        ("Qt, declared by hand",
         "void qt_assert(const char*, const char*, int) noexcept;\n"
         "void probe() { qt_assert(\"a\", \"b\", 1); }\n", "qt_assert"),
        ("xcb, declared by hand",
         "extern \"C\" void* xcb_connect(const char*, int*);\n"
         "void* probe() { return xcb_connect(nullptr, nullptr); }\n", "xcb_connect"),
    ],
    "windows": [
        ("a file made through its import",
         "extern \"C\" __declspec(dllimport) void* CreateFileW(const wchar_t*, unsigned long,\n"
         "    unsigned long, void*, unsigned long, unsigned long, void*);\n"
         "void* probe(const wchar_t* p) { return CreateFileW(p, 0, 0, nullptr, 3, 0, nullptr); }\n",
         "__imp_CreateFileW"),
        ("a library loaded, declared by hand",
         "extern \"C\" void* LoadLibraryW(const wchar_t*);\n"
         "void* probe(const wchar_t* p) { return LoadLibraryW(p); }\n", "LoadLibraryW"),
        ("the process ended, declared by hand",
         "extern \"C\" void ExitProcess(unsigned);\nvoid probe() { ExitProcess(1); }\n",
         "ExitProcess"),
        ("a file opened",
         "#include <cstdio>\n"
         "std::FILE* probe(const wchar_t* p) { return _wfopen(p, L\"r\"); }\n", "_wfopen"),
        ("a file opened by the runtime's wrapper",
         "#include <cstdio>\nstd::FILE* probe(const char* p) { return fopen64(p, \"r\"); }\n",
         "fopen64"),
        ("a command run", "#include <cstdlib>\nint probe(const char* c) { return std::system(c); }\n",
         "system"),
    ],
}
# The same everywhere.
COMMON_PROBES = [
    ("a file stream",
     "#include <fstream>\nbool probe(const char* p) { std::ofstream f(p); return bool(f); }\n",
     "basic_ofstream"),
]


class ProgramObjectsCallNoSystem(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.system = system_functions()

    def test_program_objects(self):
        built, missing = [], []
        for folder, directory, source, args in program_commands(BUILD_DIR, SOURCE_DIR):
            obj = object_of(directory, args)
            (built if os.path.exists(obj) else missing).append((folder, source, obj))
        for folder, source, obj in missing:
            print(f"not built, not checked: {os.path.relpath(obj, BUILD_DIR)}")
        for folder in PROGRAM_FOLDERS:
            self.assertIn(folder, {f for f, _, _ in built},
                          f"no object of {folder}/ is built: build the program first")
        for folder, source, obj in built:
            with self.subTest(object=os.path.relpath(obj, BUILD_DIR)):
                self.assertEqual(forbidden_calls(obj, self.system), [],
                                 f"{os.path.relpath(source, SOURCE_DIR)} calls past the layer")

    def test_the_check_finds_each_kind_of_call(self):
        directory, source, args = command_for_folder(BUILD_DIR, SOURCE_DIR, "io")
        with tempfile.TemporaryDirectory() as tmp:
            obj = os.path.join(tmp, "probe.o")
            for what, text, expected in PROBES[SYSTEM] + COMMON_PROBES:
                with self.subTest(what):
                    ok, errors = compile_probe(directory, source, args, text, obj)
                    self.assertTrue(ok, errors)
                    found = forbidden_calls(obj, self.system)
                    self.assertTrue(any(expected in call for call in found),
                                    f"{expected} not found in {found}")


if __name__ == "__main__":
    SYSTEM = sys.argv[1]
    BUILD_DIR, SOURCE_DIR = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    NM, LIBRARIES = sys.argv[4], sys.argv[5:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
