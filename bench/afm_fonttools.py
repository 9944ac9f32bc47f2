"""fontTools' afmLib over the same AFM files as bench_afm_bench, one pass.

Usage: afm_fonttools.py parse|roundtrip OUTDIR FILE...
parse reads every file; roundtrip reads every file and writes it into OUTDIR.
Prints the seconds the pass took on the clock and of processor time
(module import not included), then the indices of the files afmLib refused
(it takes no fractional widths); the time it spent on those up to the
refusal is counted."""

import os
import sys
import time

from fontTools import afmLib


def main():
    mode, outdir, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    refused = []
    start = time.perf_counter()
    cpu = time.process_time()
    for i, path in enumerate(files):
        try:
            afm = afmLib.AFM(path)
        except afmLib.error:
            refused.append(str(i))
            continue
        if mode == "roundtrip":
            afm.write(os.path.join(outdir, "%d.afm" % i))
    print("%.6f %.6f %s" % (time.perf_counter() - start, time.process_time() - cpu, " ".join(refused)))


main()
