# Builds for Rhino 7 and 6 beside a build for Rhino 8: what does not depend on the Rhino version
# (the stand-in platform, the host's libraries, the renderer) is compiled once.
#
# The build that compiles them writes q7SharedTargets.cmake (the libraries and programs as
# imported targets) and q7SharedRuntime.txt (the files its bin/ needs at run time). A build
# configured with -DQ7_SHARED_BUILD=<that build's folder> imports them, copies the run-time files
# into its own bin/ and links what differs by version itself: librhinocore.so with its version
# source (platform/rhino/rhinocore.cmake), rhinohost, the plug-in and the tests of the plug-in and
# the host. Both builds come from the same source tree.

# Targets linked again by every build: they carry the Rhino version.
set(Q7_VERSION_TARGETS rhinocore rhinocore_host rhinohost)

function(q7_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR target IN_LIST Q7_VERSION_TARGETS)
      continue()
    endif()
    list(APPEND found ${target})
  endforeach()
  foreach(subdir IN LISTS subdirs)
    q7_collect_targets(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# In the build that compiles them: exports the targets of the given folders.
function(q7_export_shared_targets)
  set(shared)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      continue()
    endif()
    q7_collect_targets(${CMAKE_SOURCE_DIR}/${dir} found)
    list(APPEND shared ${found})
  endforeach()
  export(TARGETS ${shared} FILE ${CMAKE_BINARY_DIR}/q7SharedTargets.cmake)
  # The targets linked per version are exported too, only so that the shared ones may name them;
  # a build that imports the shared targets defines its own.
  export(TARGETS ${Q7_VERSION_TARGETS} FILE ${CMAKE_BINARY_DIR}/q7VersionTargets.cmake)

  # q7_shared builds what the other builds reuse.
  add_custom_target(q7_shared)
  set(runtime)
  foreach(target IN LISTS shared)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(q7_shared ${target})
    endif()
    if(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      string(APPEND runtime "$<TARGET_FILE:${target}>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/q7SharedRuntime.txt CONTENT "${runtime}")
endfunction()

# In a build for another version: imports the shared targets and copies their run-time files.
function(q7_import_shared_targets shared_build)
  foreach(file q7SharedTargets.cmake q7SharedRuntime.txt)
    if(NOT EXISTS ${shared_build}/${file})
      message(FATAL_ERROR "Q7_SHARED_BUILD: ${shared_build}/${file} is missing; configure and build that "
                          "folder first (without Q7_SHARED_BUILD)")
    endif()
  endforeach()
  get_property(before DIRECTORY PROPERTY IMPORTED_TARGETS)
  include(${shared_build}/q7SharedTargets.cmake)
  # Their headers are searched as in the build that compiled them (-I, not the -isystem of an
  # imported target): the same warnings, and a source that does not depend on the version
  # preprocesses to the same text in both builds, so that ccache hands out that build's object.
  get_property(after DIRECTORY PROPERTY IMPORTED_TARGETS)
  list(REMOVE_ITEM after ${before})
  set_property(TARGET ${after} PROPERTY SYSTEM OFF)

  file(STRINGS ${shared_build}/q7SharedRuntime.txt files)
  set(copies)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${shared_build}/bin ${file})
    set(copy ${CMAKE_BINARY_DIR}/bin/${relative})
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${copy}
                       DEPENDS ${file} VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(q7_shared_runtime ALL DEPENDS ${copies})
endfunction()
