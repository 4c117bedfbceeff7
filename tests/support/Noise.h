// Seeded bytes that deflate cannot shrink: the same seed gives the same bytes.
#pragma once

#include <cstddef>
#include <string>

std::string noise(size_t size, unsigned seed);
