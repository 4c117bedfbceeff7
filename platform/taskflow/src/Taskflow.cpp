/*
 * Each task gets its own heap node held by unique_ptr, so the pointer inside a returned Task stays
 * valid when nodes_ grows or the Taskflow is moved.
 */
#include "taskflow/core/Taskflow.hpp"

namespace tf {

Taskflow::Taskflow() = default;
Taskflow::~Taskflow() = default;
Taskflow::Taskflow(Taskflow&& other) noexcept = default;
Taskflow& Taskflow::operator=(Taskflow&& other) noexcept = default;

Task Taskflow::add(std::function<void()> work)
{
    auto node = std::make_unique<detail::Node>();
    node->work = std::move(work);
    nodes_.push_back(std::move(node));
    return Task(nodes_.back().get());
}

Task Taskflow::composed_of(Taskflow& other)
{
    auto node = std::make_unique<detail::Node>();
    // Only the address is kept, so `other` is read at run time.
    node->module = &other;
    nodes_.push_back(std::move(node));
    return Task(nodes_.back().get());
}

} // namespace tf
