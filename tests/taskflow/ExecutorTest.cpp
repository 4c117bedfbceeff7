/*
 * These tests cover the behaviour of taskflow graphs run on an executor, with one worker and with
 * four. Tasks are added to a tf::Taskflow and ordered by precede or succeed; modules nest one
 * graph inside another through composed_of. executor.run returns a tf::Future that each test waits
 * on within kBound. Trace wraps tasks so that start order, end order, peak concurrency and thread
 * ids can be checked afterwards. The tests cover edges, modules, memory hand-over, empty graphs,
 * exceptions, reuse after a failed run, executor destruction and graphs that cannot run.
 */
#include <taskflow/taskflow.hpp>

#include <gtest/gtest.h>

#include <sched.h>

#include "Signal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Every wait of these tests is bounded; a run that does not end within it is a failure.
constexpr auto kBound = 10s;

bool finishes(tf::Future<void>& future)
{
    // A run that hangs shows up as a failed check instead of blocking the whole suite.
    return future.wait_for(kBound) == std::future_status::ready;
}

// Records the order in which tasks start and end, and how many ran at the same time.
class Trace {
public:
    std::function<void()> task(int id)
    {
        return [this, id] {
            // The loop raises maxRunning_ to this task's running count. On failure
            // compare_exchange_weak reloads seen, so the loop ends once seen is at least running
            // or the store succeeds. For example, with running 3 and seen 2, it stores 3.
            const int running = ++running_;
            int seen = maxRunning_.load();
            while (running > seen && !maxRunning_.compare_exchange_weak(seen, running)) {
            }
            {
                // started_ and threads_ are appended under one lock, so their entries line up by
                // index.
                std::lock_guard lock(mutex_);
                started_.push_back(id);
                threads_.push_back(std::this_thread::get_id());
            }
            // A task does no work between its start and its end, so overlap between tasks comes
            // only from scheduling.
            std::lock_guard lock(mutex_);
            ended_.push_back(id);
            --running_;
        };
    }

    // Position of a task's start, or -1 when it never started.
    int startOf(int id) const { return indexIn(started_, id); }
    // Returns -1 when the task never ended. Because a start of -1 is never greater than any end, a
    // check like endOf(a) < startOf(b) fails if b never started.
    int endOf(int id) const { return indexIn(ended_, id); }
    std::size_t count() const { return started_.size(); }
    int maxRunning() const { return maxRunning_; }
    bool ranOn(std::thread::id thread) const
    {
        return std::find(threads_.begin(), threads_.end(), thread) != threads_.end();
    }

private:
    static int indexIn(const std::vector<int>& ids, int id)
    {
        const auto it = std::find(ids.begin(), ids.end(), id);
        return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
    }

    std::atomic<int> running_{0};
    std::atomic<int> maxRunning_{0};
    mutable std::mutex mutex_;
    std::vector<int> started_;
    std::vector<int> ended_;
    std::vector<std::thread::id> threads_;
};

// The parameter is the worker count handed to each executor, instantiated as 1 and 4.
class ExecutorTest : public ::testing::TestWithParam<std::size_t> {
protected:
    std::size_t workers() const { return GetParam(); }
};

