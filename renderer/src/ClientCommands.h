// The command-line client modes: ask the running renderer for its dump, change its state, let it
// open a package, shut it down; or read a package without any renderer.
#pragma once

#include "RendererOptions.h"

namespace v7ireduz {

// Prints the answer as JSON on standard output; the exit code.
int runClientCommand(const RendererOptions& options);

} // namespace v7ireduz
