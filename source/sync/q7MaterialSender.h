// Turns a MaterialRecord into Q7Plugin material calls: the one place that knows the renderer's
// material property names. Used by continuous sync and by the packaged export.
//
// Thread safety: keeps no state; the key tables are built once, on first use, and read-only
// afterwards. Callers serialise the sends into one session themselves.
#pragma once

#include <string>

#include "Q7Plugin.h"
#include "sync/q7MaterialRecord.h"

// The property that carries the texture file path of the record's slot. Throws
// std::runtime_error "Invalid TextureType {}" for a type outside the renderer's slots.
const std::wstring& textureSlotKeys(const TextureRecord& texture);

// Sends the whole record under its key: properties in a fixed order, then each texture in list
// order. A texture of an invalid type throws; what was sent before it stays sent.
void sendMaterial(SessionHandle session, const MaterialRecord& material);

// The per-texture steps of sendMaterial.
void sendTexture(SessionHandle session, const std::wstring& key, const TextureRecord& texture);
void sendTextureWithSuffix(SessionHandle session, const std::wstring& key, const TextureRecord& texture);
