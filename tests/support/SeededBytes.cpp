/*
 * Two seeded generators: noise gives raw mt19937 bytes, and compressible joins randomly drawn
 * words and cuts the result to size.
 */
#include "SeededBytes.h"

#include <random>

std::string noise(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(rng());
    return out;
}

std::string compressible(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    static const char* words[] = {"vertex ", "normal ", "0.125 ", "-3.5 ", "face ", "uv ", "\n"};
    std::string out;
    while (out.size() < size)
        out += words[rng() % 7];
    // The last word may be cut midway to hit size exactly.
    out.resize(size);
    return out;
}
