#!/usr/bin/env python3
"""Runs a full change script benchmark program (bench/qv_fullscript_bench of any build, older
ones too, which print only their phase lines) with the arguments given, and prints for each
shape and size the figures the script is held to as key=value words, all read from the phase
lines alike: processor time of the comparison (read, compare and report) and of the script,
the whole against the comparison, and peak memory per byte of the two scripts read (the
source of SIZE MB, and for "changed" a target of the same size).

    bench/fullscript_phases.py PROGRAM [ARGUMENTS]

Builds in turn, as alternate_runs.py runs them (a build that takes no shape argument runs
both shapes: give it only the sizes):
    bench/alternate_runs.py -n 4 "old=bench/fullscript_phases.py OLD/bench/qv_fullscript_bench" \\
        "new=bench/fullscript_phases.py NEW/bench/qv_fullscript_bench" -- 10 20"""
import re
import subprocess
import sys

PHASE = re.compile(r'^(\w+)\s+(\d+) MB\s+(\w+)\s+[\d.]+ s\s+\S+ s/MB\s+cpu\s+([\d.]+) s\s+peak\s+(\d+) MB')


def main(argv):
    if not argv:
        sys.exit(__doc__)
    run = subprocess.run(argv, capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stderr)
        sys.exit(run.returncode)
    cases = {}
    for line in run.stdout.splitlines():
        m = PHASE.match(line)
        if not m or m.group(2) == '0':
            continue
        shape, mb, phase, cpu, peak = m.group(1), int(m.group(2)), m.group(3), float(m.group(4)), int(m.group(5))
        case = cases.setdefault((shape, mb), {'comparison': 0.0, 'script': None, 'comparison_peak': 0, 'peak': 0})
        if phase in ('read', 'compare', 'report'):
            case['comparison'] += cpu
            case['comparison_peak'] = peak
        if phase == 'script':
            case['script'] = cpu
        case['peak'] = max(case['peak'], peak)
    words = []
    for (shape, mb), case in cases.items():
        if case['script'] is None or case['comparison'] <= 0:
            continue
        input_mb = mb * (2 if shape == 'changed' else 1)
        key = '%s_%dMB_' % (shape, mb)
        words += [key + 'comparison_cpu_s=%.3f' % case['comparison'], key + 'script_cpu_s=%.3f' % case['script'],
                  key + 'whole_per_comparison=%.3f' % ((case['comparison'] + case['script']) / case['comparison']),
                  key + 'script_cpu_s_per_MB=%.4f' % (case['script'] / mb),
                  key + 'peak_B_per_byte=%.2f' % (case['peak'] / input_mb),
                  key + 'script_peak_growth_B_per_byte=%.2f' % ((case['peak'] - case['comparison_peak']) / input_mb)]
    print(' '.join(words))


if __name__ == '__main__':
    main(sys.argv[1:])
