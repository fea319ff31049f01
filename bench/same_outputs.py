#!/usr/bin/env python3
"""Runs two builds of qvksva over every ordered pair of the corpus scripts and the two
examples (-batch with the full change script generated, -disablewarnings so that a script that
drops tables with rows is still written) and says whether the reports, error
files and change scripts are byte for byte the same, the date lines and the private temporary
folder masked.
  bench/same_outputs.py OLD_QVKSVA NEW_QVKSVA [CORPUS_DIR]"""
import itertools, os, re, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
corpus = sys.argv[3] if len(sys.argv) > 3 else os.path.join(here, '..', '..', 'shared', 'corpus')
scripts = sorted(os.path.join(corpus, f) for f in os.listdir(corpus) if f.endswith('.sql'))
pairs = list(itertools.product(scripts, repeat=2))
pairs.append((os.path.join(here, '..', 'examples', 'source.sql'), os.path.join(here, '..', 'examples', 'target.sql')))
DATE = re.compile(rb'(Comparison Report|Error Output File|Generated|Date|on) ?[-:]? ?\d{4}/\d\d/\d\d \d\d:\d\d(:\d\d)?')

def run(program, source, target, work):
    env = dict(os.environ, QV_REGISTRY_DIR=os.path.join(work, 'registry'), XDG_CONFIG_HOME=os.path.join(work, 'config'),
               TMPDIR=os.path.join(work, 'tmp'), HOME=work)
    os.makedirs(env['TMPDIR'], exist_ok=True)
    out = {}
    r = subprocess.run([program, '-batch', source, target, '-o', 'report.txt', '-e', 'errors.txt',
                        '-transform', '\\FULL SCRIPT', '-generatesql', 'change.sql', '-disablewarnings'],
                       cwd=work, env=env, capture_output=True)
    out['exit'] = str(r.returncode).encode()
    out['stderr'] = r.stderr
    for name in ('report.txt', 'errors.txt', 'change.sql'):
        path = os.path.join(work, name)
        data = open(path, 'rb').read() if os.path.exists(path) else b'(none)'
        data = DATE.sub(rb'\1 <date>', data).replace(env['TMPDIR'].encode(), b'<tmp>').replace(work.encode(), b'<work>')
        out[name] = data
        if os.path.exists(path): os.remove(path)
    out['stderr'] = DATE.sub(rb'\1 <date>', out['stderr']).replace(work.encode(), b'<work>')
    return out

differ = 0
with tempfile.TemporaryDirectory() as w1, tempfile.TemporaryDirectory() as w2:
    for source, target in pairs:
        a, b = run(old, source, target, w1), run(new, source, target, w2)
        bad = [k for k in a if a[k] != b[k]]
        label = os.path.basename(source) + ' / ' + os.path.basename(target)
        if bad:
            differ += 1
            print('DIFFERENT  ' + label + ': ' + ', '.join(bad))
        else:
            print('same       ' + label + ' (exit ' + a['exit'].decode() + ', change script ' + str(len(a['change.sql'])) + ' bytes)')
print(f'{len(pairs) - differ} of {len(pairs)} pairs the same')
sys.exit(1 if differ else 0)
