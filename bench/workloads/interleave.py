# Runs each workload of this folder in tarnwell and in CPython by turns, one warm-up round
# and then the timed rounds, the two taking turns at going first; prints the medians, the
# ratio of the medians and the range of the ratios of single rounds, and whether the two
# outputs were identical. Exits with 1 when a program failed or the outputs differed.
#   python3 interleave.py TARNWELL PYTHON FOLDER WORK FILES ROUNDS
import statistics
import subprocess
import sys
import time

tarnwell, python, folder, work, files, rounds = sys.argv[1:6] + [int(sys.argv[6])]
empty = f"{work}/empty"
tree = f"{work}/tree"

# Name, tarnwell's command, python's command. The command files that do all their work in
# beforeFilePass run over an empty directory.
WORKLOADS = [
    ("calls, STRING parameters (500k calls)",
     [tarnwell, "-q", f"{folder}/calls.twl", empty], [python, f"{folder}/calls.py"]),
    ("SWITCH of 20 arms (200k turns)",
     [tarnwell, "-q", f"{folder}/switch.twl", empty], [python, f"{folder}/switch.py"]),
    ("fields by pos and copy (100k fields)",
     [tarnwell, "-q", f"{folder}/fields.twl", empty], [python, f"{folder}/fields.py"]),
    (f"per-file sums ({int(files):,} files)",
     [tarnwell, "-q", f"{folder}/files.twl", tree, "/R"], [python, f"{folder}/files.py", tree]),
]

def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    elapsed = time.perf_counter() - start
    if done.returncode != 0 or done.stderr:
        sys.exit(f"{' '.join(command)} failed (exit {done.returncode}):\n{done.stdout}{done.stderr}")
    return elapsed, done.stdout

def measure(own, peer):
    own_times, peer_times, outputs = [], [], set()
    for round in range(rounds + 1):
        pair = [(own, own_times), (peer, peer_times)]
        for command, times in pair if round % 2 else reversed(pair):
            elapsed, output = timed(command)
            outputs.add(output)
            if round:
                times.append(elapsed)
    return own_times, peer_times, len(outputs) == 1, output

failed = False
for name, own, peer in WORKLOADS:
    own_times, peer_times, same, output = measure(own, peer)
    ratios = [o / p for o, p in zip(own_times, peer_times)]
    own_median, peer_median = statistics.median(own_times), statistics.median(peer_times)
    last = (output.strip().splitlines() or [""])[-1]
    print(f"{name}: tarnwell {own_median * 1000:.0f} ms, python {peer_median * 1000:.0f} ms, "
          f"ratio {own_median / peer_median:.2f} (rounds {min(ratios):.2f} to {max(ratios):.2f})")
    print(f"  output identical: {'yes' if same else 'NO'}; last line: {last}")
    failed = failed or not same
sys.exit(1 if failed else 0)
