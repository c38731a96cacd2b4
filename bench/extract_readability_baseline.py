#!/usr/bin/env python3
"""The baseline of extract_pages_bench: readability-lxml (Debian python3-readability) over the
same pages on one thread, Document(html).summary() each, as many rounds as fit in about
`seconds`. Prints pages per second.

  extract_readability_baseline.py SECONDS PAGE.html.gz ...
"""
import gzip, sys, time

from readability import Document


def main():
    seconds = float(sys.argv[1])
    pages = [gzip.open(p).read() for p in sys.argv[2:]]
    done = 0
    start = time.perf_counter()
    while True:
        for html in pages:
            Document(html).summary()
        done += len(pages)
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            break
    print(done / elapsed)


if __name__ == "__main__":
    main()
