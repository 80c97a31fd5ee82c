# The program folders reach the outside world only through the machine. Every
# #include of their sources must name a header of the program's own folders, the
# machine's program interface, or a part of the C++ library that does no I/O; a host
# header (stdio, POSIX, SDL, ...) or one of the machine's internals fails the build.
# The two entry points are the exception: they hand the program to the front ends.
#   cmake -DSOURCE_DIR=... -DSTAMP=... -P check_program_includes.cmake
cmake_minimum_required(VERSION 3.22)
set(ALLOWED_SYSTEM algorithm array bit cctype climits cmath cstdarg cstddef cstdint cstring
    limits string string_view type_traits utility)
set(MACHINE_INTERFACE platform/pc.h platform/cp437.h)
set(ZEB_FOLDERS browser editing viewers sound support)
set(ENTRY_POINTS browser/zeb_entry.cpp converter/morlisk_entry.cpp)

set(problems "")
foreach(folder ${ZEB_FOLDERS} converter)
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  if(folder STREQUAL "converter")
    # MORLISK: its own folder and the machine; its text device is the host terminal's.
    set(own converter)
    set(interface ${MACHINE_INTERFACE} platform/crt.h)
  else()
    set(own ${ZEB_FOLDERS})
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
        if(NOT header IN_LIST interface AND NOT top IN_LIST own)
          string(APPEND problems "  ${file}: \"${header}\" is not part of the program or the machine's interface\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Program code may include only its own headers, the machine's interface "
                      "(platform/pc.h, platform/cp437.h) and I/O-free C++ headers:\n${problems}")
endif()
file(TOUCH ${STAMP})
