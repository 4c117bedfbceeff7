// The Rhino SDK: application, documents, commands, plug-ins and notifications.
#pragma once

#include "opennurbs.h"
#include "windows.h"
#include "rhinoSdkApp.h"
#include "rhinoSdkCommand.h"
#include "rhinoSdkDoc.h"
#include "rhinoSdkIdle.h"
#include "rhinoSdkPlugIn.h"
