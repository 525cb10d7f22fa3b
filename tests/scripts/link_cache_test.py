#!/usr/bin/env python3
"""The link launcher (scripts/link-cache) against the real compiler on tiny programs.

    link_cache_test.py <C compiler>

Each case builds small checkouts in a scratch folder (a source root with a
build folder inside, as CMake lays them out) and links through the launcher
with its own cache folder.
"""
import concurrent.futures
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAUNCHER = os.path.join(ROOT, "scripts", "link-cache")
COMPILER = "cc"

MAIN = "int helper(void);\nint library_value(void);\nint main(void) { return helper() + library_value() - 5; }\n"
HELPER = "int helper(void) { return 2; }\n"
MEMBER = "int library_value(void) { return 3; }\n"
# An extra member, so the archive has more than one and a change to either matters.
SPARE = "int spare_value(void) { return 7; }\n"
SYSTEM = "int system_value(void) { return 11; }\n"


def digest(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as stream:
        stream.write(text)


def write_bytes(path, data):
    with open(path, "wb") as stream:
        stream.write(data)


def read_bytes(path):
    with open(path, "rb") as stream:
        return stream.read()


# Archives by flags and member content: `ar` writes no times or owners (its
# deterministic mode), so the same members give the same bytes; a thin
# archive names its members relative to itself.
ARCHIVES = {}

# Objects by file name and source text. The compiler gives the same bytes for
# the same source in any folder (the launcher's hits in another folder rest on
# that), so each distinct source compiles once: a compiler start costs more
# than the launcher under test.
OBJECTS = {}


def compiled(file, text):
    if (file, text) not in OBJECTS:
        folder = tempfile.mkdtemp(prefix="link-cache-object-")
        try:
            write(os.path.join(folder, file), text)
            subprocess.run([COMPILER, "-c", file, "-o", "object.o"], cwd=folder, check=True)
            OBJECTS[(file, text)] = read_bytes(os.path.join(folder, "object.o"))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return OBJECTS[(file, text)]


class Checkout:
    """A source root with build/ inside: two objects, an archive, and an outside library."""

    def __init__(self, scratch, name, thin=False, sources=None):
        self.root = os.path.join(scratch, name)
        self.build = os.path.join(self.root, "build")
        self.thin = thin
        self.sources = {"main.c": MAIN, "helper.c": HELPER, "member.c": MEMBER, "spare.c": SPARE}
        self.sources.update(sources or {})
        for file, text in self.sources.items():
            write(os.path.join(self.root, file), text)
            self.compile(file)
        self.archive()

    def compile(self, file):
        os.makedirs(self.build, exist_ok=True)
        write_bytes(os.path.join(self.build, file[:-2] + ".o"), compiled(file, self.sources[file]))

    def archive(self):
        library = os.path.join(self.build, "libparts.a")
        if os.path.exists(library):
            os.unlink(library)
        flags = "qcT" if self.thin else "qc"
        members = tuple(read_bytes(os.path.join(self.build, member)) for member in ("member.o", "spare.o"))
        if (flags, members) not in ARCHIVES:
            subprocess.run(["ar", flags, "libparts.a", "member.o", "spare.o"], cwd=self.build, check=True)
            ARCHIVES[(flags, members)] = read_bytes(library)
        else:
            write_bytes(library, ARCHIVES[(flags, members)])

    def change(self, file, text):
        self.sources[file] = text
        write(os.path.join(self.root, file), text)
        self.compile(file)

    def link_command(self, extra=()):
        return [COMPILER, "main.o", "helper.o", "libparts.a", *extra, "-o", "bin/program"]


class LinkCacheTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="link-cache-test-")
        self.cache = os.path.join(self.scratch, "cache")
        self.log = os.path.join(self.scratch, "outcomes.log")
        self.env = dict(os.environ, RUNNER_LINK_CACHE_DIR=self.cache, RUNNER_LINK_CACHE_LOG=self.log)
        self.env.pop("RUNNER_LINK_CACHE_MAX_GB", None)
        # A system library outside every checkout, found through -L and -l.
        self.system = os.path.join(self.scratch, "system")
        write(os.path.join(self.system, "system.c"), SYSTEM)
        subprocess.run([COMPILER, "-c", "system.c", "-o", "system.o"], cwd=self.system, check=True)
        subprocess.run(["ar", "qc", "libsystemside.a", "system.o"], cwd=self.system, check=True)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def link(self, checkout, command=None, env=None):
        os.makedirs(os.path.join(checkout.build, "bin"), exist_ok=True)
        launched = subprocess.run(
            [sys.executable, "-S", LAUNCHER, f"--root={checkout.root}", f"--build={checkout.build}",
             *(command or checkout.link_command())],
            cwd=checkout.build, env=env or self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return launched

    def outcomes(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as stream:
            return [line.split()[0] for line in stream]

    def linked(self, checkout, **options):
        launched = self.link(checkout, **options)
        self.assertEqual(launched.returncode, 0, launched.stderr)
        self.assertEqual(launched.stderr, "")
        return os.path.join(checkout.build, "bin", "program")

    def entries(self):
        found = []
        for folder, _, files in os.walk(self.cache):
            if os.path.basename(folder) != "plans":  # the driver's remembered plans, not programs
                found.extend(os.path.join(folder, file) for file in files if not file.endswith(".meta"))
        return found

    def test_the_same_inputs_in_another_folder_hit_and_give_the_same_program(self):
        for thin in (False, True):
            with self.subTest(thin=thin):
                first = Checkout(self.scratch, f"first-{thin}", thin)
                second = Checkout(self.scratch, f"second-{thin}", thin)
                before = len(self.outcomes())
                program = self.linked(first)
                copy = self.linked(second)
                self.assertEqual(self.outcomes()[before:], ["miss", "hit"])
                self.assertEqual(digest(program), digest(copy))
                self.assertTrue(os.stat(copy).st_mode & stat.S_IXUSR)
                self.assertEqual(subprocess.run([copy]).returncode, 0)
                # The build tool must see the placed program as new.
                self.assertGreaterEqual(os.stat(copy).st_mtime, os.stat(os.path.join(second.build, "main.o")).st_mtime)

    def test_a_changed_input_misses(self):
        library_flags = [f"-L{self.system}", "-lsystemside"]

        def change_object(checkout):
            checkout.change("helper.c", "int helper(void) { return 2 + 0 * __LINE__; }\nint unused(void) { return 1; }\n")

        def change_member(checkout):
            checkout.change("spare.c", "int spare_value(void) { return 8; }\n")
            checkout.archive()

        def change_thin_member_only(checkout):
            checkout.change("spare.c", "int spare_value(void) { return 9; }\n")  # the thin archive stays as it was

        def change_system_library(checkout):
            write(os.path.join(self.system, "system.c"), "int system_value(void) { return 12; }\n")
            subprocess.run([COMPILER, "-c", "system.c", "-o", "system.o"], cwd=self.system, check=True)
            os.unlink(os.path.join(self.system, "libsystemside.a"))
            subprocess.run(["ar", "qc", "libsystemside.a", "system.o"], cwd=self.system, check=True)

        def shadow_system_library(checkout):
            # A library of the same name appears in a folder searched first.
            shadow = os.path.join(self.scratch, "shadow")
            os.makedirs(shadow, exist_ok=True)
            shutil.copy(os.path.join(self.system, "libsystemside.a"), shadow)
            self.extra = [f"-L{shadow}"] + library_flags

        cases = [
            ("object", False, library_flags, change_object, None),
            ("archive member", False, library_flags, change_member, None),
            ("thin archive member", True, library_flags, change_thin_member_only, None),
            ("flag", False, library_flags, None, library_flags + ["-Wl,--gc-sections"]),
            ("library file behind -l", False, library_flags, change_system_library, None),
            ("library added to a search folder", False, library_flags, shadow_system_library, None),
        ]
        for number, (name, thin, flags, change, changed_flags) in enumerate(cases):
            with self.subTest(name):
                self.env["RUNNER_LINK_CACHE_DIR"] = os.path.join(self.scratch, f"cache-{number}")
                checkout = Checkout(self.scratch, f"case-{number}", thin)
                self.extra = changed_flags or flags
                self.linked(checkout, command=checkout.link_command(flags))
                self.linked(checkout, command=checkout.link_command(flags))
                if change:
                    change(checkout)
                program = self.linked(checkout, command=checkout.link_command(self.extra))
                self.assertEqual(self.outcomes()[-3:], ["miss", "hit", "miss"])
                self.assertEqual(subprocess.run([program]).returncode, 0)
                # Back to the first inputs in a fresh folder: the first program again.
                if name == "flag":
                    self.linked(checkout, command=checkout.link_command(flags))
                    self.assertEqual(self.outcomes()[-1], "hit")

    def test_a_link_never_writes_into_a_stored_program(self):
        # A stand-in linker that writes into an existing output in place, as
        # mold does; the driver's plan comes from the real compiler.
        fake = os.path.join(self.scratch, "in-place-cc")
        write(fake, f"""#!/bin/sh
for argument; do [ "$argument" = "-###" ] && exec {COMPILER} "$@"; done
output=""; previous=""
for argument; do [ "$previous" = "-o" ] && output="$argument"; previous="$argument"; done
{COMPILER} "$@" -o "$output.linked" || exit 1
[ -e "$output" ] || : > "$output"
dd if="$output.linked" of="$output" conv=notrunc status=none && rm "$output.linked" && chmod +x "$output"
""")
        os.chmod(fake, 0o755)
        first = Checkout(self.scratch, "first")
        second = Checkout(self.scratch, "second")
        command = [fake, *first.link_command()[1:]]
        self.linked(first, command=command)
        stored = digest(self.entries()[0])
        self.linked(second, command=command)  # hit: the output is now the stored file
        second.change("helper.c", "int helper(void) { return 2; }\nint other(void) { return 4; }\n")
        self.linked(second, command=command)  # miss: must link a new file, not into the stored one
        self.assertEqual(self.outcomes(), ["miss", "hit", "miss"])
        for entry in self.entries():
            if digest(entry) == stored:
                break
        else:
            self.fail("the stored program was written over")
        third = Checkout(self.scratch, "third")
        program = self.linked(third, command=command)
        self.assertEqual(self.outcomes()[-1], "hit")
        self.assertEqual(digest(program), stored)

    def test_a_stored_program_changed_behind_the_cache_is_not_reused(self):
        first = Checkout(self.scratch, "first")
        self.linked(first)
        entry = self.entries()[0]
        os.unlink(os.path.join(first.build, "bin", "program"))  # not shared with the entry any more
        with open(entry, "r+b") as stream:
            stream.seek(100)
            stream.write(b"\xff\xfe")
        program = self.linked(Checkout(self.scratch, "second"))
        self.assertEqual(self.outcomes(), ["miss", "miss"])
        self.assertEqual(subprocess.run([program]).returncode, 0)

    def test_concurrent_launches_leave_one_good_program(self):
        checkouts = [Checkout(self.scratch, f"clone-{number}") for number in range(8)]
        with concurrent.futures.ThreadPoolExecutor(len(checkouts)) as pool:
            results = list(pool.map(self.link, checkouts))
        for result in results:
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr, "")
        programs = {digest(os.path.join(checkout.build, "bin", "program")) for checkout in checkouts}
        self.assertEqual(len(programs), 1)
        self.assertEqual([digest(entry) for entry in self.entries()], list(programs))
        self.assertIn("miss", self.outcomes())
        self.assertEqual(len(self.outcomes()), 8)

    def test_the_least_recently_used_programs_make_room(self):
        first = Checkout(self.scratch, "first")
        program = self.linked(first)
        limit = os.stat(program).st_blocks * 512 * 0.5 / (1 << 30)
        env = dict(self.env, RUNNER_LINK_CACHE_MAX_GB=f"{limit:.12f}")
        os.unlink(program)  # the entry is the cache's own now: it counts
        os.utime(self.entries()[0], (1, 1))  # long unused
        second = Checkout(self.scratch, "second", sources={"helper.c": "int helper(void) { volatile int two = 2; return two; }\n"})
        self.linked(second, env=env)
        self.assertEqual(len(self.entries()), 1)
        self.assertEqual(digest(self.entries()[0]), digest(os.path.join(second.build, "bin", "program")))
        # Entries a build folder still holds cost no disk of their own: however
        # old, they stay, and only the cache's own entries count.
        os.utime(self.entries()[0], (1, 1))
        third = Checkout(self.scratch, "third", sources={"helper.c": "static volatile int two = 2;\nint helper(void) { return two; }\n"})
        self.linked(third, env=env)
        self.assertEqual(len(self.entries()), 2)
        os.unlink(os.path.join(second.build, "bin", "program"))
        os.unlink(os.path.join(third.build, "bin", "program"))
        fourth = Checkout(self.scratch, "fourth", sources={"helper.c": "int helper(void) { volatile int one = 1; return one + 1; }\n"})
        self.linked(fourth, env=env)
        self.assertEqual([digest(entry) for entry in self.entries()], [digest(os.path.join(fourth.build, "bin", "program"))])

    def test_trouble_of_its_own_links_plainly_and_a_failed_link_fails(self):
        checkout = Checkout(self.scratch, "first")
        write(self.cache, "a file where the cache folder should be\n")
        launched = self.link(checkout)
        self.assertEqual(launched.returncode, 0)
        self.assertEqual(len(launched.stderr.strip().splitlines()), 1, launched.stderr)
        self.assertIn("link-cache:", launched.stderr)
        self.assertEqual(subprocess.run([os.path.join(checkout.build, "bin", "program")]).returncode, 0)
        os.unlink(self.cache)
        failed = self.link(checkout, command=[COMPILER, "main.o", "-o", "bin/program"])  # helper missing
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn("helper", failed.stdout + failed.stderr)
        self.assertFalse(os.path.exists(os.path.join(checkout.build, "bin", "program")))
        self.assertEqual(self.entries(), [])


class ArchiveCacheTest(unittest.TestCase):
    """The launcher in front of the archiver: `--ranlib=<ranlib> <ar> qc <archive> <members...>`."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="archive-cache-test-")
        self.log = os.path.join(self.scratch, "outcomes.log")
        self.env = dict(os.environ, RUNNER_LINK_CACHE_DIR=os.path.join(self.scratch, "cache"),
                        RUNNER_LINK_CACHE_LOG=self.log)
        # A ranlib that notes each run, so a hit can be seen not to run it.
        self.ranlib_runs = os.path.join(self.scratch, "ranlib-runs")
        self.ranlib = os.path.join(self.scratch, "noting-ranlib")
        write(self.ranlib, f'#!/bin/sh\necho "$@" >> {self.ranlib_runs}\nexec ranlib "$@"\n')
        os.chmod(self.ranlib, 0o755)

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def archive(self, checkout, members=("member.o", "spare.o"), operation="qc", ranlib=None):
        library = os.path.join(checkout.build, "libparts.a")
        if os.path.exists(library):
            os.unlink(library)  # as CMake's rule does before archiving
        launched = subprocess.run(
            [sys.executable, "-S", LAUNCHER, f"--ranlib={ranlib or self.ranlib}", f"--root={checkout.root}",
             f"--build={checkout.build}", "ar", operation, "libparts.a", *members],
            cwd=checkout.build, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return launched, library

    def archived(self, checkout, **options):
        launched, library = self.archive(checkout, **options)
        self.assertEqual(launched.returncode, 0, launched.stderr)
        self.assertEqual(launched.stderr, "")
        return library

    def plain_archive(self, checkout, members=("member.o", "spare.o")):
        folder = tempfile.mkdtemp(dir=self.scratch)
        for member in members:
            shutil.copy(os.path.join(checkout.build, member), folder)
        subprocess.run(["ar", "qc", "plain.a", *members], cwd=folder, check=True)
        subprocess.run(["ranlib", "plain.a"], cwd=folder, check=True)
        return os.path.join(folder, "plain.a")

    def outcomes(self):
        with open(self.log) as stream:
            return [line.split()[0] for line in stream]

    def ranlib_count(self):
        if not os.path.exists(self.ranlib_runs):
            return 0
        with open(self.ranlib_runs) as stream:
            return len(stream.readlines())

    def test_another_folder_gets_the_same_archive_and_its_links_hit(self):
        first = Checkout(self.scratch, "first")
        second = Checkout(self.scratch, "second")
        made = self.archived(first)
        self.assertEqual(self.ranlib_count(), 1)
        reused = self.archived(second)
        self.assertEqual(self.outcomes(), ["miss", "hit"])
        self.assertEqual(self.ranlib_count(), 1)  # a hit runs neither the archiver nor ranlib
        self.assertEqual(digest(made), digest(self.plain_archive(first)))
        self.assertEqual(digest(reused), digest(made))
        self.assertGreaterEqual(os.stat(reused).st_mtime, os.stat(os.path.join(second.build, "spare.o")).st_mtime)
        # The digest noted for the links must be the archive's own: a wrong one
        # would hand out a program linked from other members.
        launcher = load_launcher()
        for checkout, library in ((first, made), (second, reused)):
            link = launcher.Link(checkout.root, checkout.build, ["cc", "-o", "unused"])
            with open(link.memo_path(library)) as stream:
                noted = stream.read().rsplit(" ", 1)[1]
            self.assertEqual(noted, launcher.file_digest(library))
        # Links in both folders: the second is a hit and runs.
        for checkout in (first, second):
            os.makedirs(os.path.join(checkout.build, "bin"), exist_ok=True)
            launched = subprocess.run(
                [sys.executable, "-S", LAUNCHER, f"--root={checkout.root}", f"--build={checkout.build}",
                 *checkout.link_command()], cwd=checkout.build, env=self.env, stderr=subprocess.PIPE, text=True)
            self.assertEqual(launched.returncode, 0, launched.stderr)
        self.assertEqual(self.outcomes()[2:], ["miss", "hit"])
        self.assertEqual(subprocess.run([os.path.join(second.build, "bin", "program")]).returncode, 0)

    def test_what_changes_the_archive_misses(self):
        def change_member(checkout):
            checkout.change("spare.c", "int spare_value(void) { return 8; }\n")
            return {}

        def change_mode(checkout):
            os.chmod(os.path.join(checkout.build, "spare.o"), 0o600)
            return {}

        cases = [
            ("a member's content", change_member),
            ("a member's permissions", change_mode),
            ("the members' order", lambda checkout: {"members": ("spare.o", "member.o")}),
            ("a thin archive", lambda checkout: {"operation": "qcT"}),
            ("another ranlib", lambda checkout: {"ranlib": "ranlib"}),
        ]
        for number, (name, change) in enumerate(cases):
            with self.subTest(name):
                checkout = Checkout(self.scratch, f"case-{number}")
                before = len(self.outcomes()) if os.path.exists(self.log) else 0
                self.archived(checkout)
                self.archived(checkout)
                options = change(checkout)
                changed = self.archived(checkout, **options)
                self.assertEqual(self.outcomes()[before:], ["hit" if number else "miss", "hit", "miss"])
                if name != "a thin archive":
                    members = options.get("members", ("member.o", "spare.o"))
                    self.assertEqual(digest(changed), digest(self.plain_archive(checkout, members)))

    def test_a_failed_archive_fails_and_leaves_nothing(self):
        checkout = Checkout(self.scratch, "first")
        launched, library = self.archive(checkout, members=("member.o", "missing.o"))
        self.assertNotEqual(launched.returncode, 0)
        self.assertFalse(os.path.exists(library))
        self.assertEqual(self.ranlib_count(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.scratch, "cache")))


def load_launcher():
    import importlib.machinery
    import importlib.util
    loader = importlib.machinery.SourceFileLoader("link_cache", LAUNCHER)
    spec = importlib.util.spec_from_loader("link_cache", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        COMPILER = sys.argv.pop(1)
    unittest.main()
