#pragma once
#include <oneapi/tbb/flow_graph.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tf {
class Taskflow;

namespace detail {
struct Node;

// One run of a Taskflow as a oneTBB flow graph. Module tasks are laid out inline: an entry node
// before the module's first tasks and an exit node after its last, so a module obeys the outer
// edges and completes only when its whole graph has. Build and run inside the executor's arena,
// so the flow graph takes that arena and its worker count.
class GraphRun {
public:
    // Throws std::logic_error for a graph that cannot run (a cycle, a module that contains itself,
    // an edge to a task of another graph).
    explicit GraphRun(Taskflow& taskflow);
    GraphRun(const GraphRun&) = delete;
    GraphRun& operator=(const GraphRun&) = delete;

    // Runs every task and waits for the end; returns the first exception a task threw, if any.
    // Call inside the arena. Runs on the executor's worker.
    std::exception_ptr run();

private:
    using FlowNode = tbb::flow::continue_node<tbb::flow::continue_msg>;

    // One flow node and the hand-over of memory along its edges. oneTBB starts a body only after
    // its predecessors' bodies have ended, but that ordering lives inside oneTBB, which
    // ThreadSanitizer cannot see into. So each step says so itself: its body ends with a release
    // store of `ended` and begins with an acquire load of each predecessor's, and what a task
    // wrote is visibly written before its successors read it.
    struct Step {
        std::unique_ptr<FlowNode> node;
        std::vector<const std::atomic<bool>*> after;
        std::atomic<bool> ended{false};
    };
    struct Ends {
        Step* in = nullptr;
        Step* out = nullptr;
    };
    struct Layout {
        std::vector<Step*> sources;
        std::vector<Step*> sinks;
    };

    Layout layOut(Taskflow& taskflow, std::vector<const Taskflow*>& path);
    Step* makeWork(Node& node);
    Step* makeJoin();
    static void link(Step& from, Step& to);
    static void begin(const Step& step);
    static void end(Step& step);
    void fail(std::exception_ptr error);

    // The steps are declared after the graph: their nodes must go before it.
    tbb::flow::graph graph_;
    std::vector<std::unique_ptr<Step>> steps_;
    std::vector<Step*> sources_;

    std::atomic<bool> failed_{false};
    std::mutex errorMutex_;
    std::exception_ptr error_;
};

} // namespace detail
} // namespace tf