TEST_P(ExecutorTest, EdgesAndChainsAreRespected)
{
    Trace trace;
    tf::Taskflow graph;
    // A chain built through its tail, as a flush or an export node grows one.
    tf::Task head = graph.emplace(trace.task(0));
    // The chain grows by moving tail forward, so each new task follows only the previous one.
    tf::Task tail = head;
    for (int id = 1; id < 40; ++id) {
        tf::Task next = graph.emplace(trace.task(id));
        tail.precede(next);
        tail = next;
    }
    // A diamond and a set of independent tasks beside it.
    tf::Task a = graph.emplace(trace.task(100));
    tf::Task b = graph.emplace(trace.task(101));
    tf::Task c = graph.emplace(trace.task(102));
    tf::Task d = graph.emplace(trace.task(103));
    // Task 100 comes before 101 and 102, and 103 waits for both.
    a.precede(b, c);
    d.succeed(b, c);
    for (int id = 200; id < 230; ++id)
        graph.emplace(trace.task(id));

    tf::Executor executor(workers());
    tf::Future<void> future = executor.run(graph);
    ASSERT_TRUE(finishes(future));
    future.get();

    // There are 40 chain tasks, 4 diamond tasks and 30 independent tasks, 74 in all.
    ASSERT_EQ(trace.count(), 40u + 4u + 30u);
    for (int id = 1; id < 40; ++id)
        EXPECT_LT(trace.endOf(id - 1), trace.startOf(id)) << id;
    EXPECT_LT(trace.endOf(100), trace.startOf(101));
    EXPECT_LT(trace.endOf(100), trace.startOf(102));
    EXPECT_LT(trace.endOf(101), trace.startOf(103));
    EXPECT_LT(trace.endOf(102), trace.startOf(103));
    // No task ran on the calling thread, because run hands the work to the workers.
    EXPECT_FALSE(trace.ranOn(std::this_thread::get_id()));
    if (workers() == 1) {
        // With one worker no two tasks overlap. With four, overlap is possible but not required,
        // so nothing is checked.
        EXPECT_EQ(trace.maxRunning(), 1);
    }
}

// Confines the process to one processor, as on a small machine, before its first executor: an
// executor has its workers whatever the processors. (Each test runs in a process of its own.)
void runOnOneProcessor()
{
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int first = 0;
    // This takes the lowest allowed processor. The successful query above means at least one bit
    // is set.
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
}

TEST_P(ExecutorTest, IndependentTasksRunAtTheSameTimeOnSeveralWorkers)
{
    if (workers() == 1)
        GTEST_SKIP() << "one worker runs one task at a time";
    // After this, the process has one processor but each executor still has workers() threads,
    // which the wait below depends on.
    runOnOneProcessor();
    // Each task waits until every task of both executors has started: only possible when each
    // executor has as many workers as it was given.
    const int n = static_cast<int>(workers());
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    std::atomic<int> met{0};
    tf::Taskflow graphs[2];
    for (tf::Taskflow& graph : graphs)
        for (int i = 0; i < n; ++i) {
            graph.emplace([&] {
                std::unique_lock lock(mutex);
                ++count;
                arrived.notify_all();
                // The predicate makes this true only if all 2n tasks arrived within the bound. For
                // n = 4, eight tasks must be inside the wait at once, which each executor can
                // reach only by running all four of its tasks together.
                if (arrived.wait_for(lock, kBound, [&] { return count == 2 * n; }))
                    ++met;
            });
        }
    tf::Executor first(workers());
    tf::Executor second(workers());
    tf::Future<void> futures[] = {first.run(graphs[0]), second.run(graphs[1])};
    for (auto& future : futures)
        ASSERT_TRUE(finishes(future));
    EXPECT_EQ(met, 2 * n);
}

TEST_P(ExecutorTest, ModuleCompletesOnlyWhenItsGraphHasAndObeysOuterEdges)
{
    Trace trace;
    // root: before -> level1a -> level1b -> after, level1c beside; level1b nests level2.
    tf::Taskflow level2;
    level2.emplace(trace.task(20)).precede(level2.emplace(trace.task(21)));
    level2.emplace(trace.task(22));

    tf::Taskflow level1a;
    tf::Task x = level1a.emplace(trace.task(10));
    x.precede(level1a.emplace(trace.task(11)), level1a.emplace(trace.task(12)));
    level1a.emplace(trace.task(13));

    tf::Taskflow level1b;
    tf::Task begin = level1b.emplace(trace.task(30));
    // The nested module succeeds task 30, so 30 ends before 20 starts.
    level1b.composed_of(level2).succeed(begin);
    level1b.emplace(trace.task(31));

    tf::Taskflow level1c;
    level1c.emplace(trace.task(40));

    tf::Taskflow root;
    tf::Task before = root.emplace(trace.task(1));
    tf::Task moduleA = root.composed_of(level1a);
    tf::Task moduleB = root.composed_of(level1b);
    tf::Task after = root.emplace(trace.task(2));
    // The level1c module has no edges, so the only check on it is that task 40 ran.
    root.composed_of(level1c);
    before.precede(moduleA);
    moduleA.precede(moduleB);
    moduleB.precede(after);

    tf::Executor executor(workers());
    tf::Future<void> future = executor.run(root);
    ASSERT_TRUE(finishes(future));
    future.get();

    // The 12 tasks are 1, 2, 10 to 13, 30, 31, 20 to 22 and 40.
    ASSERT_EQ(trace.count(), 12u);
    const std::vector<int> a{10, 11, 12, 13};
    const std::vector<int> b{30, 31, 20, 21, 22};
    // Every task of module A, nested or not, starts after task 1 and ends before any task of
    // module B, nested level2 included, starts.
    for (int id : a) {
        EXPECT_LT(trace.endOf(1), trace.startOf(id)) << id;
        for (int later : b)
            EXPECT_LT(trace.endOf(id), trace.startOf(later)) << id << " before " << later;
    }
    for (int id : b)
        EXPECT_LT(trace.endOf(id), trace.startOf(2)) << id;
    EXPECT_LT(trace.endOf(30), trace.startOf(20));
    EXPECT_LT(trace.endOf(20), trace.startOf(21));
    EXPECT_NE(trace.startOf(40), -1);
}

