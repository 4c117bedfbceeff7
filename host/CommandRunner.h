// Runs command lines: host commands by name with their words, plug-in commands by English name
// or UUID, letting the loop reach idle after each.
#pragma once

#include <string>

#include "CommandScript.h"
#include "MessageLoop.h"

class CommandRunner {
public:
    explicit CommandRunner(MessageLoop& loop) : loop_(loop) {}

    // Runs every command of the text in order; false when one could not be run.
    bool runText(const std::string& utf8Text);
    bool runCommand(const ScriptCommand& command);

    bool exitRequested() const { return exitRequested_; }
    void requestExit() { exitRequested_ = true; }

private:
    MessageLoop& loop_;
    bool exitRequested_ = false;
};
