// Writes a ZIP file from named byte strings, for building packaged scenes in tests.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace q7test {

void writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries);
std::string readFile(const std::filesystem::path& file);

} // namespace q7test
