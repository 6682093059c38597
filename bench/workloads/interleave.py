# Runs each workload of this folder in tarnwell, in CPython and, where the same work can be
# written in Lua, in Lua 5.4, by turns: one warm-up round and then the timed rounds, the
# programs taking turns at going first. Prints the medians, the ratio of tarnwell's median
# to each peer's, the range of the ratios of single rounds, whether each ratio meets its
# target, and whether all outputs were identical. Exits with 1 when a program failed or
# the outputs differed; a missed target is reported, not a failure.
#   python3 interleave.py TARNWELL PYTHON LUA FOLDER WORK TREE TEXTTREE ROUNDS
# TREE is the sized tree of the per-file sums, TEXTTREE the tree of text files that the
# per-file reading goes through; the others run over the empty directory WORK/empty.
import os
import statistics
import subprocess
import sys
import time

tarnwell, python, lua, folder, work, tree, text_tree = sys.argv[1:8]
rounds = int(sys.argv[8])
empty = f"{work}/empty"

# The ratio to CPython should be at most 1.00 everywhere, the ratio to Lua at most 1.50,
# and for the start-up at most 1.20.
TARGETS = {"python": 1.00, "lua": 1.50}
STARTUP_TARGETS = {"python": 1.00, "lua": 1.20}
# A start-up is too short to time alone: a round times that many runs in a row.
STARTUP_RUNS = 20


def files_of_tree(root):
    return sum(len(names) for _, _, names in os.walk(root))


def command_file(name):
    return [tarnwell, "-q", f"{folder}/{name}.twl", empty]


def twins(name, *arguments):
    """The CPython and Lua programs of a workload, each given the same arguments."""
    return {"python": [python, f"{folder}/{name}.py", *arguments],
            "lua": [lua, f"{folder}/{name}.lua", *arguments]}


# Name, the number of runs a round times, tarnwell's command, the peers' commands and the
# targets. The command files that do all their work in beforeFilePass run over an empty
# directory. Lua has no directory walk and no file status of its own: the per-file sums
# have no Lua twin, and the Lua twin of the per-file reading takes its paths from find.
WORKLOADS = [
    ("start-up (empty processFile, no files)", STARTUP_RUNS, command_file("startup"),
     {"python": [python, "-c", ""], "lua": [lua, "-e", ""], "true": ["/bin/true"]},
     STARTUP_TARGETS),
    ("calls, STRING parameters and results (500k calls)", 1, command_file("calls"),
     twins("calls"), TARGETS),
    ("SWITCH of 20 number arms (200k turns)", 1, command_file("switch"),
     twins("switch"), TARGETS),
    ("state machine, SWITCH on strings and numbers (228k characters)", 1,
     command_file("machine"), twins("machine"), TARGETS),
    ("deep recursion, small calls (382k calls)", 1, command_file("recursion"),
     twins("recursion"), TARGETS),
    ("loops over locals (850k steps)", 1, command_file("locals"), twins("locals"), TARGETS),
    ("fields by pos and copy (100k fields)", 1, command_file("fields"),
     twins("fields"), TARGETS),
    (f"per-file reading by lines and characters ({files_of_tree(text_tree):,} files)", 1,
     [tarnwell, "-q", f"{folder}/reading.twl", text_tree, "/R"],
     twins("reading", text_tree), TARGETS),
    (f"per-file sums ({files_of_tree(tree):,} files)", 1,
     [tarnwell, "-q", f"{folder}/files.twl", tree, "/R"],
     {"python": [python, f"{folder}/files.py", tree]}, TARGETS),
]


def timed(command, runs):
    """The time of one run (the mean of `runs` runs in a row) and its output."""
    start = time.perf_counter()
    for _ in range(runs):
        done = subprocess.run(command, capture_output=True, text=True, timeout=600)
        if done.returncode != 0 or done.stderr:
            sys.exit(f"{' '.join(command)} failed (exit {done.returncode}):\n"
                     f"{done.stdout}{done.stderr}")
    return (time.perf_counter() - start) / runs, done.stdout


def measure(runs, commands):
    """Times of each program by label, and whether all wrote the same output. /bin/true
    writes nothing and is left out of the comparison of outputs."""
    times = {label: [] for label in commands}
    outputs = set()
    labels = list(commands)
    for round in range(rounds + 1):
        turn = round % len(labels)
        for label in labels[turn:] + labels[:turn]:
            elapsed, output = timed(commands[label], runs)
            if label != "true":
                outputs.add(output)
            if round:
                times[label].append(elapsed)
    return times, len(outputs) == 1, output


def milliseconds(seconds):
    return f"{seconds * 1000:.1f} ms" if seconds < 0.01 else f"{seconds * 1000:.0f} ms"


def report(name, times, targets):
    own = times["tarnwell"]
    own_median = statistics.median(own)
    parts, verdicts = [], []
    for label, peer in times.items():
        if label in ("tarnwell", "true"):
            continue
        peer_median = statistics.median(peer)
        ratio = own_median / peer_median
        singles = [o / p for o, p in zip(own, peer)]
        parts.append(f"{label} {milliseconds(peer_median)} (ratio {ratio:.2f}, "
                     f"rounds {min(singles):.2f} to {max(singles):.2f})")
        verdict = "met" if ratio <= targets[label] else f"MISSED by {ratio / targets[label]:.2f}x"
        verdicts.append(f"{label} <= {targets[label]:.2f} {verdict}")
    print(f"{name}: tarnwell {milliseconds(own_median)}; " + ", ".join(parts))
    print(f"  targets: {'; '.join(verdicts)}")
    if "true" in times:
        # What is left when the cost of starting any program, timed as /bin/true, is taken
        # off: the program's own start-up.
        spawn = statistics.median(times["true"])
        own_part = ", ".join(
            f"{label} {(statistics.median(times[label]) - spawn) * 1000:.2f} ms "
            f"(ratio {(own_median - spawn) / (statistics.median(times[label]) - spawn):.2f})"
            for label in times if label not in ("tarnwell", "true"))
        print(f"  less /bin/true ({milliseconds(spawn)}): tarnwell "
              f"{(own_median - spawn) * 1000:.2f} ms; {own_part}")


failed = False
for name, runs, own, peers, targets in WORKLOADS:
    commands = {"tarnwell": own, **peers}
    times, same, output = measure(runs, commands)
    report(name, times, targets)
    last = (output.strip().splitlines() or [""])[-1]
    print(f"  output identical: {'yes' if same else 'NO'}; last line: {last}")
    failed = failed or not same
sys.exit(1 if failed else 0)
