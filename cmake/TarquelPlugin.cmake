# How a plug-in is built: the shared frame plus its own sources, with the plug-ins' conventions.
#
# How a plug-in is built: the shared frame plus its own sources, with the plug-ins' conventions
# (no exceptions, no RTTI). On Windows it is the .asi DLL that players install, importing the
# script host's DLL; elsewhere a shared library the host emulator loads.

set(TARQUEL_PLUGIN_COMPILE_OPTIONS -fno-exceptions -fno-rtti -Wall -Wextra -Wpedantic -Wconversion)

set(TARQUEL_HOST_DEF ${PROJECT_SOURCE_DIR}/tools/script_host.def)

# The script host's functions in the .def we review, each as "name|decorated": the plain name our
# sources call it by, and the decorated one the host's DLL exports it under. The calling folder
# configures again when the .def changes.
function(tarquel_host_functions out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARQUEL_HOST_DEF})
  file(STRINGS ${TARQUEL_HOST_DEF} lines)
  set(functions "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\?([A-Za-z0-9_]+)@@")
      list(APPEND functions "${CMAKE_MATCH_1}|${line}")
    endif()
  endforeach()
  set(${out} "${functions}" PARENT_SCOPE)
endfunction()

if(WIN32)
  # The plug-ins are DLLs without an export table, which GNU ld makes when it links with --dll
  # instead of -shared (tarquel_add_plugin). The plug-ins are this project's only modules.
  set(CMAKE_SHARED_MODULE_CREATE_CXX_FLAGS "")
  # The import library for the script host's DLL. GCC cannot emit the Microsoft-decorated names the
  # host exports, so the plug-ins call plain C names and this library binds each plain name to
  # its decorated export, both taken from the one .def we review.
  # The .def's own lines (LIBRARY, EXPORTS) come before its functions.
  tarquel_host_functions(host_functions)
  file(STRINGS ${TARQUEL_HOST_DEF} def_lines REGEX "^[^;?]")
  list(JOIN def_lines "\n" mingw_def)
  foreach(function IN LISTS host_functions)
    string(REPLACE "|" " == " function "${function}")
    string(APPEND mingw_def "\n${function}")
  endforeach()
  string(APPEND mingw_def "\n")
  set(mingw_def_file ${PROJECT_BINARY_DIR}/script_host.mingw.def)
  file(WRITE ${mingw_def_file} "${mingw_def}")
  set(host_import_lib ${PROJECT_BINARY_DIR}/libscript_host.a)
  add_custom_command(
    OUTPUT ${host_import_lib}
    COMMAND ${CMAKE_DLLTOOL} -d ${mingw_def_file} -l ${host_import_lib} -D ScriptHookV.dll
    DEPENDS ${mingw_def_file} ${TARQUEL_HOST_DEF}
    COMMENT "Import library for the script host")
  add_custom_target(script_host_import_lib DEPENDS ${host_import_lib})
  add_library(script_host_import STATIC IMPORTED GLOBAL)
  set_target_properties(script_host_import PROPERTIES IMPORTED_LOCATION ${host_import_lib})
  add_dependencies(script_host_import script_host_import_lib)

  # The only functions of the system C runtime a plug-in can call, bound to msvcrt.dll itself.
  # MinGW's own msvcrt library holds, besides, its start-up code and stand-ins of its own for
  # functions that old versions of Windows lack, which would take the system's place.
  set(TARQUEL_MSVCRT_DEF ${PROJECT_SOURCE_DIR}/cmake/msvcrt_imports.def)
  set(msvcrt_import_lib ${PROJECT_BINARY_DIR}/libplugin_msvcrt.a)
  add_custom_command(
    OUTPUT ${msvcrt_import_lib}
    COMMAND ${CMAKE_DLLTOOL} -d ${TARQUEL_MSVCRT_DEF} -l ${msvcrt_import_lib}
    DEPENDS ${TARQUEL_MSVCRT_DEF}
    COMMENT "Import library for the plug-ins' C runtime functions")
  add_custom_target(plugin_msvcrt_import_lib DEPENDS ${msvcrt_import_lib})
  add_library(plugin_msvcrt_import STATIC IMPORTED GLOBAL)
  set_target_properties(plugin_msvcrt_import PROPERTIES IMPORTED_LOCATION ${msvcrt_import_lib})
  add_dependencies(plugin_msvcrt_import plugin_msvcrt_import_lib)
endif()

# tarquel_add_plugin(<target> NAME "<file name>" SOURCES ... [TEST_ONLY])
# TEST_ONLY plug-ins are never installed: they are not for players.
function(tarquel_add_plugin target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_ONLY" "NAME" "SOURCES")
  add_library(${target} MODULE ${arg_SOURCES} $<TARGET_OBJECTS:plugin_frame> $<TARGET_OBJECTS:key_table>)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/common/dll_entry_win32.cpp)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TARQUEL_PLUGIN_COMPILE_OPTIONS})
  target_link_libraries(${target} PRIVATE plugin_frame_interface)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${arg_NAME}")
  if(WIN32)
    set_target_properties(${target} PROPERTIES SUFFIX ".asi"
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/unstripped)
    # No C or C++ runtime library: our own entry (common/dll_entry_win32.cpp) in place of the
    # runtime's start-up code, and of the C runtime only the functions msvcrt_imports.def names;
    # KERNEL32's functions come from MinGW's import library. No export table: linked as a DLL
    # (--dll) rather than a shared library, GNU ld makes none, where it would otherwise export
    # every global, or leave an empty table. A base of its own per file, as before, so that the
    # system seldom has to move one. No data imports that would need patching at load, as no
    # start-up code is left to patch them: the linker refuses any reference that would. The unwind
    # data joins the read-only data (plugin_sections.ld).
    target_link_libraries(${target} PRIVATE script_host_import plugin_msvcrt_import kernel32)
    target_link_options(${target} PRIVATE -nostdlib -Wl,--dll -Wl,--enable-auto-image-base
      -Wl,--entry=PluginDllEntry -Wl,--gc-sections -Wl,--disable-runtime-pseudo-reloc
      -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/plugin_sections.ld)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/plugin_sections.ld)
    # Players get the file without symbols; the linked one keeps them, so that the tests can
    # find the keyboard callback's code in it, which stripping leaves as it is.
    set(shipped "${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.asi")
    # strip stamps the PE header with the time unless SOURCE_DATE_EPOCH says otherwise: 0, as the
    # linker leaves it (cmake/TarquelRelease.cmake), for the same bytes from every build.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP} --strip-all -o ${shipped} $<TARGET_FILE:${target}>
      VERBATIM)
    if(NOT arg_TEST_ONLY)
      install(FILES ${shipped} DESTINATION "${TARQUEL_FIRST_INSTALL_DIR}")
      install(FILES ${shipped} DESTINATION "${TARQUEL_UPDATE_DIR}")
    endif()
  else()
    set(shipped "${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.so")
    target_link_libraries(${target} PRIVATE emulator_platform)
    # Only DllMain is the plug-in's door, as on Windows; everything else stays inside. Every
    # symbol must come from the host's library, except a sanitizer's, which the program brings.
    target_link_options(${target} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin_exports.map)
    if(NOT TARQUEL_SANITIZERS)
      target_link_options(${target} PRIVATE -Wl,-z,defs)
    endif()
  endif()
  # The file a player (or the emulator) loads.
  set_property(TARGET ${target} PROPERTY TARQUEL_PLUGIN_FILE ${shipped})
endfunction()
