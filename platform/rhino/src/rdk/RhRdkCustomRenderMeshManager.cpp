// The manager answers from the providers' render meshes that the host gives the objects: the same
// meshes the objects of Rhino 8 hand out themselves.
#include "RhRdkCustomRenderMeshManager.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "rhinoHost/CustomRenderMeshManager.h"
#include "rhinoHost/ObjectSetup.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkObject.h"

namespace {

// callsMade counts every call since the last reset, callersInside counts the calls running now,
// and mostCallersInside holds the peak of callersInside.
std::atomic<int> callsMade{0};
std::atomic<int> callersInside{0};
std::atomic<int> mostCallersInside{0};
std::atomic<long long> pauseMicroseconds{0};

// Counts a caller in for the length of one call, pausing inside when asked to.
class CallerInside {
public:
    CallerInside()
    {
        callsMade.fetch_add(1);
        const int inside = callersInside.fetch_add(1) + 1;
        int most = mostCallersInside.load();
        // compare_exchange_weak reloads most on failure, so the loop only ever raises the peak. It
        // stops once another thread has stored a value at least as high.
        while (inside > most && !mostCallersInside.compare_exchange_weak(most, inside)) {
        }
        // The sleep happens while the caller is counted inside, so a pause lets overlapping calls
        // show up in the peak.
        if (const long long pause = pauseMicroseconds.load())
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
    }
    ~CallerInside() { callersInside.fetch_sub(1); }
    CallerInside(const CallerInside&) = delete;
    CallerInside& operator=(const CallerInside&) = delete;
};

class CustomRenderMeshManager : public IRhRdkCustomRenderMeshManager {
public:
    bool HasCustomRenderMeshes(const ON_Viewport&, const CRhinoObject* object, const CRhinoDoc&, const ON_UUID&,
                               const CDisplayPipelineAttributes*) const override
    {
        const CallerInside inside;
        return object && rhinohost::providesRenderMeshes(*object, ON::render_mesh);
    }

    bool CustomRenderMeshes(const ON_Viewport&, const CRhinoObject* object, const CRhinoDoc& doc, const ON_UUID&,
                            IRhRdkCustomRenderMeshes& meshes, const CDisplayPipelineAttributes*) const override
    {
        const CallerInside inside;
        // The output is cleared and tied to object before the null check, so a false result never
        // leaves meshes from an earlier call.
        meshes.Clear();
        meshes.SetObject(object);
        if (!object)
            return false;
        const auto provided = rhinohost::providedRenderMeshes(*object, ON::render_mesh);
        if (!provided)
            return false;
        auto instances = provided->Iterator();
        // Each provided instance adds its mesh, material and transform, together with the document
        // object looked up from the instance's id.
        while (const auto* instance = instances.Next())
            meshes.Add(doc.LookupObject(instance->ObjectId()), instance->Mesh(), instance->Material(),
                       instance->InstanceTransform());
        return meshes.Count() > 0;
    }
};

} // namespace

IRhRdkCustomRenderMeshes* IRhRdkCustomRenderMeshes::New(const CRhinoObject* object)
{
    // The object is allocated with new, and the caller owns it.
    return new CRhRdkCustomRenderMeshes(object);
}

IRhRdkCustomRenderMeshManager& RhRdkCustomRenderMeshManager()
{
    // This is a function-local static, so every caller shares one manager.
    static CustomRenderMeshManager manager;
    return manager;
}

namespace rhinohost {

void resetCustomRenderMeshManagerRecord(std::chrono::microseconds pausePerCall)
{
    // Negative pauses are clamped to zero. The peak restarts from the callers already inside
    // rather than from zero, so calls in flight during the reset still count.
    pauseMicroseconds.store(std::max<long long>(0, pausePerCall.count()));
    callsMade.store(0);
    mostCallersInside.store(callersInside.load());
}

CustomRenderMeshManagerRecord customRenderMeshManagerRecord()
{
    return {callsMade.load(), mostCallersInside.load()};
}

} // namespace rhinohost
