// Captures what the plug-in logs while it lives, in place of the default logger.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

// Installs a debug-level logger named "q7plugin" as the spdlog default for the object's lifetime,
// then restores the default that was there before.
class LogCapture {
public:
    // The ring buffer keeps only the last 256 formatted lines and drops older ones.
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)), previous_(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>("q7plugin", sink_);
        logger->set_level(spdlog::level::debug);
        // Lines read back as "[level] message", the text that contains() searches.
        logger->set_pattern("[%l] %v");
        spdlog::set_default_logger(logger);
    }
    // Restores the saved logger. Copying is deleted so that only one object does this restore.
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const { return sink_->last_formatted(); }
    bool contains(const std::string& text) const
    {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};
