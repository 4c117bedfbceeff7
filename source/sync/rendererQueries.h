// Small questions to Q7Plugin about the renderer and this installation. UI thread, unless a
// caller says otherwise; each asks Q7Plugin anew.
#pragma once

#include <string>

#include "Q7Plugin.h"
#include "Version4.h"

// The renderer's dotted version text as Q7Plugin reports it now (UTF-8); empty when it has none.
std::string getRendererVersion();
// The installation's client id (at most 32 characters).
std::string getCid();
// The renderer's version parsed (whole text; 0.1.0.0 when it does not parse) is at least floor.
bool isRendererVersionAtLeast(const Version4& floor);
// The project metadata of the session's document, as UTF-8 JSON text (empty when there is none).
std::string projectMetaDataText(SessionHandle session);
