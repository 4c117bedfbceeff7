// Common shape of the render-mesh modifiers (edge softening, displacement, curve piping,
// shut-lining, thickening): an on/off switch and named numeric settings, written in name order.
#pragma once

#include <map>
#include <string>

#include "opennurbs_userdata.h"

class ON_MeshModifierUserData : public ON_UserData {
public:
    using ON_UserData::ON_UserData;

    bool IsOn() const { return m_on; }
    void SetOn(bool on) { m_on = on; }

    const std::map<std::wstring, double>& Settings() const { return m_settings; }
    void SetSetting(const std::wstring& name, double value) { m_settings[name] = value; }

    bool Write(ON_BinaryArchive& archive) const override;

private:
    bool m_on = true;
    std::map<std::wstring, double> m_settings;
};

// The five modifiers differ only in their class id.
template <typename Derived>
class ON_MeshModifierUserDataOf : public ON_MeshModifierUserData {
public:
    ON_MeshModifierUserDataOf() : ON_MeshModifierUserData(Derived::Uuid()) {}

    static Derived* Cast(ON_Object* object) { return dynamic_cast<Derived*>(object); }
    static const Derived* Cast(const ON_Object* object) { return dynamic_cast<const Derived*>(object); }

    std::unique_ptr<ON_UserData> Duplicate() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};
