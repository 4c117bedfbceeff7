// Texts shared by several places, each bound once when the plug-in library is attached: the
// Chinese form on a system whose default language is Chinese (PRC), the English form otherwise.
// "{}" marks an fmt placeholder, "%s" a printf one.
//
// The texts of boxes and panels that may be shown again after the system's language changed are
// kept in both forms and chosen each time they are shown (inSystemLanguage).
#pragma once

#include "windows.h"

// The one system language with texts of its own.
inline constexpr LANGID kChinesePrc = 2052;

// True when the system's default language is Chinese (PRC) now.
bool systemLanguageIsChinese();

struct BilingualText {
    const wchar_t* chinese;
    const wchar_t* english; // null: nothing is shown on other systems
};

// The form for the system's language now; null when that form is null.
const wchar_t* inSystemLanguage(const BilingualText& text);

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
// The export was pressed before a mode was chosen.
extern const wchar_t* const txtChooseExportMode;
// An export that failed, with its reason.
extern const wchar_t* const txtExportFailedBecause;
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

// Chosen when shown.
extern const BilingualText txtSaveFirst;
extern const BilingualText txtNotConnected;
extern const BilingualText txtRendererNotFound;
extern const BilingualText txtRendererNotOpen;
extern const BilingualText txtVersionUnsupported;
extern const BilingualText txtRendererRendering;
extern const BilingualText txtRendererUpdating;
extern const BilingualText txtUserCancelled;
extern const BilingualText txtLaunchManually;
extern const BilingualText txtNetworkError;
extern const BilingualText txtModelLinkBroken;
extern const BilingualText txtInstallFolderSet;
extern const BilingualText txtInstallFolderIncorrect;
extern const BilingualText txtSyncFailedBecause;
extern const BilingualText txtSyncButton;
extern const BilingualText txtCancelButton;
extern const BilingualText txtSettingsTitle;
extern const BilingualText txtCheckVersion;
extern const BilingualText txtCurrentVersion;
extern const BilingualText txtNewerPlugInVersion;
extern const BilingualText txtNewestAlready;
