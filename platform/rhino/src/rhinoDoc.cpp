#include "rhinoSdkDoc.h"

#include <atomic>

namespace {
std::atomic<unsigned int> nextSerialNumber{1};
}

CRhinoDoc::CRhinoDoc() : m_serialNumber(nextSerialNumber++) {}

CRhinoDoc::~CRhinoDoc() = default;
