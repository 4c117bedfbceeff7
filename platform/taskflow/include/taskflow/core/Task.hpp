#pragma once
#include <cstddef>

namespace tf {
namespace detail {
struct Node;
}

// A handle to one task of a tf::Taskflow. Default-constructed handles are empty; copies name the
// same task. Handles stay valid while their graph lives, also when the graph is moved.
// Adding edges is not thread-safe and must not happen while the graph runs.
class Task {
public:
    Task() = default;

    // This task runs before each of `tasks`.
    template <typename... Ts>
    Task& precede(const Ts&... tasks)
    {
        (addEdge(*this, tasks), ...);
        return *this;
    }

    // This task runs after each of `tasks`.
    template <typename... Ts>
    Task& succeed(const Ts&... tasks)
    {
        (addEdge(tasks, *this), ...);
        return *this;
    }

    bool empty() const noexcept { return node_ == nullptr; }
    std::size_t num_successors() const noexcept;
    std::size_t num_dependents() const noexcept;

    friend bool operator==(const Task& a, const Task& b) noexcept { return a.node_ == b.node_; }

private:
    friend class Taskflow;
    explicit Task(detail::Node* node) noexcept : node_(node) {}

    // Throws std::logic_error for an empty handle: an edge to nowhere is a caller's bug.
    static void addEdge(const Task& from, const Task& to);

    detail::Node* node_ = nullptr;
};

} // namespace tf
