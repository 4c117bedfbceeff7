#pragma once
// Task graphs: tf::Taskflow holds tasks and their edges, tf::Executor runs a graph on a fixed
// number of worker threads and hands back a tf::Future that becomes ready when the run is over.
#include "taskflow/core/Executor.hpp"
#include "taskflow/core/Future.hpp"
#include "taskflow/core/Task.hpp"
#include "taskflow/core/Taskflow.hpp"
