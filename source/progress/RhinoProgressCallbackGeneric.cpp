/*
 * Drives a Rhino status-bar progress meter through start, showPosition and finish. On Rhino 6 the
 * application's meter gets the range from startUnscaled, and no messages are pumped. Otherwise the
 * document's meter is used and Rhino's messages are pumped after each call.
 */
#include "RhinoProgressCallbackGeneric.h"

#if Q7_RHINO_VERSION == 6
template <typename M>
void RhinoProgressCallbackGeneric<M>::start(uint64_t lo, uint64_t hi, const std::wstring& text)
{
    this->startUnscaled(lo, hi);
    RhinoApp().StatusBarProgressMeterStart(static_cast<int>(lo), static_cast<int>(this->maximum), text.c_str(), true,
                                           true);
}

template <typename M>
void RhinoProgressCallbackGeneric<M>::finish()
{
    RhinoApp().StatusBarProgressMeterEnd();
}

template <typename M>
void RhinoProgressCallbackGeneric<M>::showPosition(int pos)
{
    RhinoApp().StatusBarProgressMeterPos(pos, true);
}
#else
template <typename M>
void RhinoProgressCallbackGeneric<M>::start(uint64_t lo, uint64_t hi, const std::wstring& text)
{
    Base::start(lo, hi, text);
    doc->StatusBarProgressMeterStart(static_cast<int>(lo), static_cast<int>(this->maximum), text.c_str(), true, true);
    RhinoApp().PumpMessage();
}

template <typename M>
void RhinoProgressCallbackGeneric<M>::finish()
{
    {
        // The position jumps to the maximum under the lock, so the refresh below shows a full
        // meter just before it ends.
        std::lock_guard lock(this->mutex);
        this->position = this->maximum;
    }
    refresh();
    doc->StatusBarProgressMeterEnd();
    RhinoApp().PumpMessage();
}

template <typename M>
void RhinoProgressCallbackGeneric<M>::showPosition(int pos)
{
    doc->StatusBarProgressMeterPos(pos, true);
    RhinoApp().PumpMessage();
}
#endif

// Both mutex variants are built here, matching the extern declarations that stop other files from
// instantiating them.
template class RhinoProgressCallbackGeneric<spdlog::details::null_mutex>;
template class RhinoProgressCallbackGeneric<std::mutex>;

std::unique_ptr<ProgressCallback> makeRhinoProgressCallback(CRhinoDoc* doc)
{
    // The std::mutex variant, so refresh reads the position under the lock.
    return std::make_unique<RhinoProgressCallbackGeneric<std::mutex>>(doc);
}
