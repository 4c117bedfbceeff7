/*
 * Defines the wireframe, shaded and rendered display-mode identifiers as fixed ON_UUID values,
 * spelled out field by field rather than parsed from text at run time.
 */
#include "opennurbs_standard_display_mode_id.h"

// Constant-initialised, so they are usable from other static initialisers.
const ON_UUID ON_StandardDisplayModeId::Wireframe = {0xa68dacbc, 0x9300, 0x4b3a,
                                                     {0xb5, 0x31, 0xe3, 0x9e, 0xff, 0xe7, 0x89, 0x94}};
const ON_UUID ON_StandardDisplayModeId::Shaded = {0xbc5d18b4, 0x5957, 0x473c,
                                                  {0x90, 0x55, 0x53, 0xb0, 0x3e, 0x7c, 0xb5, 0xfb}};
const ON_UUID ON_StandardDisplayModeId::Rendered = {0x3beb0a34, 0xaea3, 0x48ed,
                                                    {0xa6, 0x47, 0x3d, 0x3f, 0xef, 0x66, 0xa5, 0x9f}};
