"""Compiling a probe source exactly as the build compiles a source of the
program: the build's own compile commands (compile_commands.json), with the
probe in place of the source. Shared by the build rule tests."""
import json
import os
import shlex
import subprocess
import tempfile

PROGRAM_FOLDERS = ("app", "model", "display", "editing", "io")


def compile_commands(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        return json.load(f)


def program_commands(build_dir, source_dir):
    """(folder, directory, source, arguments) of every compile command of a
    source of the program's own (not its tests), in the build's order."""
    found = []
    for entry in compile_commands(build_dir):
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        relative = os.path.relpath(source, source_dir)
        folder = relative.split(os.sep)[0]
        # C++ sources only: the Windows program's resource script is data.
        if (folder in PROGRAM_FOLDERS and source.endswith(".cpp")
                and not source.endswith("_tests.cpp")):
            args = entry.get("arguments") or shlex.split(entry["command"])
            found.append((folder, entry["directory"], source, args))
    return found


def command_for_folder(build_dir, source_dir, folder):
    """A compile command of a source of the program's own in `folder`."""
    for found_folder, directory, source, args in program_commands(build_dir, source_dir):
        if found_folder == folder:
            return directory, source, args
    return None


def object_of(directory, args):
    """The object file a compile command writes."""
    return os.path.normpath(os.path.join(directory, args[args.index("-o") + 1]))


def compile_probe(directory, source, args, text, output=None):
    """Compiles `text` in place of `source` with the same arguments, into
    `output` when given (else a file that is thrown away). Returns whether
    it compiled and the compiler's messages."""
    with tempfile.TemporaryDirectory() as tmp:
        probe = os.path.join(tmp, "probe.cpp")
        with open(probe, "w") as f:
            f.write(text)
        out = output or os.path.join(tmp, "probe.o")
        cleaned, drop_next = [], False
        for a in args:
            if drop_next:
                drop_next = False
                continue
            # The dependency-file flags; those that take a name take it next.
            if a in ("-MF", "-MT", "-MQ"):
                drop_next = True
            elif a.startswith("-MF") or a in ("-MD", "-MMD"):
                continue
            elif cleaned and cleaned[-1] == "-o":
                cleaned.append(out)
            elif os.path.normpath(os.path.join(directory, a)) == source:
                cleaned.append(probe)
            else:
                cleaned.append(a)
        result = subprocess.run(cleaned, cwd=directory, capture_output=True, text=True)
        return result.returncode == 0, result.stderr
