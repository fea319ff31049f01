#!/usr/bin/env python3
"""Whole runs of qvksva on inputs that once took time growing with the square of their size,
each at a size N and at 2N, for two or more builds taking turns run after run: the wall
seconds (median) of each build and size, and their ratio 2N/N (2 for a linear road, 4 for a
quadratic one). A road that refuses its input at once shows as a fast run with status 1 or 2.

    slow_inputs_bench.py [-n RUNS] [-x] [-c CASE,...] NAME=QVKSVA NAME=QVKSVA ...

Cases (N / 2N; -x doubles both, to the sizes that once took the longest):
  project-attributes  a project file whose AppSaveVersion element holds 40,000 / 80,000 attributes
                      (qvksva FILE.kvx: the file is read before the window is wanted)
  table-checks        one table of 10,000 / 20,000 named CHECK constraints, each changed
  table-indexes       one table of 20,000 / 40,000 indexes, each changed
  referenced-table    a table referenced by 5,000 / 10,000 foreign keys, rebuilt
  key-store           a key store of 29 / 58 MB read at the start of a batch run (not doubled)
The table cases compare and write the full change script (-batch ... -t '\\FULL SCRIPT' -g)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def project_file(path, n):
    attrs = ' '.join('a%d="x"' % i for i in range(n))
    with open(path, 'w') as f:
        f.write('<?xml version="1.0"?>\n<KestrovaProject><AppSaveVersion Major="2" Minor="3" %s/>'
                '<SourceDBRef RefText="s.sql"/><TargetDBRef RefText="t.sql"/></KestrovaProject>\n' % attrs)


def table_checks(source, target, n):
    for path, op in ((source, '>'), (target, '>=')):
        with open(path, 'w') as f:
            f.write('CREATE TABLE dbo.T (c int NULL')
            for i in range(n):
                f.write(',\r\n  CONSTRAINT ck_%d CHECK (c %s %d)' % (i, op, i))
            f.write(')\r\nGO\r\n')


def table_indexes(source, target, n):
    for path, column in ((source, 'c'), (target, 'd')):
        with open(path, 'w') as f:
            f.write('CREATE TABLE dbo.T (c int NULL, d int NULL)\r\nGO\r\n')
            for i in range(n):
                f.write('CREATE INDEX ix_%d ON dbo.T (%s)\r\nGO\r\n' % (i, column))


def referenced_table(source, target, n):
    for path, kind in ((source, 'bigint'), (target, 'int')):
        with open(path, 'w') as f:
            f.write('CREATE TABLE dbo.P (id int NOT NULL CONSTRAINT pk_p PRIMARY KEY, v %s NULL)\r\nGO\r\n' % kind)
            for i in range(n):
                f.write('CREATE TABLE dbo.C%d (id int NULL CONSTRAINT fk_%d REFERENCES dbo.P (id))\r\nGO\r\n' % (i, i))


def key_store(folder, megabytes):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'HKEY_CURRENT_USER.reg'), 'w') as f:
        f.write('Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Bulk]\n')
        line = '"v%%d"="%s"\n' % ('x' * 48)
        i = 0
        written = 0
        while written < megabytes << 20:
            text = line % i
            f.write(text)
            written += len(text)
            i += 1


CASES = {
    'project-attributes': (40000, 80000),
    'table-checks': (10000, 20000),
    'table-indexes': (20000, 40000),
    'referenced-table': (5000, 10000),
    'key-store': (29, 58),
}


def make(case, size, folder):
    """The folder's inputs for the case; the arguments after the program and the key-store folder."""
    os.makedirs(folder, exist_ok=True)
    registry = os.path.join(folder, 'registry')
    if case == 'project-attributes':
        project_file(os.path.join(folder, 'p.kvx'), size)
        return ['p.kvx'], registry
    if case == 'key-store':
        key_store(registry, size)
        with open(os.path.join(folder, 's.sql'), 'w') as f:
            f.write('CREATE TABLE dbo.T (c int NULL)\r\nGO\r\n')
        shutil.copy(os.path.join(folder, 's.sql'), os.path.join(folder, 't.sql'))
        return ['-batch', 's.sql', 't.sql', '-o', 'r.txt', '-e', 'e.txt'], registry
    {'table-checks': table_checks, 'table-indexes': table_indexes, 'referenced-table': referenced_table}[case](
        os.path.join(folder, 's.sql'), os.path.join(folder, 't.sql'), size)
    return ['-batch', 's.sql', 't.sql', '-o', 'r.txt', '-e', 'e.txt', '-t', '\\FULL SCRIPT', '-g', 'g.sql',
            '-autodefaults'], registry


def main(argv):
    runs = 3
    cases = list(CASES)
    programs = []
    i = 0
    while i < len(argv):
        if argv[i] == '-n' and i + 1 < len(argv):
            runs = int(argv[i + 1])
            i += 2
            continue
        if argv[i] == '-x':
            for case in CASES:
                if case != 'key-store':
                    CASES[case] = tuple(2 * size for size in CASES[case])
            i += 1
            continue
        if argv[i] == '-c' and i + 1 < len(argv):
            cases = argv[i + 1].split(',')
            i += 2
            continue
        name, sep, program = argv[i].partition('=')
        if not sep or not os.path.exists(program):
            sys.exit(__doc__)
        programs.append((name, os.path.abspath(program)))
        i += 1
    if not programs or any(c not in CASES for c in cases):
        sys.exit(__doc__)
    work = tempfile.mkdtemp(prefix='qv_slow_inputs.')
    try:
        print('%-20s %-6s' % ('case', 'size') + ''.join('%14s %6s' % (name, 'exit') for name, _ in programs))
        for case in cases:
            medians = {}
            for size in CASES[case]:
                folder = os.path.join(work, '%s-%d' % (case, size))
                arguments, registry = make(case, size, folder)
                env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
                env['QV_REGISTRY_DIR'] = registry
                env['XDG_DATA_HOME'] = os.path.join(folder, 'data')
                seconds = {name: [] for name, _ in programs}
                status = {}
                for turn in range(runs):
                    first = turn % len(programs)
                    for name, program in programs[first:] + programs[:first]:
                        start = time.monotonic()
                        run = subprocess.run([program] + arguments, cwd=folder, env=env, capture_output=True)
                        seconds[name].append(time.monotonic() - start)
                        status[name] = run.returncode
                row = '%-20s %-6d' % (case, size)
                for name, _ in programs:
                    medians[(name, size)] = statistics.median(seconds[name])
                    row += '%14.2f %6d' % (medians[(name, size)], status[name])
                print(row, flush=True)
                shutil.rmtree(folder)
            small, large = CASES[case]
            print('%-20s %-6s' % (case, '2N/N') +
                  ''.join('%14.2f %6s' % (medians[(name, large)] / max(medians[(name, small)], 1e-3), '')
                          for name, _ in programs), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main(sys.argv[1:])
