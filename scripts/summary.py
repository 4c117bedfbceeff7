#!/usr/bin/env python3
"""The main job's summary of a renderer dump (v7ireduz --dump): a line a document, then the
colour of the material the job edits."""
import json
import sys


def count(n, one, many=None):
    return f"{n} {one if n == 1 else many or one + 's'}"


def summary(dump):
    lines = []
    for doc in dump["documents"]:
        nodes = doc.get("nodes", [])
        # Meshes shared by duplicates are written once; the other holders name that node.
        meshes = {n["id"]: n["meshes"] for n in nodes if "meshes" in n}

        def triangles(node):
            return sum(m["triangleCount"] for m in meshes.get(node["id"], meshes.get(node.get("meshesOf"), [])))

        shown = [n for n in nodes if n.get("flag") and triangles(n) > 0]
        named_views = (doc.get("scenes") or {}).get("list", [])
        lines.append(
            f'{doc["document"]}: {count(doc.get("batches", 0), "batch", "batches")}, '
            f'{count(len(nodes), "node")} ({len(shown)} shown with triangles, '
            f'{count(sum(1 for n in nodes if "meshesOf" in n), "duplicate")}), '
            f'{count(sum(triangles(n) for n in shown), "triangle")} shown, {count(len(doc.get("materials", [])), "material")}, '
            f'{count(len(doc.get("deletions", [])), "deletion")} applied, {count(len(doc.get("lights") or []), "light")}, '
            f'{count(len(named_views), "named view")}')
        for material in doc.get("materials", []):
            props = {p["name"]: p["value"] for p in material["properties"]}
            if props.get("name") == "Material_19":
                lines.append(f'  material {props["name"]}: colour {props.get("Diffuse (Color)")}')
    return lines


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as f:
        print("\n".join(summary(json.load(f))))
