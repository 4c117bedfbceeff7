#pragma once
#include <future>
#include <utility>

namespace tf {

// The result of Executor::run: ready once the run is over. It may be polled with wait_for and
// dropped without get(); a task's exception stays with it and get() rethrows it.
template <typename T>
class Future : public std::future<T> {
public:
    Future() = default;
    explicit Future(std::future<T>&& other) noexcept : std::future<T>(std::move(other)) {}
};

} // namespace tf
