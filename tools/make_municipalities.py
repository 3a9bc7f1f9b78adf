#!/usr/bin/env python3
"""Writes the municipalities shipped with a fresh archive from the ISTAT list.

Keeps the name, the ISTAT code, region, province and cadastral code of each municipality and drops the
postcodes, whose licence does not allow shipping them.

    tools/make_municipalities.py ../shared/data/comuni.json assets/ProgramFolder/Data/comuni.json
"""
import json
import sys

KEEP = ("nome", "codice", "regione", "provincia", "sigla", "codiceCatastale")


def main(src, dst):
    with open(src, encoding="utf-8") as f:
        rows = json.load(f)
    out = [{k: r[k] for k in KEEP if k in r} for r in rows]
    with open(dst, "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")
    print(f"{len(out)} municipalities written to {dst}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
