// Progress shown on a document's status-bar progress meter (on Rhino 6, the application's). The
// meter is touched, and Rhino's messages pumped, only from start, finish, showPosition and
// refresh, which run on the user-interface thread (see ProgressCallbackLargeNumber for the two
// mutex variants).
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

    // The document's meter, with Rhino's messages pumped after each call. Rhino 6 has one meter,
    // the application's, not one per document: it takes the range unscaled, and nothing here pumps
    // Rhino's messages.
    void start(uint64_t lo, uint64_t hi, const std::wstring& text) override;
    void finish() override;
    void showPosition(int pos) override;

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
