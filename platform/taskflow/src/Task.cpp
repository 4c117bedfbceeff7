/*
 * Reads and extends the edge data behind task handles; a handle without a node reports zero for
 * both counts, and an edge between such handles is refused.
 */
#include "taskflow/core/Task.hpp"

#include "taskflow/core/Node.hpp"

#include <stdexcept>

namespace tf {

std::size_t Task::num_successors() const noexcept
{
    return node_ ? node_->successors.size() : 0;
}

std::size_t Task::num_dependents() const noexcept
{
    return node_ ? node_->dependents : 0;
}

void Task::addEdge(const Task& from, const Task& to)
{
    if (from.empty() || to.empty()) {
        throw std::logic_error("tf::Task: an edge needs two tasks, but one of them is empty");
    }
    // Repeated links are not merged: linking the same pair twice adds two successors and two
    // dependents.
    from.node_->successors.push_back(to.node_);
    ++to.node_->dependents;
}

} // namespace tf
