/*
 * Writes benchmark scene files as JSON. gridFor picks a grid of quads for a triangle count, and
 * gridObjectId gives each object a fixed UUID-shaped id. writeGridDocument lays out identical
 * grids apart from each other: it builds the normal, uv and face text once and only the vertex
 * text per object.
 */
#include "GridDocument.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

GridShape gridFor(uint64_t triangles)
{
    const uint64_t quads = std::max<uint64_t>(triangles / 2, 1);
    GridShape shape;
    shape.columns = static_cast<int>(std::min<uint64_t>(quads, 100));
    // Steps down to the largest divisor of quads not above 100, and always stops by 1. For
    // example, 10 triangles give 5 quads in 5 columns and 1 row, while 202 triangles give 101
    // quads in 1 column and 101 rows.
    while (quads % static_cast<uint64_t>(shape.columns) != 0)
        --shape.columns;
    shape.rows = static_cast<int>(quads / static_cast<uint64_t>(shape.columns));
    return shape;
}

std::string gridObjectId(size_t index)
{
    char id[40];
    // The 12 hex digits hold index + 1, so index 0 gives ...-000000000001.
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012zx", index + 1);
    return id;
}

void writeGridDocument(const std::filesystem::path& file, size_t objects, const GridShape& shape)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    // Every object has the same mesh apart from its place: write its arrays once, as text.
    std::string normals;
    std::string uvs;
    std::string faces;
    for (int r = 0; r <= shape.rows; ++r) {
        for (int c = 0; c <= shape.columns; ++c) {
            normals += normals.empty() ? "[0,0,1]" : ",[0,0,1]";
            uvs += (uvs.empty() ? "[" : ",[") + std::to_string(c) + "," + std::to_string(r) + "]";
        }
    }
    for (int r = 0; r < shape.rows; ++r) {
        for (int c = 0; c < shape.columns; ++c) {
            // Vertices run row by row, columns + 1 to a row, so b is the vertex above a. With 5
            // columns the first quad gives [0,1,7],[0,7,6].
            const int a = r * (shape.columns + 1) + c;
            const int b = a + shape.columns + 1;
            faces += (faces.empty() ? "[" : ",[") + std::to_string(a) + "," + std::to_string(a + 1) + "," +
                     std::to_string(b + 1) + "],[" + std::to_string(a) + "," + std::to_string(b + 1) + "," +
                     std::to_string(b) + "]";
        }
    }
    out << "{\"rhinohostScene\": 1, \"units\": \"millimeters\", \"objects\": [\n";
    std::string vertices;
    for (size_t i = 0; i < objects; ++i) {
        // Objects in rows of 1000, one grid apart.
        const long long x0 = static_cast<long long>(i % 1000) * (shape.columns + 1);
        const long long y0 = static_cast<long long>(i / 1000) * (shape.rows + 1);
        vertices.clear();
        for (int r = 0; r <= shape.rows; ++r)
            for (int c = 0; c <= shape.columns; ++c)
                vertices += (vertices.empty() ? "[" : ",[") + std::to_string(x0 + c) + "," + std::to_string(y0 + r) + ",0]";
        out << (i ? ",\n" : "") << "{\"kind\":\"mesh\",\"id\":\"" << gridObjectId(i) << "\",\"name\":\"o" << i
            << "\",\"mesh\":{\"vertices\":[" << vertices
            << "],\"normals\":[" << normals << "],\"textureCoordinates\":[" << uvs << "],\"faces\":[" << faces << "]}}";
    }
    out << "\n]}\n";
    // Catches a failed write anywhere in the stream, not only at open.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}
