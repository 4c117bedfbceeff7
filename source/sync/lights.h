// Sends every light of the document to the renderer in one batch: structured light entities for
// renderers of 2.7.0.0 or later, one XML document for older ones. Point, spot, linear and
// rectangular lights are sent (off lights and lights on off layers too); deleted and inactive
// lights and every other kind are left out. User-interface thread only.
#pragma once

#include <optional>
#include <vector>

#include "Q7Plugin.h"
#include "rhinoSdk.h"

// The operation (scale: centimetres per model unit; one that is not usable counts as metres).
// Reports "sync_light" with the number of lights sent, also when an exception leaves it.
void sendLights(SessionHandle session, CRhinoDoc* doc, float scale);
// The two forms, chosen by sendLights.
void sendLightsStructured(SessionHandle session, CRhinoDoc* doc, float scale);
void sendLightsXml(SessionHandle session, CRhinoDoc* doc, float scale);

// 0 point, 1 spot, 2 linear, 3 rectangular; no value for a light that is not sent.
std::optional<int> lightTypeCode(const ON_Light& light);
// The light's frame as a renderer matrix (axes swapped, translation scaled); false, with out left
// as it was, for a light without a type code.
bool lightTransform(float scale, const ON_Light& light, float out[16]);
// The lights the last send-lights operation sent: their number and their type codes in ascending
// order (appended to types). 0 and none before the first; kept across sessions and documents.
void lightStatistics(int& count, std::vector<int>& types);