// Plain memory handed from the caller to the first tasks, along edges and through a module to
// the last, and back to the caller, on whichever workers they run: no locks, no atomics. Under
// ThreadSanitizer a hand-over the executor does not order in code the tool can see is a report.
TEST_P(ExecutorTest, WhatATaskWritesReachesItsSuccessorsAndTheCaller)
{
    constexpr int kWide = 16;
    std::vector<int> input(kWide);
    for (int i = 0; i < kWide; ++i)
        input[i] = i + 1;
    std::vector<int> doubled(kWide, 0);
    std::vector<int> squared(kWide, 0);
    long long sum = 0;

    tf::Taskflow inner;
    for (int i = 0; i < kWide; ++i)
        inner.emplace([&, i] { squared[i] = doubled[i] * doubled[i]; });

    tf::Taskflow graph;
    tf::Task module = graph.composed_of(inner);
    tf::Task total = graph.emplace([&] {
        for (int value : squared)
            sum += value;
    });
    module.precede(total);
    // Each doubling task precedes the module, the module's squaring tasks read doubled, and total
    // runs after the module.
    for (int i = 0; i < kWide; ++i)
        graph.emplace([&, i] { doubled[i] = 2 * input[i]; }).precede(module);

    tf::Executor executor(workers());
    // The same graph runs ten times on one executor, and each round's writes must reach the next
    // round.
    for (int round = 0; round < 10; ++round) {
        sum = 0;
        tf::Future<void> future = executor.run(graph);
        ASSERT_TRUE(finishes(future));
        future.get();
        // The sum of (2i)^2 for i = 1..16.
        EXPECT_EQ(sum, 4 * kWide * (kWide + 1) * (2 * kWide + 1) / 6) << "round " << round;
        // Rewriting input between rounds is one more plain write by the caller that the next run's
        // tasks must see.
        for (int i = 0; i < kWide; ++i)
            input[i] = i + 1;
    }
}

TEST_P(ExecutorTest, EmptyGraphsCompleteAtOnce)
{
    tf::Executor executor(workers());
    tf::Taskflow empty;
    tf::Future<void> future = executor.run(empty);
    ASSERT_TRUE(finishes(future));
    EXPECT_NO_THROW(future.get());

    // An empty module passes its predecessors' turn on to its successors.
    Trace trace;
    tf::Taskflow graph;
    // An empty module sits between tasks 1 and 2 and must still order them.
    tf::Task module = graph.composed_of(empty);
    graph.emplace(trace.task(1)).precede(module);
    graph.emplace(trace.task(2)).succeed(module);
    // A second empty module with no edges must not hold up completion.
    graph.composed_of(empty);
    future = executor.run(graph);
    ASSERT_TRUE(finishes(future));
    EXPECT_LT(trace.endOf(1), trace.startOf(2));
}

