#include "taskflow/core/Executor.hpp"

#include "GraphRun.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <dlfcn.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace tf {
namespace {

// oneTBB's worker threads outlive every executor and sleep inside the library. The plug-in that
// links this layer may be unloaded and take oneTBB with it, so keep oneTBB loaded for good once
// workers may exist.
void keepTbbLoaded()
{
    static void* const handle = ::dlopen("libtbb.so.12", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    (void)handle;
}

// oneTBB starts no more workers than the process has processors, unless told otherwise; an
// executor promises its number of workers on any machine. While it lives, the limit is raised for
// the executors alive together (each one's own thread takes a slot of its arena, so it needs one
// worker fewer); the limit is never lowered, as oneTBB's workers outlive the executors anyway.
class WorkerAllowance {
public:
    explicit WorkerAllowance(std::size_t workers) : workers_(workers - 1)
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.needed += workers_;
        const std::size_t parallelism = s.needed + 1;
        using tbb::global_control;
        if (parallelism <= global_control::active_value(global_control::max_allowed_parallelism))
            return;
        // The new limit is in force before the old one goes: while both are, the lower one holds.
        auto raised = std::make_unique<global_control>(global_control::max_allowed_parallelism, parallelism);
        s.control = std::move(raised);
    }
    ~WorkerAllowance()
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.needed -= workers_;
    }
    WorkerAllowance(const WorkerAllowance&) = delete;
    WorkerAllowance& operator=(const WorkerAllowance&) = delete;

private:
    struct State {
        std::mutex mutex;
        // guarded by mutex
        std::size_t needed = 0;
        std::unique_ptr<tbb::global_control> control;
    };
    static State& state()
    {
        static auto* s = new State; // never destroyed, like oneTBB's workers
        return *s;
    }

    const std::size_t workers_;
};

} // namespace

// The executor's own thread takes the runs one after another and drives each one inside an
// arena of `workers` slots, one of them kept for that thread; oneTBB's workers fill the others.
// So the caller of run() never executes a task, and with one worker the arena has no room for
// anybody else.
class Executor::Impl {
public:
    explicit Impl(std::size_t workers)
        : allowance_(workers), arena_(static_cast<int>(workers), 1), thread_([this] { serve(); })
    {
    }

    ~Impl()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    Future<void> submit(Taskflow& taskflow)
    {
        std::promise<void> promise;
        Future<void> future(promise.get_future());
        {
            std::lock_guard lock(mutex_);
            pending_.push_back({&taskflow, std::move(promise)});
        }
        wake_.notify_all();
        return future;
    }

private:
    struct Pending {
        Taskflow* taskflow = nullptr;
        std::promise<void> promise;
    };

    // Runs on the executor's thread until destruction, after the last pending run.
    void serve()
    {
        for (;;) {
            Pending next;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
                if (pending_.empty()) return;
                next = std::move(pending_.front());
                pending_.pop_front();
            }
            std::exception_ptr error;
            arena_.execute([&] {
                try {
                    detail::GraphRun graphRun(*next.taskflow);
                    error = graphRun.run();
                } catch (...) {
                    error = std::current_exception();
                }
            });
            if (error) {
                next.promise.set_exception(error);
            } else {
                next.promise.set_value();
            }
        }
    }

    WorkerAllowance allowance_;
    tbb::task_arena arena_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

Executor::Executor(std::size_t workers) : workers_(workers)
{
    if (workers == 0) {
        throw std::invalid_argument("tf::Executor: needs at least one worker");
    }
    keepTbbLoaded();
    impl_ = std::make_unique<Impl>(workers);
}

Executor::~Executor() = default;

Future<void> Executor::run(Taskflow& taskflow)
{
    return impl_->submit(taskflow);
}

} // namespace tf
