// Helpers of the packaged scene's layout: ids as the index writes them, the placement of a
// separate block-instance model, and the files of one model folder. Any thread.
#pragma once

#include <filesystem>
#include <string>

#include "Q7Plugin.h"
#include "opennurbs.h"

// The host's 36-character GUID text, in UTF-8.
std::string guidToString(const ON_UUID& id);

// Placement of a model in the renderer's frame: X and Y exchanged, lengths in centimetres.
struct InstanceTransform {
    float translation[3];
    float rotation[4]; // w, x, y, z
    float scale3D[3];
};

// Translation (times unitScale), rotation and scale of a block instance's transform.
InstanceTransform decomposeInstanceXform(const ON_Xform& xform, float unitScale);

// Writes "info.json", then lets the session write "1.q7Mesh" and "q7material.xml" into folder
// (made when missing). Throws std::runtime_error naming the folder and the file that could not be
// written. Runs on the model's own worker; the session must have ended its export.
void writeModelFiles(SessionHandle session, const std::filesystem::path& folder, const ON_UUID& productId);

// The text of "info.json", exactly as written.
std::string infoJsonText(const ON_UUID& productId);
