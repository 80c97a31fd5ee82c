# The program folders reach the outside world only through the machine, and each
# stands on the floors below it. Every #include of their sources must name a header of
# the program's own folder or of a floor below it, the machine's program interface, or
# a part of the C++ library that does no I/O; a host header (stdio, POSIX, SDL, ...),
# one of the machine's internals or a header of a floor above fails the build.
# The two entry points are the exception: they hand the program to the front ends.
#   cmake -DSOURCE_DIR=... -DSTAMP=... -P check_program_includes.cmake
cmake_minimum_required(VERSION 3.22)
set(ALLOWED_SYSTEM algorithm array bit cctype climits cmath cstdarg cstddef cstdint cstring
    limits string string_view type_traits utility)
set(MACHINE_INTERFACE platform/pc.h platform/cp437.h)
set(ENTRY_POINTS browser/zeb_entry.cpp converter/morlisk_entry.cpp)

# The floors, from the lowest: what each folder may include besides itself. formats/
# is pure (no machine); the operations on one floor do not reach each other.
set(BELOW_formats "")
set(BELOW_support formats)
set(BELOW_pack formats support)
set(BELOW_dialog formats support pack)
set(BELOW_editing formats support pack dialog)
set(BELOW_viewers formats support pack dialog)
set(BELOW_sound formats support pack dialog)
set(BELOW_browser formats support pack dialog editing viewers sound)
set(BELOW_converter formats)
set(FOLDERS formats support pack dialog editing viewers sound browser converter)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(problems "")
foreach(folder ${FOLDERS})
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  set(reachable ${folder} ${BELOW_${folder}})
  if(folder STREQUAL "formats")
    set(interface "")
  elseif(folder STREQUAL "converter")
    # MORLISK: its text device is the host terminal's.
    set(interface ${MACHINE_INTERFACE} platform/crt.h)
  else()
    set(interface ${MACHINE_INTERFACE})
  endif()
  foreach(file ${files})
    if(file IN_LIST ENTRY_POINTS)
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "<([^>]+)>")
        if(NOT CMAKE_MATCH_1 IN_LIST ALLOWED_SYSTEM)
          string(APPEND problems "  ${file}: <${CMAKE_MATCH_1}> is a host header\n")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        string(REGEX REPLACE "/.*" "" top ${header})
        if(header IN_LIST interface OR top IN_LIST reachable)
          continue()
        endif()
        if(top IN_LIST FOLDERS)
          string(APPEND problems "  ${file}: \"${header}\" climbs: ${folder}/ stands below it\n")
        else()
          string(APPEND problems "  ${file}: \"${header}\" is not part of the program or the machine's interface\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Program code may include only its own floor and those below it, the machine's "
                      "interface (platform/pc.h, platform/cp437.h) and I/O-free C++ headers:\n${problems}")
endif()
file(TOUCH ${STAMP})
