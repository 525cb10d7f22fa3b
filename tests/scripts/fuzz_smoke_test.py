#!/usr/bin/env python3
"""The fuzz smoke runner (scripts/fuzz-smoke) against stand-in targets.

Each stand-in is a small shell script laid out as the build lays out fuzz
targets (build/asan/fuzz/<module>/fuzz_<name>). It answers as libFuzzer
does: INITED once its corpus has run, exit code 0 on SIGUSR1 after that. It
notes its arguments, and whether a SIGUSR1 reached it before INITED.
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SMOKE = os.path.join(ROOT, "scripts", "fuzz-smoke")

# What a stand-in does once its corpus has run (INITED printed).
AFTER_CORPUS = {
    "fuzzes": "while :; do sleep 0.02; done",
    "runs_out": 'echo "Done 20000 runs in 0 second(s)"; exit 0',
    "crashes": 'echo "==1==ERROR: AddressSanitizer: heap-use-after-free"; exit 1',
    "exits_unasked": "exit 3",
    "ignores_stop": "trap '' USR1; while :; do sleep 0.02; done",
}


class FuzzSmoke(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="fuzz-smoke-test-")
        self.addCleanup(shutil.rmtree, self.root)

    def target(self, name, after_corpus="fuzzes", corpus_seconds=0.0, corpus_fails=False, seeds=False,
               floor=1, coverage="1", empty_coverage="0"):
        """A stand-in target. Its coverage after the corpus is `coverage`, a
        shell word (so it may depend on what its corpus holds), and that of
        the empty input alone (a run with -runs=0 and an empty corpus)
        `empty_coverage`; floor None leaves it without a floor file."""
        binary = os.path.join(self.root, "build", "fuzz", "module", "fuzz_" + name)
        os.makedirs(os.path.dirname(binary), exist_ok=True)
        os.makedirs(os.path.join(self.root, "fuzz", "module"), exist_ok=True)
        if seeds:
            os.makedirs(os.path.join(self.root, "fuzz", "module", "corpus", name))
        if floor is not None:
            with open(self.floor_file(name), "w") as stream:
                stream.write(f"{floor}\n")
        notes = os.path.join(self.root, name)
        corpus = 'echo "==1==ERROR: a corpus input failed"; exit 1' if corpus_fails else ""
        with open(binary, "w") as stream:
            stream.write(f"""#!/bin/bash
if [ "$1" = "-runs=0" ]; then
  echo "#2	INITED cov: {empty_coverage} ft: 1"
  echo "Done 2 runs in 0 second(s)"
  exit 0
