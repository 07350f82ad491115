# Packs the release folder of a filled dist/ into the zip players download, with its checksum.
#
# Packs the release folder of a filled dist/ into the zip that players download, with its checksum
# beside it:
#
#   cmake -DDIST_DIR=<dist> -DVERSION=<x.y.z> [-DSOURCE_DATE_EPOCH=<seconds>] -P cmake/make_release_zip.cmake
#
# gives <dist>/Tarquel-<x.y.z>.zip, holding the folder <dist>/Tarquel-<x.y.z>/ (laid out by
# `cmake --install` and tools/lay-out-release as cmake/release_layout.cmake says) with everything
# in it, and <dist>/Tarquel-<x.y.z>.zip.sha256 in the format that `sha256sum -c` checks. A zip of
# the same version from before is removed first; no new one is written when a file players need is
# missing, or something is there that is not theirs.
#
# The same files give the same zip, byte for byte, wherever and whenever they are packed, so that
# anyone can build a release and compare it with the one published: the entries go in sorted
# order, folders with permissions 755 and files 644, all with the time of the last commit
# (SOURCE_DATE_EPOCH, from the command line or the environment, else `git log -1`), in UTC, and
# without the owner and file-time fields zip would otherwise add. The files in <dist> are given
# those permissions and that time too.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED DIST_DIR OR DIST_DIR STREQUAL "")
  message(FATAL_ERROR "DIST_DIR is not set: cmake -DDIST_DIR=<dist> -DVERSION=<x.y.z> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
if(NOT DEFINED VERSION OR NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "VERSION must be x.y.z, such as 1.0.0; got \"${VERSION}\"")
endif()

# A relative DIST_DIR means the caller's current directory, as on any command line.
get_filename_component(dist "${DIST_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${dist}")
  message(FATAL_ERROR "DIST_DIR ${dist} is not a folder")
endif()

set(TARQUEL_RELEASE_VERSION "${VERSION}")
include("${CMAKE_CURRENT_LIST_DIR}/release_layout.cmake")

set(zip_name "${TARQUEL_RELEASE_DIR}.zip")
set(zip "${dist}/${zip_name}")
set(checksum "${zip}.sha256")
# A stale zip of the same version must neither be added to (zip adds to an archive that is there)
# nor survive a failure, with its old checksum beside it, to be taken for this release's.
file(REMOVE "${zip}" "${checksum}")

if(NOT DEFINED SOURCE_DATE_EPOCH OR SOURCE_DATE_EPOCH STREQUAL "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  else()
    execute_process(
      COMMAND git log -1 --format=%ct
      WORKING_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/.."
      RESULT_VARIABLE result
      OUTPUT_VARIABLE SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "no commit to take the files' time from: set SOURCE_DATE_EPOCH (seconds since 1970)")
    endif()
  endif()
endif()
if(NOT SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be whole seconds since 1970; got \"${SOURCE_DATE_EPOCH}\"")
endif()

find_program(TARQUEL_ZIP zip)
find_program(TARQUEL_TOUCH touch)
if(NOT TARQUEL_ZIP OR NOT TARQUEL_TOUCH)
  message(FATAL_ERROR "packing needs zip and touch (tools/install-deps installs them)")
endif()

set(missing "")
foreach(file IN LISTS TARQUEL_RELEASE_FILES)
  if(NOT EXISTS "${dist}/${file}" OR IS_DIRECTORY "${dist}/${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing_text)
  message(FATAL_ERROR "${dist} lacks what players need:\n  ${missing_text}")
endif()

# The folders that hold the release's files.
set(folders "")
foreach(file IN LISTS TARQUEL_RELEASE_FILES)
  get_filename_component(folder "${file}" DIRECTORY)
  while(NOT folder STREQUAL "" AND NOT folder IN_LIST folders)
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
# Anything else in the release folder, left over from another build or put there by hand, would
# reach every player.
file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${dist}" "${dist}/${TARQUEL_RELEASE_DIR}/*")
set(strangers "")
foreach(entry IN LISTS found)
  if(IS_SYMLINK "${dist}/${entry}")
    list(APPEND strangers "${entry} (a link)")
  elseif(NOT entry IN_LIST TARQUEL_RELEASE_FILES AND NOT entry IN_LIST folders)
    list(APPEND strangers "${entry}")
  endif()
endforeach()
if(strangers)
  list(JOIN strangers "\n  " strangers_text)
  message(FATAL_ERROR "${dist}/${TARQUEL_RELEASE_DIR} holds what is no part of the release:\n  ${strangers_text}")
endif()
# Folders and files in the order the zip lists them.
set(files ${TARQUEL_RELEASE_FILES})
set(contents ${folders} ${files})
list(SORT contents)

foreach(folder IN LISTS folders)
  file(CHMOD "${dist}/${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
endforeach()
foreach(file IN LISTS files)
  file(CHMOD "${dist}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
execute_process(
  COMMAND "${TARQUEL_TOUCH}" -h -d "@${SOURCE_DATE_EPOCH}" -- ${contents}
  WORKING_DIRECTORY "${dist}"
  RESULT_VARIABLE result
  ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "setting the files' time failed (${result}): ${error}")
endif()

# zip reads the names one a line; -X leaves out the owner and the extra times. It writes each
# entry's time as the local time of the zone it runs in, hence UTC.
list(JOIN contents "\n" names)
set(names_file "${dist}/.${zip_name}.names")
file(WRITE "${names_file}" "${names}\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${TARQUEL_ZIP}" -X -q -@ "${zip}"
  WORKING_DIRECTORY "${dist}"
  INPUT_FILE "${names_file}"
  RESULT_VARIABLE result
  ERROR_VARIABLE error)
file(REMOVE "${names_file}")
if(NOT result EQUAL 0 OR NOT EXISTS "${zip}")
  file(REMOVE "${zip}")
  message(FATAL_ERROR "packing ${zip} failed (${result}): ${error}")
endif()

file(SHA256 "${zip}" hash)
file(WRITE "${checksum}" "${hash}  ${zip_name}\n")

list(LENGTH files count)
message(STATUS "${zip_name}: ${count} files; checksum in ${zip_name}.sha256")
