#!/usr/bin/env python3
"""Runs two or more builds of one benchmark program in turns, run after run, so that a busy
machine slows them alike, and prints the median of every figure side by side. Each round
starts with the next program in turn: a program that runs right after another one gets the
memory that one has just given back, which the machine hands out faster than memory it has
not used for a while, so always starting with the same program would slow that one alone
(give an even number of runs with two programs to let each start equally often).

    alternate_runs.py [-n RUNS] NAME=PROGRAM NAME=PROGRAM ... -- ARGUMENTS

A PROGRAM may be a command with words of its own ("NAME=WRAPPER PROGRAM"), split as a shell
splits it.

Figures are read from each run's output: the key=value words a program prints (as
text_compare_bench does), or, for a Google Benchmark program (give it
--benchmark_format=json), per benchmark its MB/s over wall time and over processor time."""
import json
import shlex
import statistics
import subprocess
import sys


def figures(output):
    found = {}
    text = output.strip()
    if text.startswith('{'):
        for b in json.loads(text).get('benchmarks', []):
            name = b['name']
            mb = b.get('file_MB')
            if mb is not None:
                scale = {'ns': 1e-9, 'us': 1e-6, 'ms': 1e-3, 's': 1.0}[b.get('time_unit', 'ns')]
                found[name + ' MB/s(wall)'] = mb / (b['real_time'] * scale)
                found[name + ' MB/s(cpu)'] = mb / (b['cpu_time'] * scale)
            if 'peak_growth_MB' in b:
                found[name + ' peak_growth_MB'] = b['peak_growth_MB']
        return found
    for word in text.split():
        key, sep, value = word.partition('=')
        if sep:
            try:
                found[key] = float(value)
            except ValueError:
                pass
    return found


def main(argv):
    runs = 9
    programs = []
    if '--' in argv:
        split = argv.index('--')
        own, arguments = argv[:split], argv[split + 1:]
    else:
        own, arguments = argv, []
    i = 0
    while i < len(own):
        if own[i] == '-n' and i + 1 < len(own):
            runs = int(own[i + 1])
            i += 2
            continue
        name, sep, program = own[i].partition('=')
        if not sep:
            sys.exit(__doc__)
        programs.append((name, program))
        i += 1
    if len(programs) < 2:
        sys.exit(__doc__)
    values = {name: {} for name, _ in programs}
    for turn in range(runs):
        first = turn % len(programs)
        for name, program in programs[first:] + programs[:first]:
            run = subprocess.run(shlex.split(program) + arguments, capture_output=True, text=True)
            if run.returncode != 0:
                sys.exit('%s failed (status %d):\n%s' % (program, run.returncode, run.stderr))
            for key, value in figures(run.stdout + '\n' + run.stderr).items():
                values[name].setdefault(key, []).append(value)
    keys = []
    for name, _ in programs:
        keys += [k for k in values[name] if k not in keys]
    print('medians of %d runs each, taking turns (the lowest and highest run in brackets)' % runs)
    print('%-48s' % 'figure' + ''.join('%26s' % name for name, _ in programs))
    for key in keys:
        row = '%-48s' % key
        for name, _ in programs:
            v = values[name].get(key)
            row += '%26s' % ('%.3f [%.3f-%.3f]' % (statistics.median(v), min(v), max(v)) if v else '-')
        print(row)


if __name__ == '__main__':
    main(sys.argv[1:])
