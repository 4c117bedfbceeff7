#include "RhinoProgressCallbackGeneric.h"

template class RhinoProgressCallbackGeneric<spdlog::details::null_mutex>;
template class RhinoProgressCallbackGeneric<std::mutex>;

std::unique_ptr<ProgressCallback> makeRhinoProgressCallback(CRhinoDoc* doc)
{
    return std::make_unique<RhinoProgressCallbackGeneric<std::mutex>>(doc);
}