fi
printf '%s\\n' "$@" > {notes}.args
echo "$TMPDIR" > {notes}.tmpdir
touch "$TMPDIR/left-behind"
trap 'echo early >> {notes}.early; exit 0' USR1
sleep {corpus_seconds}
{corpus}
trap 'echo "==1== INFO: libFuzzer: exiting as requested"; exit 0' USR1
echo "#2	INITED cov: {coverage} ft: 1"
{AFTER_CORPUS[after_corpus]}
""")
        os.chmod(binary, os.stat(binary).st_mode | stat.S_IXUSR)
        return binary

    def floor_file(self, name):
        return os.path.join(self.root, "fuzz", "module", name + ".floor")

    def smoke(self, binaries, *options):
        command = [sys.executable, "-S", SMOKE, f"--root={self.root}",
                   f"--artifacts={os.path.join(self.root, 'artifacts')}", *options, *binaries]
        result = subprocess.run(command, capture_output=True, text=True, timeout=120)
        return result.returncode, result.stdout

    def noted(self, name, suffix):
        path = os.path.join(self.root, name + suffix)
        if not os.path.exists(path):
            return None
        with open(path) as stream:
            return stream.read().splitlines()

    def test_a_share_ends_only_after_the_corpus_and_the_least_fuzzing_time(self):
        # A budget of nothing: every share is zero, so only the corpus and the
        # floor of generated inputs keep a target running.
        binaries = [self.target("slow_corpus", corpus_seconds=0.6, seeds=True), self.target("no_seeds"),
                    self.target("runs_out", after_corpus="runs_out")]
        code, out = self.smoke(binaries, "--jobs=2", "--budget=0", "--min-seconds=0.3", "--runs=77")
        self.assertEqual(code, 0, out)
        for name in ("slow_corpus", "no_seeds", "runs_out"):
            self.assertIsNone(self.noted(name, ".early"), f"{name} was interrupted inside its corpus")
            took = re.search(rf"fuzz: fuzz_{name} took ([0-9.]+) s \(share 0.00 s, corpus ([0-9.]+) s, cov 1\)", out)
            self.assertIsNotNone(took, out)
            if name != "runs_out":
                self.assertGreaterEqual(float(took.group(1)), float(took.group(2)) + 0.3, name)
        self.assertGreaterEqual(float(re.search(r"fuzz_slow_corpus took ([0-9.]+)", out).group(1)), 0.9)

        # New inputs go to a scratch folder first; the checkout's corpus is
        # only read, and named only where it exists.
        with_seeds, without = self.noted("slow_corpus", ".args"), self.noted("no_seeds", ".args")
        self.assertIn("-runs=77", with_seeds)
        self.assertTrue(with_seeds[-2].startswith(tempfile.gettempdir()), with_seeds)
        self.assertEqual(with_seeds[-1], os.path.join(self.root, "fuzz", "module", "corpus", "slow_corpus"))
        self.assertTrue(without[-1].startswith(tempfile.gettempdir()), without)
        self.assertFalse(any("corpus" in argument for argument in without), without)
        # Each target's TMPDIR is its own, and goes with what it left there.
        tmpdirs = {name: self.noted(name, ".tmpdir")[0] for name in ("slow_corpus", "no_seeds")}
        self.assertNotEqual(tmpdirs["slow_corpus"], tmpdirs["no_seeds"])
        for tmpdir in tmpdirs.values():
            self.assertFalse(os.path.exists(tmpdir), tmpdir)

    def test_the_budget_is_shared_over_the_targets_and_jobs(self):
        binaries = [self.target(f"t{index}") for index in range(4)]
        code, out = self.smoke(binaries, "--jobs=2", "--budget=2", "--min-seconds=0")
        self.assertEqual(code, 0, out)
        shares = {name: float(share) for name, share in re.findall(r"fuzz: fuzz_(t[0-9]) took [0-9.]+ s \(share ([0-9.]+)", out)}
        self.assertEqual(len(shares), 4, out)
        # The first two start together: two seconds over four targets, two at a time.
        self.assertAlmostEqual(shares["t0"], 1.0, delta=0.02)
        self.assertAlmostEqual(shares["t1"], 1.0, delta=0.02)
        # The last two get what is left, never more.
        self.assertLessEqual(shares["t2"], 1.0)
        self.assertLessEqual(shares["t3"], 1.0)
        # A share never passes the most one target may have.
        code, out = self.smoke(binaries[:1], "--jobs=1", "--budget=500", "--max-seconds=1")
        self.assertIn("share 1.00 s", out)

    def test_failures_are_reported_with_their_output_and_fail_the_smoke(self):
        cases = {
            "crashes": dict(after_corpus="crashes"),
            "corpus_fails": dict(corpus_fails=True),
            "exits_unasked": dict(after_corpus="exits_unasked"),
            "ignores_stop": dict(after_corpus="ignores_stop"),
        }
        binaries = [self.target(name, **shape) for name, shape in cases.items()]
        binaries.append(self.target("passes"))
        # A grace of seconds: on a loaded machine a stand-in that does stop can
        # take more than half a second to answer its signal.
        code, out = self.smoke(binaries, "--jobs=5", "--budget=0.5", "--min-seconds=0.1", "--stop-grace=3")
        self.assertEqual(code, 1, out)
        failed = re.search(r"fuzz: failed: (.*)", out).group(1).split()
        self.assertCountEqual(failed, ["fuzz_" + name for name in cases], out)
        self.assertRegex(out, r"fuzz: fuzz_passes took")
        self.assertIn("heap-use-after-free", out)
        self.assertIn("a corpus input failed", out)
        self.assertIn("did not stop within 3 s of SIGUSR1", out)


    def test_a_target_below_its_coverage_floor_fails_with_its_name(self):
        # Coverage 10 while the corpus holds its seed, 2 once it is emptied.
        corpus = os.path.join(self.root, "fuzz", "module", "corpus", "seeded")
        binary = self.target("seeded", seeds=True, floor=9,
                             coverage=f'$([ -n "$(ls -A {corpus})" ] && echo 10 || echo 2)')
        with open(os.path.join(corpus, "seed"), "w") as stream:
            stream.write("seed")
        code, out = self.smoke([binary], "--budget=0", "--min-seconds=0")
        self.assertEqual(code, 0, out)
        self.assertIn("cov 10)", out)

        os.remove(os.path.join(corpus, "seed"))
        code, out = self.smoke([binary], "--budget=0", "--min-seconds=0")
        self.assertEqual(code, 1, out)
        self.assertIn("fuzz: fuzz_seeded failed: coverage after its corpus 2 is below its floor 9", out)
        self.assertIn("fuzz: failed: fuzz_seeded", out)

    def test_a_target_without_a_floor_fails_until_one_is_written(self):
        binary = self.target("new", floor=None, coverage="40")
        code, out = self.smoke([binary], "--budget=0", "--min-seconds=0")
        self.assertEqual(code, 1, out)
        self.assertIn("fuzz: fuzz_new failed: no coverage floor in " + self.floor_file("new"), out)
        self.assertIn("--write-floors", out)
        self.assertFalse(os.path.exists(self.floor_file("new")))

        code, out = self.smoke([binary], "--budget=0", "--min-seconds=0", "--write-floors")
        self.assertEqual(code, 0, out)
        with open(self.floor_file("new")) as stream:
            self.assertEqual(stream.read(), "36\n")
        # An existing floor is never changed by writing floors.
        with open(self.floor_file("new"), "w") as stream:
            stream.write("39\n")
        code, out = self.smoke([binary], "--budget=0", "--min-seconds=0", "--write-floors")
        self.assertEqual(code, 0, out)
        with open(self.floor_file("new")) as stream:
            self.assertEqual(stream.read(), "39\n")

    def test_seeds_that_lift_coverage_no_more_than_the_empty_input_fail_with_the_name(self):
        # A harness that refuses its seeds at its door: path code alone gives
        # 200 with the seeds and 198 from the empty input. Seeds that reach
        # the parser lift it well above.
        at_the_door = self.target("at_the_door", seeds=True, coverage="200", empty_coverage="198", floor=150)
        parses = self.target("parses", seeds=True, coverage="400", empty_coverage="200", floor=150)
        unseeded = self.target("unseeded", coverage="5", empty_coverage="5")
        for name in ("at_the_door", "parses"):
            with open(os.path.join(self.root, "fuzz", "module", "corpus", name, "seed"), "w") as stream:
                stream.write("seed")
        code, out = self.smoke([at_the_door, parses, unseeded], "--jobs=3", "--budget=0", "--min-seconds=0")
        self.assertEqual(code, 1, out)
        self.assertIn("fuzz: fuzz_at_the_door failed: its seeds reach coverage 200, the start input alone 198", out)
        self.assertEqual(re.search(r"fuzz: failed: (.*)", out).group(1).split(), ["fuzz_at_the_door"], out)
        self.assertRegex(out, r"fuzz: fuzz_parses took")
        # A target without seeds has no lift to measure.
        self.assertRegex(out, r"fuzz: fuzz_unseeded took")

    def test_corpus_inputs_longer_than_generated_ones_run_whole(self):
        binary = self.target("long_seed", seeds=True, coverage="10")
        with open(os.path.join(self.root, "fuzz", "module", "corpus", "long_seed", "big"), "wb") as stream:
            stream.write(b"x" * 5000)
        code, out = self.smoke([binary, self.target("short")], "--budget=0", "--min-seconds=0")
        self.assertEqual(code, 0, out)
        self.assertIn("-max_len=5000", self.noted("long_seed", ".args"))
        self.assertIn("-max_len=4096", self.noted("short", ".args"))


if __name__ == "__main__":
    unittest.main()
