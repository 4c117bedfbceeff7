// A modal answerer for tests: records every question with its details and answers it from a queue
// of answers per kind (a kind without answers gets the question's first button).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "winSim.h"

// One question as the recorder saw it, together with the answer it returned.
struct RecordedQuestion {
    std::string kind;
    std::wstring text;
    std::wstring title;
    UINT flags = 0;
    std::map<std::string, std::wstring> details;
    int answer = 0;

    // Returns an empty string for a detail the question did not carry, so tests can compare
    // without first checking that it is present.
    std::wstring detail(const std::string& name) const
    {
        const auto it = details.find(name);
        return it == details.end() ? std::wstring() : it->second;
    }
};

class ModalRecorder {
public:
    struct Answer {
        int value = IDOK;
        std::wstring text;
        // Runs inside the question (for a dialog: inside its modal loop) before the answer is given.
        std::function<void()> before;
    };

    ModalRecorder()
    {
        // The installed answerer holds this pointer, which is why copying is deleted. The recorder
        // must outlive every question asked while it is installed; the destructor removes it
        // again.
        winsim::setModalAnswerer([this](const winsim::ModalQuestion& q) { return answer(q); });
    }
    ~ModalRecorder() { winsim::setModalAnswerer({}); }
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    void queue(const std::string& kind, Answer a)
    {
        std::lock_guard lock(mutex_);
        answers_[kind].push_back(std::move(a));
    }
    void queue(const std::string& kind, int value, std::wstring text = {})
    {
        queue(kind, Answer{value, std::move(text), {}});
    }

    std::vector<RecordedQuestion> asked(const std::string& kind) const
    {
        std::lock_guard lock(mutex_);
        std::vector<RecordedQuestion> found;
        for (const auto& q : questions_)
            if (q.kind == kind)
                found.push_back(q);
        return found;
    }

private:
    int answer(const winsim::ModalQuestion& q)
    {
        // Starts from winsim's default for the question's flags and takes the front queued answer
        // for the kind instead, if there is one. Looking up a new kind creates an empty queue for
        // it.
        Answer a{winsim::defaultAnswer(q.flags), {}, {}};
        {
            std::lock_guard lock(mutex_);
            auto& pending = answers_[q.kind];
            if (!pending.empty()) {
                a = pending.front();
                pending.pop_front();
            }
        }
        // The lock is released before this runs, so the callback can queue answers or call asked
        // without deadlocking on the non-recursive mutex.
        if (a.before)
            a.before();
        // An empty answer text leaves the question's answer text as it was.
        if (q.answerText && !a.text.empty())
            *q.answerText = a.text;
        RecordedQuestion r{q.kind, q.text, q.title, q.flags, {}, a.value};
        for (const auto& [name, value] : q.details)
            r.details[name] = value;
        // The question is recorded only after it has been answered, so a before callback that
        // calls asked sees the earlier questions but not this one.
        std::lock_guard lock(mutex_);
        questions_.push_back(std::move(r));
        return a.value;
    }

    mutable std::mutex mutex_;
    // A first-in, first-out queue of answers per kind; questions_ keeps every question in the
    // order the questions finished.
    std::map<std::string, std::deque<Answer>> answers_;
    std::vector<RecordedQuestion> questions_;
};
