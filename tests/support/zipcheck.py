#!/usr/bin/env python3
"""Reads a ZIP archive with Python's own reader and reports it as JSON on standard output.

zipcheck.py ARCHIVE [--against DIR] [--no-data]
  names:   entry names in the order of the central directory
  utf8:    names whose general purpose bit 11 is not set
  zip64:   whether the archive needed ZIP64 end records (more than 65535 entries or offsets)
  big:     entries of 4 GiB or more with their sizes (offsets, crcs: their local headers and CRCs)
  errors:  with --against, every difference between the archive and DIR's content (names relative
           to DIR, folders with a trailing slash); --no-data compares names and sizes only
  bad:     the first entry whose CRC does not match (zipfile.testzip), unless --no-data
"""
import json
import os
import sys
import zipfile


def main():
    args = sys.argv[1:]
    archive = args[0]
    against = args[args.index("--against") + 1] if "--against" in args else None
    with_data = "--no-data" not in args
    out = {"names": [], "utf8": [], "big": [], "errors": [], "bad": None}
    with zipfile.ZipFile(archive) as z:
        infos = z.infolist()
        out["names"] = [i.filename for i in infos]
        out["utf8"] = [i.filename for i in infos if not i.flag_bits & 0x800]
        out["big"] = [[i.filename, i.file_size] for i in infos if i.file_size >= 1 << 32]
        out["methods"] = {i.filename: i.compress_type for i in infos}
        out["offsets"] = {i.filename: i.header_offset for i in infos if i.file_size >= 1 << 32}
        out["crcs"] = {i.filename: i.CRC for i in infos if i.file_size >= 1 << 32}
        if with_data:
            out["bad"] = z.testzip()
        if against is not None:
            expected = {}
            for root, dirs, files in os.walk(against):
                rel = os.path.relpath(root, against)
                for d in dirs:
                    expected[os.path.normpath(os.path.join(rel, d)) + "/"] = None
                for f in files:
                    expected[os.path.normpath(os.path.join(rel, f))] = os.path.join(root, f)
            seen = set()
            for i in infos:
                seen.add(i.filename)
                if i.filename not in expected:
                    out["errors"].append("unexpected " + i.filename)
                    continue
                path = expected[i.filename]
                if path is None:
                    continue
                if i.file_size != os.path.getsize(path):
                    out["errors"].append("size of " + i.filename)
                elif with_data:
                    with open(path, "rb") as f, z.open(i) as g:
                        while True:
                            a, b = f.read(1 << 20), g.read(1 << 20)
                            if a != b:
                                out["errors"].append("content of " + i.filename)
                                break
                            if not a:
                                break
            for name in expected:
                if name not in seen:
                    out["errors"].append("missing " + name)
    with open(archive, "rb") as f:
        f.seek(0, 2)
        size = f.tell()
        f.seek(max(0, size - 65536 - 22 - 20))
        out["zip64"] = b"PK\x06\x07" in f.read()
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
