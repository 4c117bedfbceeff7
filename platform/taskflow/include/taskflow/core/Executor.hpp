#pragma once
#include "taskflow/core/Future.hpp"

#include <cstddef>
#include <memory>
#include <thread>

namespace tf {
class Taskflow;

// Runs task graphs on a fixed number of worker threads; a task never runs on the thread that
// called run(). With one worker no two tasks ever run at the same time. Runs handed to one
// executor are taken one after another, in the order of the calls, so a task must never wait for
// another run of its own executor.
// An exception escaping a task is kept: no task of that run not yet started is started any more,
// the tasks already running finish, and the future becomes ready holding the first exception.
// The destructor waits for every run handed to it, then joins its threads.
// run() is thread-safe.
class Executor {
public:
    // Throws std::invalid_argument when `workers` is 0.
    explicit Executor(std::size_t workers = defaultWorkers());
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    std::size_t num_workers() const noexcept { return workers_; }

    // Starts a run of `taskflow`, which must stay alive and unchanged until the future is ready.
    // A graph that cannot be run (a cycle, a module containing itself, an edge to a task of
    // another graph) runs nothing and its future holds std::logic_error.
    Future<void> run(Taskflow& taskflow);

private:
    static std::size_t defaultWorkers() noexcept
    {
        const unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 1 : n;
    }

    class Impl;
    std::size_t workers_;
    std::unique_ptr<Impl> impl_;
};

} // namespace tf