TEST_P(ExecutorTest, ExceptionSkipsTasksNotYetStartedAndStaysWithTheFuture)
{
    Trace trace;
    tf::Taskflow inner;
    inner.emplace(trace.task(10));
    tf::Taskflow graph;
    tf::Task first = graph.emplace(trace.task(1));
    tf::Task thrower = graph.emplace([] { throw std::runtime_error("bucket failed"); });
    tf::Task afterwards = graph.emplace(trace.task(2));
    tf::Task module = graph.composed_of(inner);
    // Task 2 and the module both wait on the thrower, so once it throws neither starts.
    first.precede(thrower);
    thrower.precede(afterwards, module);

    tf::Executor executor(workers());
    tf::Future<void> future = executor.run(graph);
    ASSERT_TRUE(finishes(future));
    // Task 1 is the only traced task that starts, so it is at position 0.
    EXPECT_EQ(trace.startOf(1), 0);
    EXPECT_EQ(trace.startOf(2), -1);
    EXPECT_EQ(trace.startOf(10), -1);
    try {
        future.get();
        FAIL() << "get() should rethrow the task's exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bucket failed");
    }
}

TEST_P(ExecutorTest, ExceptionInsideAModuleEndsTheRun)
{
    // With one worker the order of independent tasks is not fixed, but once the exception is out
    // no task starts any more: count the tasks that start after it.
    std::atomic<bool> thrown{false};
    std::atomic<int> startedLate{0};
    std::atomic<int> ran{0};
    auto task = [&] {
        if (thrown)
            ++startedLate;
        ++ran;
    };
    tf::Taskflow inner;
    for (int i = 0; i < 20; ++i)
        inner.emplace(task);
    inner.emplace([&] {
        thrown = true;
        throw std::runtime_error("inner");
    });
    tf::Taskflow graph;
    tf::Task module = graph.composed_of(inner);
    for (int i = 0; i < 20; ++i)
        graph.emplace(task).succeed(module);

    tf::Executor executor(workers());
    tf::Future<void> future = executor.run(graph);
    ASSERT_TRUE(finishes(future));
    EXPECT_THROW(future.get(), std::runtime_error);
    // The 20 tasks after the module never start, which leaves at most the module's 20 counted
    // tasks.
    EXPECT_LE(ran, 20);
    if (workers() == 1) {
        // Only with one worker is no task started after the throw; with four, a task already past
        // its dispatch may still read thrown as true.
        EXPECT_EQ(startedLate, 0);
    }
}

TEST_P(ExecutorTest, TaskRunningWhenAnotherThrowsFinishes)
{
    if (workers() == 1)
        GTEST_SKIP() << "needs two tasks running at once";
    Signal siblingStarted;
    Signal aboutToThrow;
    std::atomic<bool> siblingFinished{false};
    tf::Taskflow graph;
    // Each task waits on the other's signal, so both are running at once when the second throws.
    // The first then finishes after the throw.
    graph.emplace([&] {
        siblingStarted.set();
        aboutToThrow.waitFor(kBound);
        siblingFinished = true;
    });
    graph.emplace([&] {
        siblingStarted.waitFor(kBound);
        aboutToThrow.set();
        throw std::runtime_error("second");
    });
    tf::Executor executor(workers());
    tf::Future<void> future = executor.run(graph);
    ASSERT_TRUE(finishes(future));
    // The future becomes ready only after the task that was already running has finished.
    EXPECT_TRUE(siblingFinished);
    EXPECT_THROW(future.get(), std::runtime_error);
}

TEST_P(ExecutorTest, GraphRunsAgainAfterAFailedRun)
{
    std::atomic<int> calls{0};
    std::atomic<int> after{0};
    tf::Taskflow graph;
    tf::Task flaky = graph.emplace([&] {
        // calls++ == 0 holds only on the first run, so only that run throws.
        if (calls++ == 0)
            throw std::runtime_error("first run only");
    });
    tf::Task tail = flaky;
    for (int i = 0; i < 5; ++i) {
        tf::Task next = graph.emplace([&] { ++after; });
        tail.precede(next);
        tail = next;
    }
    tf::Executor executor(workers());
    tf::Future<void> failed = executor.run(graph);
    ASSERT_TRUE(finishes(failed));
    EXPECT_THROW(failed.get(), std::runtime_error);
    // The throw skipped all five chain tasks.
    EXPECT_EQ(after, 0);

    // The continuous sync's executor is reused by every flush.
    for (int run = 1; run <= 20; ++run) {
        tf::Future<void> again = executor.run(graph);
        ASSERT_TRUE(finishes(again));
        EXPECT_NO_THROW(again.get());
        // Each successful rerun adds exactly five, so run 3 expects 15.
        EXPECT_EQ(after, 5 * run);
    }
}

