/*
 * Keeps which render materials have been sent, and under which key, for continuous sync.
 * exportMaterial converts outside the lock, then sends and stores the record under the exclusive
 * lock; getRdkMtlId and forEachMaterialRecord read under the shared one. SyncMaterialConverter
 * lets the shared conversion report texture placements to statsCallback and treat the document's
 * default material as the default.
 */
#include "q7RhRenderBuilder.h"

#include <cmath>

#include "logging/q7Logging.h"
#include "sync/exporterSimple/Q7RhinoMtlHelperTidelink.h"
#include "sync/q7MaterialSender.h"

namespace {

const std::wstring& noMaterialKey()
{
    // A function-local static, so a view of it returned by getRdkMtlId stays valid for the rest of
    // the program.
    static const std::wstring key = L"_0000";
    return key;
}

// Holds a slim reader-writer lock for a scope.
class SharedLock {
public:
    explicit SharedLock(SRWLOCK& held) : lock(held) { AcquireSRWLockShared(&lock); }
    ~SharedLock() { ReleaseSRWLockShared(&lock); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SRWLOCK& lock;
};

class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& held) : lock(held) { AcquireSRWLockExclusive(&lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& lock;
};

} // namespace

// The conversion as continuous sync does it: texture placements are counted for the usage
// statistics.
class RhinoRenderBuilder::SyncMaterialConverter : public Q7RhMaterialConverter {
public:
    // The builder owns this converter, so the reference to it lives at least as long as the
    // converter.
    SyncMaterialConverter(const RhinoRenderBuilder& owner, const CRhinoDoc& document)
        : Q7RhMaterialConverter(document), builder(owner)
    {
    }

    // Also the material the document uses where none is set, whatever its id.
    bool isDocumentDefault(const CRhRdkMaterial& material) const override
    {
        // Compared by address with what defaultMaterial returns.
        return Q7RhMaterialConverter::isDocumentDefault(material) || builder.defaultMaterial() == &material;
    }

    void buildTextureRecord(const CRhRdkMaterial& material, const CRhRdkTexture& texture,
                            TextureRecord& record) const override
    {
        Q7RhMaterialConverter::buildTextureRecord(material, texture, record);
        builder.recordMappingStats(record);
    }

    void buildFileTextureRecord(const CRhRdkMaterial& material, const ON_Texture& texture,
                                TextureRecord& record) const override
    {
        Q7RhMaterialConverter::buildFileTextureRecord(material, texture, record);
        builder.recordMappingStats(record);
    }

private:
    const RhinoRenderBuilder& builder;
};

// statsCallback starts as a no-op so recordMappingStats may call it before a collector is
// installed; the document must not be null, as it is dereferenced here.
RhinoRenderBuilder::RhinoRenderBuilder(CRhinoDoc* document, void* sessionHandle)
    : statsCallback([](Q7::Stats::TextureMapping) {}), session(sessionHandle), doc(document),
      defaultMaterialSource(std::make_unique<Q7RhinoMtlHelperTidelink>(document)),
      converter(std::make_unique<SyncMaterialConverter>(*this, *document))
{
    InitializeSRWLock(&materialLock);
}

RhinoRenderBuilder::~RhinoRenderBuilder() = default;

void RhinoRenderBuilder::exportMaterial(const CRhRdkMaterial& material, bool force)
{
    const ON_UUID id = material.InstanceId();
    // force skips the check and sends the material again, replacing its stored record.
    if (!force) {
        SharedLock lock(materialLock);
        if (exportedMaterials.count(id) != 0)
            return;
    }

    // Built without the lock: converting reads texture files and must not hold up the other
    // thread's look-ups. Two threads converting one new material both send it, one after the
    // other; the later record is kept.
    auto record = makeMaterialRecord();
    buildMaterialRecord(material, *record);

    ExclusiveLock lock(materialLock);
    // Sends are serialised by the exclusive lock; if sendMaterial throws, nothing below runs and
    // no record is stored.
    sendMaterial(session, *record);
    auto [owner, added] = keyOwners.try_emplace(record->key, id);
    if (!added && owner->second != id) {
        Q7_LOG_WARN("Material key {} of {} was already used by another material; the renderer keeps the later one",
                    ON_wString(record->key), material.InstanceName());
        // The key passes to the later material, as the renderer keeps only the later one.
        owner->second = id;
    }
    // Replacing a record frees the old one, which ends any view getRdkMtlId gave of its key.
    materialRecords[id] = std::move(record);
    exportedMaterials.insert(id);
}

std::wstring_view RhinoRenderBuilder::getRdkMtlId(const CRhRdkMaterial* material)
{
    if (!material)
        return noMaterialKey();
    {
        SharedLock lock(materialLock);
        const auto it = materialRecords.find(material->InstanceId());
        if (it != materialRecords.end())
            return it->second->key;
    }
    Q7_LOG_WARN("Missing Material: {}", material->InstanceName());
    return noMaterialKey();
}

void RhinoRenderBuilder::buildMaterialRecord(const CRhRdkMaterial& material, MaterialRecord& record) const
{
    converter->buildMaterialRecord(material, record);
}

void RhinoRenderBuilder::recordMappingStats(const TextureRecord& record) const
{
    // The placement fields are floats, so they are compared with a tolerance of one float step at
    // 1: a uTiling of 1.5 reports Repeat, a 1.0000001 from rounding does not.
    constexpr double epsilon = 0x1p-23;
    if (std::fabs(record.uTiling - 1.0) > epsilon || std::fabs(record.vTiling - 1.0) > epsilon)
        statsCallback(Q7::Stats::TextureMapping::Repeat);
    if (std::fabs(record.moveX) > epsilon || std::fabs(record.moveY) > epsilon)
        statsCallback(Q7::Stats::TextureMapping::Offset);
    if (std::fabs(record.angle) > epsilon)
        statsCallback(Q7::Stats::TextureMapping::Rotation);
}

void RhinoRenderBuilder::forEachMaterialRecord(const std::function<void(const MaterialRecord&)>& f) const
{
    SharedLock lock(materialLock);
    // Records are visited in instance id order; the shared lock is held throughout, so f must not
    // export.
    for (const auto& [id, record] : materialRecords)
        f(*record);
}
