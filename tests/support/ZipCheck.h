// Reads a ZIP archive back with independent readers: Python's zipfile (names, order, flags, the
// content against a folder), 7-Zip's own test ("7zz t") and Info-ZIP's ("unzip -t"). Bounded in
// time like every child.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ZipReport {
    bool readable = false;                 // Python could open it
    std::string failure;                   // what went wrong when not readable
    std::vector<std::string> names;        // in central-directory order
    std::vector<std::string> notUtf8;      // names without general purpose bit 11
    std::map<std::string, int> methods;    // 0 stored, 8 deflated
    std::vector<std::pair<std::string, uint64_t>> big;  // entries of 4 GiB or more
    std::map<std::string, uint64_t> bigOffsets;         // their local headers
    std::map<std::string, uint32_t> bigCrcs;            // their CRCs
    std::vector<std::string> errors;       // differences from the folder compared against
    std::string badCrc;                    // first entry whose CRC fails, or empty
    bool zip64 = false;                    // ZIP64 end records present
};

// against: the folder whose content the archive must hold exactly (empty: no comparison).
// withData false compares names and sizes only and skips the CRC test.
ZipReport readZip(const std::filesystem::path& archive, const std::filesystem::path& against = {},
                  bool withData = true);

// "7zz t": true when 7-Zip tests every entry as good; output holds its report.
bool sevenZipTests(const std::filesystem::path& archive, std::string* output = nullptr);

// "unzip -t" (Info-ZIP): true when it tests every entry as good.
bool unzipTests(const std::filesystem::path& archive, std::string* output = nullptr);

// "7zz l": true when 7-Zip opens the archive and lists it without a header error.
bool sevenZipLists(const std::filesystem::path& archive, std::string* output = nullptr);
