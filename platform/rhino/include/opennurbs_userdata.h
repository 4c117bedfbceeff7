// Data a plug-in or Rhino attaches to a record, found again by the id of its class.
#pragma once

#include <memory>

#include "opennurbs_archive.h"
#include "opennurbs_object.h"
#include "opennurbs_uuid.h"

class ON_UserData : public ON_Object {
public:
    explicit ON_UserData(const ON_UUID& classId) : m_userdata_uuid(classId) {}

    // Id of the class of data; one record carries at most one piece of data per class id.
    ON_UUID m_userdata_uuid;

    virtual bool Write(ON_BinaryArchive& archive) const = 0;
    // A deep copy, so that a copied record owns data of its own.
    virtual std::unique_ptr<ON_UserData> Duplicate() const = 0;
};
