// Base of the render contents of a document: materials, textures and the other kinds the
// render development kit keeps (environments, ...). A content has an instance id, a name the
// user sees, named fields and child contents per child slot.
//
// Thread safety: contents are built and edited on the user-interface thread; their reading
// members may be called from any thread while the document lives.
#pragma once

#include <map>
#include <memory>

#include "RhRdkContentFields.h"
#include "opennurbs.h"

class CRhRdkContent {
public:
    // How strongly a texture channel of a material (diffuse, bump, ...) takes effect.
    class TextureChannelInfo {
    public:
        bool m_bOn = true;
        // Percent: 100 is full strength.
        double m_dAmount = 100.0;
    };

    enum class Kind { Material, Texture, Environment, Other };

    virtual ~CRhRdkContent() = default;

    virtual Kind ContentKind() const { return Kind::Other; }

    const ON_UUID& InstanceId() const { return m_instanceId; }
    void SetInstanceId(const ON_UUID& id) { m_instanceId = id; }
    // The name shown to the user; any text, slashes included.
    const ON_wString& InstanceName() const { return m_instanceName; }
    void SetInstanceName(const wchar_t* name) { m_instanceName = ON_wString(name); }
    // The content's kind as text ("basic-material", "image-texture", ...), for files and logs.
    virtual const wchar_t* TypeName() const = 0;

    const CRhRdkContentFields& Fields() const { return m_fields; }
    CRhRdkContentFields& Fields() { return m_fields; }

    // The channel information of a texture slot (a child-slot usage bit of CRhRdkMaterial);
    // false when the content has no such channel (info is then left as it was).
    virtual bool GetTextureChannelInfo(unsigned int usage, TextureChannelInfo& info) const;
    void SetTextureChannelInfo(unsigned int usage, const TextureChannelInfo& info);
    const std::map<unsigned int, TextureChannelInfo>& TextureChannels() const { return m_channels; }

    // The child content in the slot of that usage; null when the slot is empty.
    const CRhRdkContent* GetChildForUsage(unsigned int usage) const;
    void SetChildForUsage(unsigned int usage, std::shared_ptr<CRhRdkContent> child);
    const std::map<unsigned int, std::shared_ptr<CRhRdkContent>>& Children() const { return m_children; }

private:
    ON_UUID m_instanceId = ON_nil_uuid;
    ON_wString m_instanceName;
    CRhRdkContentFields m_fields;
    std::map<unsigned int, TextureChannelInfo> m_channels;
    std::map<unsigned int, std::shared_ptr<CRhRdkContent>> m_children;
};
