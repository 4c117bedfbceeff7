// Progress of a long operation: started with a range, moved to positions or by steps, finished.
// Which threads may call what is the implementation's to say.
#pragma once

#include <cstdint>
#include <string>

class ProgressCallback {
public:
    virtual ~ProgressCallback() = default;

    virtual void start(uint64_t lo, uint64_t hi, const std::wstring& text) = 0;
    virtual void finish() = 0;
    virtual void setPosition(uint64_t n) = 0;
    virtual void advance(int n) = 0;
    virtual bool isCancelled() = 0;
    virtual void showPosition(int position) = 0;
    virtual void refresh() = 0;
};
