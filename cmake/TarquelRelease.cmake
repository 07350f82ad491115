# The release: its version and the folders of the package players download.
#
# The version lives in one place, project() in the top CMakeLists.txt. From there it reaches the
# programs' --version (TARQUEL_VERSION, through the tarquel_version library), the version
# resource of every Windows file players get (tarquel_version_resource), the players' README
# (packaging/) and the package's name (tools/build reads tarquel-version.txt).

set(TARQUEL_PRODUCT_NAME "${PROJECT_NAME}")

set(TARQUEL_RELEASE_VERSION "${PROJECT_VERSION}")
include(${CMAKE_CURRENT_LIST_DIR}/release_layout.cmake)

# The version for tools/build, which lays out the release and names the zip with it.
file(WRITE ${PROJECT_BINARY_DIR}/tarquel-version.txt "${PROJECT_VERSION}")

# TARQUEL_VERSION, "x.y.z", for the programs that print it.
add_library(tarquel_version INTERFACE)
target_compile_definitions(tarquel_version INTERFACE TARQUEL_VERSION="${PROJECT_VERSION}")

# Nothing of the machine that builds them in the Windows files: no link time (the PE header's time
# stamp) and no build folder (in __FILE__, or in the paths an assembler's .incbin or debug data
# would carry), so that anyone who builds a release gets the same bytes as the one published.
if(WIN32)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# tarquel_version_resource(<target> FILE_NAME <the file players get> DESCRIPTION <text>)
# Gives a Windows target a version resource: the file's and the product's version and name, its
# description and its original file name, as a file's Properties show them. The resource is
# compiled apart, not as a source of the target, so that the target's C++ options never reach
# windres.
function(tarquel_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE_NAME;DESCRIPTION" "")
  if(NOT arg_FILE_NAME OR NOT arg_DESCRIPTION)
    message(FATAL_ERROR "tarquel_version_resource(${target}) needs FILE_NAME and DESCRIPTION")
  endif()
  if(NOT CMAKE_RC_COMPILER)
    message(FATAL_ERROR "windres (binutils-mingw-w64) is needed for the version resources")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(file_type VFT_APP)
  else()
    set(file_type VFT_DLL)
  endif()
  get_filename_component(internal_name "${arg_FILE_NAME}" NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.obj)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_resource.rc.in ${rc} @ONLY)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${object}
    DEPENDS ${rc}
    COMMENT "Version resource of ${arg_FILE_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()