TEST_P(ExecutorTest, DroppedFuturesLeakNothingAndDestructionWaitsForEveryRun)
{
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    std::atomic<int> ran{0};
    tf::Taskflow good;
    // Each task holds its own copy of token. A good run adds 7, so three runs give 21.
    good.emplace([token, &ran] { ran += *token; });
    tf::Taskflow bad;
    bad.emplace([token] { throw std::runtime_error("never looked at"); });
    {
        tf::Executor executor(workers());
        for (int i = 0; i < 3; ++i) {
            executor.run(good);
            executor.run(bad);
        }
        // Once the caller's handle is released, the copies captured in the graphs are the only
        // owners left.
        token.reset();
    }
    // ran reaching 21 right after the executor's scope ends shows that destruction waited for all
    // six runs, even though their futures were dropped.
    EXPECT_EQ(ran, 21);
    // Clearing the graphs destroys the lambdas. An expired watch then shows that neither the
    // executor nor the dropped futures, including those holding exceptions, kept a copy.
    good.clear();
    bad.clear();
    EXPECT_TRUE(watch.expired());
}

TEST_P(ExecutorTest, DestroyingTheExecutorWaitsForTheRunningTask)
{
    Signal started;
    Signal release;
    std::atomic<bool> finished{false};
    tf::Taskflow graph;
    graph.emplace([&] {
        started.set();
        release.waitFor(kBound);
        finished = true;
    });
    auto executor = std::make_unique<tf::Executor>(workers());
    executor->run(graph);
    ASSERT_TRUE(started.waitFor(kBound));
    // Let the task go only once the destructor has had time to start waiting.
    std::thread opener([&] {
        // The 50 ms delay gives the destructor below time to start waiting before the task is
        // released.
        std::this_thread::sleep_for(50ms);
        release.set();
    });
    // This blocks until the task is released and finishes, so finished is already true on the next
    // line.
    executor.reset();
    EXPECT_TRUE(finished);
    // The opener is joined after the reset, since it holds release by reference.
    opener.join();
}

TEST_P(ExecutorTest, GraphsThatCannotRunGiveALogicError)
{
    tf::Taskflow cycle;
    tf::Task a = cycle.emplace([] {});
    tf::Task b = cycle.emplace([] {});
    // An entry task leads into a and b, which precede each other.
    cycle.emplace([] {}).precede(a);
    a.precede(b);
    b.precede(a);

    tf::Taskflow selfNested;
    tf::Taskflow outer;
    outer.composed_of(selfNested);
    // Each graph is a module of the other, so running outer would nest it inside itself.
    selfNested.composed_of(outer);

    tf::Taskflow other;
    tf::Task stranger = other.emplace([] {});
    tf::Taskflow crossing;
    // The edge points at a task that belongs to another taskflow.
    crossing.emplace([] {}).precede(stranger);

    struct Case {
        const char* name;
        tf::Taskflow* graph;
        const char* message;
    };
    const Case cases[] = {
        {"cycle", &cycle, "cycle"},
        {"module containing itself", &outer, "contains it"},
        {"edge to another graph", &crossing, "another graph"},
    };
    tf::Executor executor(workers());
    for (const Case& c : cases) {
        tf::Future<void> future = executor.run(*c.graph);
        ASSERT_TRUE(finishes(future)) << c.name;
        try {
            future.get();
            // ADD_FAILURE rather than FAIL, so the remaining cases still run.
            ADD_FAILURE() << c.name << " ran";
        } catch (const std::logic_error& error) {
            // Only part of the message is matched, enough to show which fault was found.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

std::string workerCountName(const ::testing::TestParamInfo<std::size_t>& param)
{
    // This gives test names such as "1Workers" and "4Workers".
    return std::to_string(param.param) + "Workers";
}

INSTANTIATE_TEST_SUITE_P(Workers, ExecutorTest, ::testing::Values(1, 4), workerCountName);

} // namespace
