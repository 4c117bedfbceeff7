/*
 * Keeps every document's metadata in one JSON object, loaded from projects.json at construction.
 * get reads only from memory, while set rewrites the whole file through AtomicFile after each
 * change. ordered_json keeps documents in the order they were first stored.
 */
#include "ProjectMetadataStore.h"

#include "StoredValue.h"

#include "common/fmtExternTemplates.h"
#include "q7wire/AtomicFile.h"
#include "q7wire/Nesting.h"

#include <fstream>
#include <spdlog/spdlog.h>
#include <sstream>

namespace v7ireduz {

ProjectMetadataStore::ProjectMetadataStore(std::filesystem::path dataDir) : file_(dataDir / "projects.json")
{
    std::error_code ec;
    // A failure to create the directory is ignored here; it surfaces later as a failed save that
    // set logs.
    std::filesystem::create_directories(dataDir, ec);
    std::ifstream in(file_);
    if (!in)
        return;
    std::stringstream text;
    text << in.rdbuf();
    // Nesting is checked on the raw text before parsing, so an over-deep file is set aside without
    // being parsed at all.
    const auto tooDeep = q7wire::jsonNestingError(text.str());
    auto parsed = tooDeep ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (tooDeep || parsed.is_discarded() || !parsed.is_object()) {
        auto aside = file_;
        aside += ".unreadable";
        // The rename reports into ec instead of throwing, so start-up goes on with an empty store
        // even if the file cannot be moved.
        std::filesystem::rename(file_, aside, ec);
        spdlog::error("{} is not a JSON object; moved to {} and started empty", file_.string(), aside.string());
        return;
    }
    projects_ = std::move(parsed);
}

std::optional<nlohmann::ordered_json> ProjectMetadataStore::get(const std::string& document) const
{
    const auto it = projects_.find(document);
    if (it == projects_.end() || !it->is_object())
        return std::nullopt;
    // A value an older renderer kept may nest too deep to be written back in a reply: it stays in
    // the file, and whoever asks gets none rather than a reply that cannot be read.
    if (nestingDepth(*it) > kMaxStoredNesting) {
        spdlog::warn("the metadata of {} in {} nests deeper than {} levels; left out", document, file_.string(),
                     kMaxStoredNesting);
        return std::nullopt;
    }
    return *it;
}

void ProjectMetadataStore::set(const std::string& document, nlohmann::ordered_json metadata)
{
    // Memory changes first, so after a failed write later gets still see the new metadata, and the
    // next successful set saves it.
    projects_[document] = std::move(metadata);
    try {
        q7wire::AtomicFile out(file_);
        // error_handler_t::replace writes invalid UTF-8 as replacement characters, where the
        // default handler would throw.
        out.write(projects_.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        out.commit();
    } catch (const std::exception& e) {
        spdlog::error("project metadata not saved: {}", e.what());
    }
}

} // namespace v7ireduz
