#!/usr/bin/env python3
"""Runs `ferrowick-run extract --json` over a folder of article pages with their truth (the
extraction fixtures: SET/<id>.html.gz and SET/truth.json) and scores the contents with the
scoring tool given, as its README says (each content through the tool's html_to_text()).
Prints one JSON object: {SET: {"f1": .., "precision": .., "recall": .., "f1cjk": .., "pages": n}}.

  score_extraction.py PROGRAM PAGES_FOLDER SCORING_TOOL [SET ...]
"""
import gzip, json, os, runpy, subprocess, sys, tempfile, types


def main():
    # The scoring tool lives in the checkout: loading it must leave no
    # __pycache__ beside it.
    sys.dont_write_bytecode = True
    program, folder, tool = sys.argv[1:4]
    sets = sys.argv[4:] or ["zyte", "zh"]
    # The tool's functions, run from its file as a module that is not main.
    score = types.SimpleNamespace(**runpy.run_path(tool))
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        for name in sets:
            truth = json.load(open(os.path.join(folder, name, "truth.json"), encoding="utf-8"))
            files = []
            for key in sorted(truth):
                path = os.path.join(tmp, key + ".html")
                with gzip.open(os.path.join(folder, name, key + ".html.gz")) as src, open(path, "wb") as dst:
                    dst.write(src.read())
                files.append(path)
            run = subprocess.run([program, "extract", "--json", "--html"] + files,
                                 capture_output=True, check=True)
            pred = {}
            for line in run.stdout.decode("utf-8").splitlines():
                page = json.loads(line)
                key = os.path.basename(page["file"])[:-len(".html")]
                pred[key] = {"articleBody": score.html_to_text(page["content"])}
            keys = sorted(truth)
            words = score.score(truth, pred, keys, False)
            cjk = score.score(truth, pred, keys, True)
            out[name] = {"f1": words["f1"], "precision": words["precision"],
                         "recall": words["recall"], "f1cjk": cjk["f1"], "pages": len(keys)}
    print(json.dumps(out))


if __name__ == "__main__":
    main()
