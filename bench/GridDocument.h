// Scene files for the benchmarks: `objects` mesh objects named "o0", "o1", ... with the ids of
// gridObjectId on the default layer, each a flat grid of `trianglesPerObject` triangles (a multiple of 2) with a normal and a
// texture coordinate per vertex, side by side so that none overlaps another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct GridShape {
    int columns = 0; // quads along x
    int rows = 0;    // quads along y
    uint64_t vertices() const { return uint64_t(columns + 1) * uint64_t(rows + 1); }
    uint64_t triangles() const { return 2 * uint64_t(columns) * uint64_t(rows); }
    // What one object's mesh puts on the wire: positions, normals and uvs per vertex, 3 indices a triangle.
    uint64_t meshBytes() const { return vertices() * (3 + 3 + 2) * sizeof(float) + triangles() * 3 * sizeof(int32_t); }
};

// The most square grid of `triangles` triangles with at most 100 quads a row.
GridShape gridFor(uint64_t triangles);

// The id of object `index`: commands name objects by id at once, by name only after a search.
std::string gridObjectId(size_t index);

void writeGridDocument(const std::filesystem::path& file, size_t objects, const GridShape& shape);
