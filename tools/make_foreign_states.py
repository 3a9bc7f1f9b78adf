#!/usr/bin/env python3
"""Writes the foreign states built into the archive library from the ISTAT list of foreign territorial units.

Keeps the name and the code that takes a municipality's cadastral code in the tax code of a person born
abroad ("Z" and three digits); states that no longer exist are kept, since people born there keep their
code.

    tools/make_foreign_states.py ../shared/data/stati_esteri.json src/archive/data/stati_esteri.json
"""
import json
import sys

KEEP = ("nome", "codiceCatastale")


def main(src, dst):
    with open(src, encoding="utf-8") as f:
        rows = json.load(f)
    out = [{k: r[k] for k in KEEP} for r in rows if r.get("nome") and r.get("codiceCatastale")]
    with open(dst, "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")
    print(f"{len(out)} foreign states written to {dst}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
