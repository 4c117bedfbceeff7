#include "GraphRun.h"

#include "taskflow/core/Node.hpp"
#include "taskflow/core/Taskflow.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <stdexcept>

namespace tf::detail {
namespace {

using tbb::flow::continue_msg;

// Kahn's walk: a graph whose tasks cannot all be ordered would never finish.
void checkGraph(const std::vector<std::unique_ptr<Node>>& nodes)
{
    std::unordered_map<const Node*, std::size_t> waiting;
    for (const auto& node : nodes) {
        waiting.emplace(node.get(), node->dependents);
    }
    std::deque<const Node*> ready;
    for (const auto& node : nodes) {
        for (const Node* successor : node->successors) {
            if (!waiting.contains(successor)) {
                throw std::logic_error("tf::Executor: a task precedes a task of another graph");
            }
        }
        if (node->dependents == 0) ready.push_back(node.get());
    }
    std::size_t ordered = 0;
    while (!ready.empty()) {
        const Node* node = ready.front();
        ready.pop_front();
        ++ordered;
        for (const Node* successor : node->successors) {
            if (--waiting[successor] == 0) ready.push_back(successor);
        }
    }
    if (ordered != nodes.size()) {
        throw std::logic_error("tf::Executor: the task graph has a cycle");
    }
}

// Hands what the executor's thread wrote before a run (the run's steps and nodes, and whatever the
// caller of run() wrote before it) to the oneTBB threads that take the run's tasks. A task finds
// its own step only through memory the executor's thread wrote, so this gate cannot belong to the
// run: it is one for the process. The executor's thread opens it before it hands over the first
// task of a run, and every body passes it before it reads anything else. Only executors' threads
// open it, so it does not order a task after the tasks running beside it.
std::atomic<std::uint64_t> runsStarted{0};

void openStart()
{
    runsStarted.fetch_add(1, std::memory_order_release);
}

void passStart()
{
    (void)runsStarted.load(std::memory_order_acquire);
}

} // namespace

GraphRun::GraphRun(Taskflow& taskflow)
{
    std::vector<const Taskflow*> path;
    sources_ = layOut(taskflow, path).sources;
}

GraphRun::Layout GraphRun::layOut(Taskflow& taskflow, std::vector<const Taskflow*>& path)
{
    if (std::find(path.begin(), path.end(), &taskflow) != path.end()) {
        throw std::logic_error("tf::Executor: a module task runs a graph that contains it");
    }
    checkGraph(taskflow.nodes_);
    path.push_back(&taskflow);

    std::unordered_map<const Node*, Ends> ends;
    for (const auto& node : taskflow.nodes_) {
        if (node->module == nullptr) {
            Step* work = makeWork(*node);
            ends[node.get()] = {work, work};
            continue;
        }
        Ends module{makeJoin(), makeJoin()};
        const Layout inner = layOut(*node->module, path);
        for (Step* source : inner.sources)
            link(*module.in, *source);
        for (Step* sink : inner.sinks)
            link(*sink, *module.out);
        if (inner.sources.empty()) link(*module.in, *module.out);
        ends[node.get()] = module;
    }

    Layout layout;
    for (const auto& node : taskflow.nodes_) {
        const Ends& from = ends[node.get()];
        for (const Node* successor : node->successors) {
            link(*from.out, *ends[successor].in);
        }
        if (node->dependents == 0) layout.sources.push_back(from.in);
        if (node->successors.empty()) layout.sinks.push_back(from.out);
    }
    path.pop_back();
    return layout;
}

GraphRun::Step* GraphRun::makeWork(Node& node)
{
    auto& step = *steps_.emplace_back(std::make_unique<Step>());
    // After a failure the remaining tasks still pass their turn on, but their work is skipped.
    auto body = [this, &step, work = &node.work](const continue_msg&) {
        passStart();
        begin(step);
        if (!failed_.load(std::memory_order_acquire)) {
            try {
                (*work)();
            } catch (...) {
                fail(std::current_exception());
            }
        }
        end(step);
        return continue_msg();
    };
    step.node = std::make_unique<FlowNode>(graph_, body);
    return &step;
}

GraphRun::Step* GraphRun::makeJoin()
{
    // A join hands on what its predecessors wrote to its successors.
    auto& step = *steps_.emplace_back(std::make_unique<Step>());
    step.node = std::make_unique<FlowNode>(graph_, [&step](const continue_msg&) {
        passStart();
        begin(step);
        end(step);
        return continue_msg();
    });
    return &step;
}

void GraphRun::link(Step& from, Step& to)
{
    tbb::flow::make_edge(*from.node, *to.node);
    to.after.push_back(&from.ended);
}

void GraphRun::begin(const Step& step)
{
    // Every predecessor has ended by now (oneTBB counted them): each load reads true and takes
    // over what that predecessor wrote.
    for (const std::atomic<bool>* ended : step.after)
        (void)ended->load(std::memory_order_acquire);
}

void GraphRun::end(Step& step)
{
    step.ended.store(true, std::memory_order_release);
}

void GraphRun::fail(std::exception_ptr error)
{
    std::lock_guard lock(errorMutex_);
    if (!error_) error_ = std::move(error);
    failed_.store(true, std::memory_order_release);
}

std::exception_ptr GraphRun::run()
{
    openStart();
    for (Step* source : sources_)
        source->node->try_put(continue_msg());
    graph_.wait_for_all();
    // oneTBB counts each task off the graph's wait only once it is done with the task (the body
    // has returned, the successors are told, the task is freed), and wait_for_all returns when
    // that count is zero; but it reads the count inside the library. Reserving and releasing a
    // wait reads and writes the same count here: this thread then visibly comes after every task,
    // so the caller of run() may read what the tasks wrote and the nodes may go.
    graph_.reserve_wait();
    graph_.release_wait();
    std::lock_guard lock(errorMutex_);
    if (error_) {
        // A graph that failed keeps half-counted joins; reset it before anything else touches it.
        graph_.reset();
    }
    return error_;
}

} // namespace tf::detail
