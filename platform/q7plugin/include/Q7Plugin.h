// Q7Plugin: the transport library that carries a Rhino document to V7 Ireduz.
//
// Texts are NUL-terminated wide strings unless a parameter says narrow. Every scene call takes
// the session handle returned by CreateSession. Result codes shared by StartLinkQ7Render,
// Q7InitTesslineClient and Q7ProcessedSyncConnect:
//   0 success, 1 not installed, 2 not open, 3 must update, 4 rendering, 5 updating,
//   6 cancelled, 7 launch by hand, 8 network error, 9 link broken, 10 busy (processed-sync only).
//
// Thread safety: every function may be called from any thread. Calls on one session are
// serialised by the library; different sessions may be used from different threads at once.
#pragma once

#include <cstddef>

#if defined(Q7PLUGIN_BUILD)
#define Q7PLUGIN_API extern "C" __attribute__((visibility("default")))
#else
#define Q7PLUGIN_API extern "C"
#endif

typedef void* SessionHandle;

// Process
Q7PLUGIN_API int SetSyncMode(int* mode);
Q7PLUGIN_API int Q7GetLogDir(wchar_t* buffer, int capacity);
Q7PLUGIN_API int Q7GetRenderVersion(wchar_t* buffer, int capacity);
Q7PLUGIN_API int Q7GetCid(char* buffer, int capacity);
Q7PLUGIN_API int Q7SetDccPluginInfo(const wchar_t* info);
Q7PLUGIN_API int StartLinkQ7Render(const wchar_t* documentPath);
Q7PLUGIN_API bool SetQ7RenderPath(const wchar_t* folder);
Q7PLUGIN_API int Q7InitTesslineClient(const char* host, int port, int timeoutMs, const char* clientName);

// Session
Q7PLUGIN_API SessionHandle CreateSession();
Q7PLUGIN_API int DestroySession(SessionHandle s);
Q7PLUGIN_API int Q7SendMetaData(SessionHandle s);
Q7PLUGIN_API int SetGenMatInstances(SessionHandle s, bool generate);
Q7PLUGIN_API int SetModelFilePath(SessionHandle s, const wchar_t* path);
Q7PLUGIN_API int Q7GetMetaData(SessionHandle s, wchar_t* buffer, int capacity);
Q7PLUGIN_API int Q7SetSceneSettings(SessionHandle s, float scale, int upAxis, int flags);
Q7PLUGIN_API int Q7ProcessedSyncConnect(SessionHandle s);
Q7PLUGIN_API int GetNodeStatics(SessionHandle s, unsigned int* instances, unsigned int* meshes);

// Entities: kind 0 camera, 1 light, 3 scene metadata
Q7PLUGIN_API int Q7ResetEntityProperty(SessionHandle s, int kind, const wchar_t* id);
Q7PLUGIN_API int Q7SetEntityStringProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key,
                                           const wchar_t* value);
Q7PLUGIN_API int Q7SetEntityIntProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key, int value);
Q7PLUGIN_API int Q7SetEntityFloatProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key,
                                          float value);
Q7PLUGIN_API int Q7SetEntityFloatArrayProperty(SessionHandle s, int kind, const wchar_t* id, const wchar_t* key,
                                               const float* values, int count);
Q7PLUGIN_API int Q7SendCamera(SessionHandle s);
Q7PLUGIN_API int SendCameraTransformFov(SessionHandle s, const float* camera9, float fov);

// Lights and scenes
Q7PLUGIN_API int Q7ClearLights(SessionHandle s);
Q7PLUGIN_API int Q7ClearPathElementNames(SessionHandle s);
Q7PLUGIN_API int Q7SendLights(SessionHandle s);
Q7PLUGIN_API int Q7SetPathElementName(SessionHandle s, const wchar_t* key, const wchar_t* name);
Q7PLUGIN_API int Q7AddLight(SessionHandle s, const wchar_t* id);
Q7PLUGIN_API int SendLightsDataXml(SessionHandle s, const wchar_t* documentPath, const wchar_t* xml);
Q7PLUGIN_API int AddScene(SessionHandle s, const wchar_t* id, const wchar_t* name, const float* camera9, float fov);
Q7PLUGIN_API int SendScenes(SessionHandle s, const wchar_t* documentPath);

// Materials
Q7PLUGIN_API int Q7ResetMaterial(SessionHandle s, const wchar_t* key);
Q7PLUGIN_API int Q7AddMaterial(SessionHandle s, const wchar_t* key);
Q7PLUGIN_API int Q7SetMaterialType(SessionHandle s, const wchar_t* key, int type);
Q7PLUGIN_API int Q7SetMaterialStringProperty(SessionHandle s, const wchar_t* key, const wchar_t* name,
                                             const wchar_t* value);
Q7PLUGIN_API int Q7SetMaterialIntProperty(SessionHandle s, const wchar_t* key, const wchar_t* name, int value);
Q7PLUGIN_API int Q7SetMaterialFloatProperty(SessionHandle s, const wchar_t* key, const wchar_t* name, float value);
Q7PLUGIN_API int Q7SetMaterialVersion(SessionHandle s, int version);

// Nodes
Q7PLUGIN_API int MaxBeginNode(SessionHandle s, const wchar_t* nodeId, const float* matrix16, bool flag);
Q7PLUGIN_API int MaxEndNode(SessionHandle s);
Q7PLUGIN_API int MaxAddIndexTriangles(SessionHandle s, const wchar_t* materialKey, int vertexCount,
                                      const float* positions, const float* normals, const float* uvs,
                                      int indexCount, const int* indices, int flags);
Q7PLUGIN_API int MaxAddTriangles(SessionHandle s, const wchar_t* materialKey, int triangleCount,
                                 const float* cornerPositions, const float* cornerNormals, const float* cornerUvs,
                                 int flags);
Q7PLUGIN_API int MaxDuplicateNode(SessionHandle s, const wchar_t* sourceId, const wchar_t* newId,
                                  const float* matrix16, bool flag);
Q7PLUGIN_API int MaxDeleteNode(SessionHandle s, const wchar_t* nodeId);
Q7PLUGIN_API int Q7SendRaw(SessionHandle s);

// Export files
Q7PLUGIN_API int ExportStart(SessionHandle s);
Q7PLUGIN_API int ExportEnd(SessionHandle s);
Q7PLUGIN_API int SaveToFile(SessionHandle s, const wchar_t* path);
Q7PLUGIN_API int Q7SaveMaterialToFile(SessionHandle s, const wchar_t* path);
