#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace tf {
class Taskflow;

namespace detail {

// One task of a graph. A module task has no work of its own; it runs the whole of `module`.
struct Node {
    std::function<void()> work;
    Taskflow* module = nullptr;
    std::vector<Node*> successors;
    std::size_t dependents = 0;
};

} // namespace detail
} // namespace tf
