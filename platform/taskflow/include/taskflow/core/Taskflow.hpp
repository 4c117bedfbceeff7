#pragma once
#include "taskflow/core/Node.hpp"
#include "taskflow/core/Task.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tf {
namespace detail {
class GraphRun;
}

// A graph of tasks. Tasks without edges between them may run in any order and at the same time.
// Movable, not copyable; task handles survive a move. The graph must stay alive and unchanged
// while an executor runs it. Building a graph is not thread-safe.
class Taskflow {
public:
    Taskflow();
    ~Taskflow();
    Taskflow(Taskflow&& other) noexcept;
    Taskflow& operator=(Taskflow&& other) noexcept;
    Taskflow(const Taskflow&) = delete;
    Taskflow& operator=(const Taskflow&) = delete;

    // Adds a task that calls `callable` (a copyable callable taking no arguments).
    template <typename C>
    Task emplace(C&& callable)
    {
        return add(std::function<void()>(std::forward<C>(callable)));
    }

    // Adds a module task that runs the whole of `other` each time it runs: it starts once its own
    // predecessors are done, and its successors start once every task of `other` is done.
    // `other` must outlive every run of this graph.
    Task composed_of(Taskflow& other);

    bool empty() const noexcept { return nodes_.empty(); }
    std::size_t num_tasks() const noexcept { return nodes_.size(); }
    void clear() noexcept { nodes_.clear(); }

private:
    friend class detail::GraphRun;

    Task add(std::function<void()> work);

    std::vector<std::unique_ptr<detail::Node>> nodes_;
};

} // namespace tf
