/*
 * Gathers one stream's pieces between commits. add assembles begin, mesh and end pieces into whole
 * NodeOps and queues each finished one, along with ready NodeOp, DuplicateOp and DeleteOp values,
 * in arrival order; take hands the queue back. Each session's entry holds that queue and at most
 * one open node.
 */
#include "PendingBatches.h"

#include "common/fmtExternTemplates.h"

#include <spdlog/spdlog.h>

namespace v7ireduz {

void PendingBatches::add(uint64_t session, q7wire::StreamOp op)
{
    Pending& p = sessions_[session];
    if (auto* begin = std::get_if<q7wire::NodeBeginOp>(&op)) {
        // A second begin closes the open node as if its end had come, so the earlier node and its
        // meshes are kept rather than dropped.
        if (p.open) {
            spdlog::warn("session {}: node \"{}\" begins while \"{}\" is open; that one is ended", session, begin->id, p.open->id);
            p.ops.emplace_back(std::move(*p.open));
        }
        q7wire::NodeOp node;
        node.id = std::move(begin->id);
        node.matrix = begin->matrix;
        node.flag = begin->flag;
        p.open = std::move(node);
    } else if (auto* mesh = std::get_if<q7wire::MeshData>(&op)) {
        if (!p.open)
            spdlog::warn("session {}: a mesh outside any node skipped", session);
        else
            p.open->meshes->push_back(std::move(*mesh));
    } else if (std::holds_alternative<q7wire::NodeEndOp>(op)) {
        if (!p.open)
            spdlog::warn("session {}: a node end without a node skipped", session);
        else
            p.ops.emplace_back(std::move(*p.open));
        // Moving out of the optional leaves it engaged with a moved-from node, so it is reset
        // after every end, matched or not.
        p.open.reset();
    } else if (auto* node = std::get_if<q7wire::NodeOp>(&op)) {
        p.ops.emplace_back(std::move(*node));
    } else if (auto* dup = std::get_if<q7wire::DuplicateOp>(&op)) {
        p.ops.emplace_back(std::move(*dup));
    } else if (auto* del = std::get_if<q7wire::DeleteOp>(&op)) {
        p.ops.emplace_back(std::move(*del));
    }
}

std::vector<q7wire::Op> PendingBatches::take(uint64_t session)
{
    auto it = sessions_.find(session);
    if (it == sessions_.end())
        return {};
    std::vector<q7wire::Op> ops = std::move(it->second.ops);
    it->second.ops.clear();
    // An open node keeps the entry so its meshes carry into the next batch; otherwise the entry is
    // erased. A session never added, or already taken, gets an empty list.
    if (!it->second.open)
        sessions_.erase(it);
    return ops;
}

} // namespace v7ireduz
