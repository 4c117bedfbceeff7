#include "GraphRun.h"

#include "taskflow/core/Node.hpp"
#include "taskflow/core/Taskflow.hpp"

#include <algorithm>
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
            FlowNode* work = makeWork(*node);
            ends[node.get()] = {work, work};
            continue;
        }
        Ends module{makeJoin(), makeJoin()};
        const Layout inner = layOut(*node->module, path);
        for (FlowNode* source : inner.sources)
            tbb::flow::make_edge(*module.in, *source);
        for (FlowNode* sink : inner.sinks)
            tbb::flow::make_edge(*sink, *module.out);
        if (inner.sources.empty()) tbb::flow::make_edge(*module.in, *module.out);
        ends[node.get()] = module;
    }

    Layout layout;
    for (const auto& node : taskflow.nodes_) {
        const Ends& from = ends[node.get()];
        for (const Node* successor : node->successors) {
            tbb::flow::make_edge(*from.out, *ends[successor].in);
        }
        if (node->dependents == 0) layout.sources.push_back(from.in);
        if (node->successors.empty()) layout.sinks.push_back(from.out);
    }
    path.pop_back();
    return layout;
}

GraphRun::FlowNode* GraphRun::makeWork(Node& node)
{
    // After a failure the remaining tasks still pass their turn on, but their work is skipped.
    auto body = [this, work = &node.work](const continue_msg&) {
        if (!failed_.load(std::memory_order_acquire)) {
            try {
                (*work)();
            } catch (...) {
                fail(std::current_exception());
            }
        }
        return continue_msg();
    };
    flowNodes_.push_back(std::make_unique<FlowNode>(graph_, body));
    return flowNodes_.back().get();
}

GraphRun::FlowNode* GraphRun::makeJoin()
{
    flowNodes_.push_back(
        std::make_unique<FlowNode>(graph_, [](const continue_msg&) { return continue_msg(); }));
    return flowNodes_.back().get();
}

void GraphRun::fail(std::exception_ptr error)
{
    std::lock_guard lock(errorMutex_);
    if (!error_) error_ = std::move(error);
    failed_.store(true, std::memory_order_release);
}

std::exception_ptr GraphRun::run()
{
    for (FlowNode* source : sources_)
        source->try_put(continue_msg());
    graph_.wait_for_all();
    std::lock_guard lock(errorMutex_);
    if (error_) {
        // A graph that failed keeps half-counted joins; reset it before anything else touches it.
        graph_.reset();
    }
    return error_;
}

} // namespace tf::detail
