"""The baseline of html_select_bench: Scrapy's selector library (Debian
python3-parsel) parsing each page, running one CSS selector and serialising
its first match, over the pages of a folder (UTF-8 files), `repeats` times.
Prints the seconds of the timed loop alone (reading the files is not timed).
    python3 parsel_baseline.py FOLDER SELECTOR REPEATS
"""
import os
import sys
import time

from parsel import Selector

folder, css, repeats = sys.argv[1], sys.argv[2], int(sys.argv[3])
pages = []
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
        pages.append(f.read())
start = time.perf_counter()
for _ in range(repeats):
    for page in pages:
        Selector(text=page).css(css).get()
print(time.perf_counter() - start)
