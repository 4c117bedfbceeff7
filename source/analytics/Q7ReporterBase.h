// A usage event that leaves when its reporter goes out of scope. Reporters live on the stack of
// the code that reports; user-interface thread only.
#pragma once

#include <string>
#include <utility>

class Q7ReporterBase {
public:
    explicit Q7ReporterBase(std::string name) : eventName(std::move(name)) {}
    virtual ~Q7ReporterBase() = default;
    Q7ReporterBase(const Q7ReporterBase&) = delete;
    Q7ReporterBase& operator=(const Q7ReporterBase&) = delete;

    // Sends the event; never throws (it runs from destructors).
    virtual void report() = 0;

    bool autoReport = true;
    std::string eventName;
};
