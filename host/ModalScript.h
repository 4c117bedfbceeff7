// Answers to modal questions. From a file of answers (one JSON object a line, such as
// {"answer": "IDCANCEL"} or {"kind": "RhinoMessageBox", "answer": 1}) while it lasts; then, when
// the host runs a script, the question's first button; interactively, a real dialog. Every
// question can be written to a record file with its kind, text, title, flags and answer.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "winSim.h"

class ModalScript {
public:
    // Throws std::runtime_error naming the file and line of a bad answer.
    void loadAnswers(const std::filesystem::path& file);
    void recordTo(const std::filesystem::path& file);
    void setInteractive(bool interactive) { interactive_ = interactive; }

    int answer(const winsim::ModalQuestion& question);

private:
    struct Answer {
        std::string kind;
        int value = 0;
        std::optional<std::string> text;
    };

    int askUser(const winsim::ModalQuestion& question);

    std::deque<Answer> answers_;
    std::optional<std::ofstream> record_;
    bool interactive_ = false;
};
