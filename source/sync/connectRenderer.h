// Linking a session to the renderer, with the questions and messages that belong to it.
// User-interface thread only.
#pragma once

#include <string>

#include "Q7Plugin.h"
#include "rhinoSdk.h"

// Links a freshly created session to the renderer for the saved document: launch or link,
// version floor, compatibility question, metadata, mesh stream, processed-sync connection. Every
// failure has been shown when it returns false; the session is left to the caller.
bool connectRenderer(CRhinoDoc* doc, SessionHandle session);
// The session's project was last synced with the old texture transfer (or says nothing of it).
bool archieveUsingLegacyTexAlgo(SessionHandle session);
// The same judgement on the metadata text (JSON whose "metadata" member holds JSON text).
bool archieveUsingLegacyTexAlgo(const std::string& metadataText);
// Asks whether such a project may be synced all the same; true for Sync.
bool confirmLegacyTextureSync();
