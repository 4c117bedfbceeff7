// Seeded bytes for files under test: the same seed gives the same bytes.
#pragma once

#include <cstddef>
#include <string>

// Bytes that deflate cannot shrink.
std::string noise(size_t size, unsigned seed);
// Text-like bytes that deflate shrinks, but not to nothing.
std::string compressible(size_t size, unsigned seed);
