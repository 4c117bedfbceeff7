/*
 * Fills size bytes with the low byte of each seeded mt19937 draw.
 */
#include "Noise.h"

#include <random>

std::string noise(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(rng());
    return out;
}
