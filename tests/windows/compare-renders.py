#!/usr/bin/env python3
"""Compares pairs of 32-bit float WAV files sample by sample.

    compare-renders.py LIMIT NAME A.wav B.wav [NAME A.wav B.wav ...]

Two samples agree when they differ by at most LIMIT or by one step of the 32-bit float they are
stored in (its last bit), whichever is more: where that step is coarser than LIMIT, computations
that agree to LIMIT can round to neighbouring floats, and the file cannot tell them closer.
Prints, for each pair, its largest difference, in value and in float steps, and how many samples
differ at all; exits 1 when any pair disagrees or differs in length, channels or rate."""
import math
import struct
import sys
from array import array


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            code, channels, rate = struct.unpack_from("<HHI", body)
            bits = struct.unpack_from("<H", body, 14)[0]
            if code == 0xFFFE:  # extensible: the sub-format's first two bytes are the code
                code = struct.unpack_from("<H", body, 24)[0]
            fmt = (code, channels, rate, bits)
        elif tag == b"data":
            samples = array("f")
            samples.frombytes(body[: len(body) // 4 * 4])
            if sys.byteorder != "little":
                samples.byteswap()
        at += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[0] != 3 or fmt[3] != 32:
        raise SystemExit(f"{path}: not a 32-bit float WAV file")
    return fmt, samples


def float_step(x):
    """The distance from a 32-bit float to the next one away from zero."""
    mantissa, exponent = math.frexp(abs(x))
    return math.ldexp(1.0, max(exponent - 24, -149)) if mantissa else math.ldexp(1.0, -149)


def main():
    if len(sys.argv) < 5 or (len(sys.argv) - 2) % 3 != 0:
        raise SystemExit(__doc__)
    limit = float(sys.argv[1])
    failed, worst_of_all = False, 0.0
    for i in range(2, len(sys.argv), 3):
        name, a_path, b_path = sys.argv[i:i + 3]
        (a_fmt, a), (b_fmt, b) = read_float_wav(a_path), read_float_wav(b_path)
        if a_fmt != b_fmt or len(a) != len(b):
            print(f"{name}: the files differ in format or length ({a_fmt}, {len(a)} against {b_fmt}, {len(b)})")
            failed = True
            continue
        worst, worst_steps, differing, disagreeing = 0.0, 0.0, 0, 0
        for x, y in zip(a, b):
            if x != y:
                difference = abs(x - y)
                differing += 1
                worst = max(worst, difference)
                worst_steps = max(worst_steps, difference / float_step(max(abs(x), abs(y))))
                disagreeing += difference > max(limit, float_step(max(abs(x), abs(y))))
        worst_of_all = max(worst_of_all, worst)
        if differing == 0:
            print(f"{name}: bit-identical")
        else:
            print(f"{name}: largest difference {worst:.3g} ({worst_steps:.3g} float steps), {differing} of {len(a)} samples differ"
                  + (f", {disagreeing} by more than the limit" if disagreeing else ""))
        failed |= disagreeing > 0
    print(f"largest difference of all: {worst_of_all:.3g} (limit {limit:g})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
