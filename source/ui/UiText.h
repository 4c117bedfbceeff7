// Texts shared by several places, each bound once when the plug-in library is attached: the
// Chinese form on a system whose default language is Chinese (PRC), the English form otherwise.
// "{}" marks an fmt placeholder, "%s" a printf one.
#pragma once

extern const wchar_t* const txtExport;
extern const wchar_t* const txtExportAll;
extern const wchar_t* const txtExportByLayer;
extern const wchar_t* const txtExportByObject;
extern const wchar_t* const txtExportOptions;
extern const wchar_t* const txtExportSettings;
extern const wchar_t* const txtExportSucceeded;
extern const wchar_t* const txtGroupOptions;
extern const wchar_t* const txtKeepLayerStructure;
extern const wchar_t* const txtLayers;
extern const wchar_t* const txtNoLayerSelected;
extern const wchar_t* const txtNoObjectSelected;
extern const wchar_t* const txtNothingVisible;
extern const wchar_t* const txtMergeToParent;
extern const wchar_t* const txtKeepParent;
extern const wchar_t* const txtKeepParentOuterChild;
extern const wchar_t* const txtRunRenderer;
extern const wchar_t* const txtRendererTooOld;
extern const wchar_t* const txtLegacyTextureWarning;
extern const wchar_t* const txtLegacyTextureDetail;
extern const wchar_t* const txtInformation;
extern const wchar_t* const txtNewVersion;
extern const wchar_t* const txtProcessingMaterial;
extern const wchar_t* const txtBuildingArchive;
