/*
 * Checks how tf::Task handles and tf::Taskflow graphs behave. A handle filled inside a helper
 * stays valid after the graph is returned and then moved. Edges to an empty handle throw. Clearing
 * a graph that composes itself leaves it empty, and an executor with zero workers is refused.
 */
#include <taskflow/taskflow.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace {

// Builds first → middle → last, adding one edge with precede and the other with succeed so both
// ways are exercised. middle is filled through the out-parameter, so the caller can inspect that
// node after the graph is returned by value.
tf::Taskflow chainOfThree(tf::Task& middle)
{
    tf::Taskflow graph;
    tf::Task first = graph.emplace([] {});
    middle = graph.emplace([] {});
    tf::Task last = graph.emplace([] {});
    first.precede(middle);
    last.succeed(middle);
    return graph;
}

TEST(Taskflow, HandlesSurviveMovingTheGraph)
{
    tf::Task middle;
    EXPECT_TRUE(middle.empty());
    tf::Taskflow moved = chainOfThree(middle);
    ASSERT_FALSE(middle.empty());
    EXPECT_EQ(moved.num_tasks(), 3u);
    EXPECT_EQ(middle.num_dependents(), 1u);
    EXPECT_EQ(middle.num_successors(), 1u);

    // The handle taken before the move must still reach its node, so the edge added through it
    // below shows up in the moved-to graph, which then counts 4 tasks.
    tf::Taskflow other = std::move(moved);
    tf::Task extra = other.emplace([] {});
    middle.precede(extra);
    EXPECT_EQ(middle.num_successors(), 2u);
    EXPECT_EQ(other.num_tasks(), 4u);

    tf::Task copy;
    copy = middle;
    EXPECT_EQ(copy, middle);
    EXPECT_FALSE(copy == extra);
}

TEST(Taskflow, AnEdgeWithAnEmptyTaskIsRefused)
{
    tf::Taskflow graph;
    tf::Task task = graph.emplace([] {});
    tf::Task none;
    EXPECT_THROW(task.precede(none), std::logic_error);
    EXPECT_THROW(none.precede(task), std::logic_error);
    EXPECT_THROW(task.succeed(none), std::logic_error);
    EXPECT_EQ(task.num_successors(), 0u);
    EXPECT_EQ(task.num_dependents(), 0u);
}

TEST(Taskflow, ClearEmptiesTheGraph)
{
    tf::Taskflow graph;
    graph.emplace([] {});
    graph.composed_of(graph);
    EXPECT_FALSE(graph.empty());
    graph.clear();
    EXPECT_TRUE(graph.empty());
}

TEST(Executor, NeedsAWorker)
{
    EXPECT_THROW(tf::Executor(0), std::invalid_argument);
    EXPECT_GE(tf::Executor().num_workers(), 1u);
}

} // namespace
