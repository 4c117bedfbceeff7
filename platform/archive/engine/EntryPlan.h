// The entries of an archive in the order they are written: each input in the order it was added,
// a folder before its content, each folder level in byte-wise name order. Made on the packing
// thread (with helpers for many inputs) before any output exists.
#pragma once

#include <vector>

#include "PlannedEntry.h"
#include "archive/ZipEngine.h"

namespace archive {

class EntryPlan {
public:
    // Throws ArchiveError for an input that is missing, of the wrong kind, unreadable, or whose
    // name is not UTF-8, and for two entries of one name.
    EntryPlan(const std::vector<ZipJob::Input>& inputs, unsigned threads);
    ~EntryPlan();
    EntryPlan(const EntryPlan&) = delete;
    EntryPlan& operator=(const EntryPlan&) = delete;

    const std::vector<PlannedEntry>& entries() const { return entries_; }
    uint64_t totalBytes() const { return totalBytes_; }

private:
    class Listing;

    std::vector<PlannedEntry> entries_;
    uint64_t totalBytes_ = 0;
};

} // namespace archive
