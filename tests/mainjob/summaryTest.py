#!/usr/bin/env python3
"""The main job's summary (scripts/summary.py) on a small dump: named views, not the keys of the
"scenes" object; shown nodes that hold triangles, not empty ones; deletions as applied, not as
nodes deleted (an id deleted twice, one never made)."""
import pathlib
import subprocess
import sys

script, dump = sys.argv[1], pathlib.Path(__file__).with_name("summaryDump.json")
expected = [
    "/models/studio.json: 3 batches, 6 nodes (2 shown with triangles, 2 duplicates), 28 triangles shown, "
    "2 materials, 3 deletions applied, 2 lights, 1 named view",
    "  material Material_19: colour #C81E1E",
    "/models/engine.glb: 1 batch, 1 node (1 shown with triangles, 0 duplicates), 1 triangle shown, "
    "0 materials, 0 deletions applied, 0 lights, 0 named views",
]
printed = subprocess.run([sys.executable, script, str(dump)], capture_output=True, text=True, check=True).stdout
if printed.splitlines() != expected:
    sys.exit("expected:\n" + "\n".join(expected) + "\nprinted:\n" + printed)
