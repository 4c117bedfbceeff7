// Captures what the plug-in logs while it lives: the default logger is replaced by one named
// "q7plugin" writing into memory, and put back at the end of the scope. Lines read "[level] text"
// unless another pattern is given.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

namespace q7test {

class LogCapture {
public:
    explicit LogCapture(const std::string& pattern = "[%l] %v")
        : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)), previous(spdlog::default_logger())
    {
        sink->set_pattern(pattern);
        auto logger = std::make_shared<spdlog::logger>("q7plugin", sink);
        logger->set_level(spdlog::level::debug);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const { return sink->last_formatted(); }
    // The lines that contain the text.
    std::vector<std::string> linesWith(const std::string& text) const
    {
        std::vector<std::string> out;
        for (auto& line : lines())
            if (line.find(text) != std::string::npos)
                out.push_back(line);
        return out;
    }
    bool contains(const std::string& text) const { return !linesWith(text).empty(); }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::shared_ptr<spdlog::logger> previous;
};

} // namespace q7test
