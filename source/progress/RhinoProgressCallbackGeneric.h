// Progress shown on a document's status-bar progress meter. The meter is touched, and Rhino's
// messages pumped, only from start, finish, showPosition and refresh, which run on the
// user-interface thread (see ProgressCallbackLargeNumber for the two mutex variants).
#pragma once

#include <memory>
#include <mutex>

#include "ProgressCallbackLargeNumber.h"
#include "rhinoSdk.h"

template <typename M>
class RhinoProgressCallbackGeneric : public ProgressCallbackLargeNumber<M> {
    using Base = ProgressCallbackLargeNumber<M>;

public:
    explicit RhinoProgressCallbackGeneric(CRhinoDoc* document) : doc(document) {}

    void start(uint64_t lo, uint64_t hi, const std::wstring& text) override
    {
        Base::start(lo, hi, text);
        doc->StatusBarProgressMeterStart(static_cast<int>(lo), static_cast<int>(this->maximum), text.c_str(), true,
                                         true);
        RhinoApp().PumpMessage();
    }

    void finish() override
    {
        this->position = this->maximum;
        refresh();
        doc->StatusBarProgressMeterEnd();
        RhinoApp().PumpMessage();
    }

    void showPosition(int pos) override
    {
        doc->StatusBarProgressMeterPos(pos, true);
        RhinoApp().PumpMessage();
    }

    void refresh() override
    {
        int pos;
        if constexpr (Base::kLocking) {
            std::lock_guard lock(this->mutex);
            pos = static_cast<int>(this->position);
        } else {
            pos = static_cast<int>(this->position);
        }
        // Shown outside the lock: workers never wait for the meter.
        showPosition(pos);
    }

private:
    CRhinoDoc* doc;
};

extern template class RhinoProgressCallbackGeneric<spdlog::details::null_mutex>;
extern template class RhinoProgressCallbackGeneric<std::mutex>;

// A locking progress for the document's meter, owned by the caller.
std::unique_ptr<ProgressCallback> makeRhinoProgressCallback(CRhinoDoc* doc);
