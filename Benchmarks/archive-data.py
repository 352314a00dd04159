#!/usr/bin/env python3
"""Writes a browser-like profile for the archive benchmark: 5,000 files, about 200 MB in
all, half of them compressible text and half random bytes (cached images and the like),
in nested folders. Usage: archive-data.py <folder> [files] [megabytes]"""
import os
import random
import sys

root = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
total = (int(sys.argv[3]) if len(sys.argv) > 3 else 200) * 1000 * 1000
rng = random.Random(42)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 10))) for _ in range(2000)]
average = total // count
for i in range(count):
    folder = os.path.join(root, "Default", "Cache" if i % 3 == 0 else "Storage", "d%02d" % (i % 50))
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(average // 2, average * 3 // 2)
    if i % 2 == 0:
        data = rng.randbytes(size)
    else:
        parts, length = [], 0
        while length < size:
            word = rng.choice(words) + b" "
            parts.append(word)
            length += len(word)
        data = b"".join(parts)[:size]
    with open(os.path.join(folder, "f%05d.bin" % i), "wb") as out:
        out.write(data)
