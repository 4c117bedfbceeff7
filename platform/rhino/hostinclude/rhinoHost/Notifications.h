// Notifications the host sends on its own account (not as the effect of a document edit; those
// come from DocumentEditor). User-interface thread only.
#pragma once

#include <string>

#include "rhinoSdkCommand.h"

class CRhinoDoc;
class CRhinoView;

namespace rhinohost {

void notifyBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context);
void notifyEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                      CRhinoCommand::result result);

void notifyNewDocument(CRhinoDoc& doc);
void notifyBeginOpenDocument(CRhinoDoc& doc, const std::wstring& path);
void notifyEndOpenDocument(CRhinoDoc& doc, const std::wstring& path);
void notifyBeginSaveDocument(CRhinoDoc& doc, const std::wstring& path);
void notifyEndSaveDocument(CRhinoDoc& doc, const std::wstring& path);
// Sends OnCloseDocument, then takes the document out of service: FromRuntimeSerialNumber and
// CRhinoObject::FromId no longer find it. The object itself stays valid.
void closeDocument(CRhinoDoc& doc);
void notifyActiveDocumentChanged(CRhinoDoc* doc);

// The default render plug-in (CRhinoApp::GetDefaultRenderApp); a change calls
// OnAppSettingsChanged.
void setDefaultRenderApp(const ON_UUID& plugInId);

// Every registered and enabled CRhinoOnViewModifiedEvent.
void notifyViewModified(CRhinoView* view);

// While one of these exists, no notification goes out: the host builds a trial copy of a
// document file with it before it touches the open document.
class NotificationsOff {
public:
    NotificationsOff();
    ~NotificationsOff();
    NotificationsOff(const NotificationsOff&) = delete;
    NotificationsOff& operator=(const NotificationsOff&) = delete;
};
bool notificationsOff();

} // namespace rhinohost
