# librhinocore.so: the stand-in's objects linked with the Rhino version the host pretends to be.
# A build that reuses another build's objects (Q7_SHARED_BUILD) includes this file to link its own.
add_library(rhinocore SHARED ${CMAKE_CURRENT_LIST_DIR}/src/rhinoVersion.cpp)
target_compile_definitions(rhinocore PRIVATE RHINOHOST_MAJOR_VERSION=${Q7_RHINO_VERSION})
target_include_directories(rhinocore PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include
                           PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hostinclude)
target_link_libraries(rhinocore PUBLIC winapi mfc PkgConfig::GLIB PRIVATE rhinocore_objects mfc_host PNG::PNG)
q7_warnings(rhinocore)

# The host's side of Rhino (rhinoHost/): the document editor, notifications, display and the
# application's settings as the host drives them. For the host and the tests only.
add_library(rhinocore_host INTERFACE)
target_include_directories(rhinocore_host INTERFACE ${CMAKE_CURRENT_LIST_DIR}/hostinclude)
target_link_libraries(rhinocore_host INTERFACE rhinocore mfc_host)
