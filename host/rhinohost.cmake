# The rhinohost executable, linked with the librhinocore.so of this build's Rhino version. A build
# that reuses another build's host libraries (Q7_SHARED_BUILD) includes this file to link its own.
add_executable(rhinohost ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(rhinohost PRIVATE rhinohostcore rhinohostdocument rhinohostimport rhinohostcapture)
q7_warnings(rhinohost)
# The plug-in is loaded at run time; build it with the host so that the default --plugin exists.
add_dependencies(rhinohost Q7Conv)
# It reads models through its importer program.
add_dependencies(rhinohost rhinohost-import)
