# Fails when a window composes SQL: every statement belongs to its subsystem's store or core class, and
# the window calls it by name. Scans the window sources (the ui/ folders, every frm* file, the shell's
# window folders) for SQL in string literals.
#   cmake -DSOURCE_DIR=<repository> -P WindowsWithoutSql.cmake
cmake_minimum_required(VERSION 3.25)

# Sources whose statements are still to move into their stores; a file leaves the list when its last
# statement has moved.
set(still_to_move)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
set(sql_pattern "\"[^\"]*(SELECT |INSERT INTO|UPDATE \\[|DELETE FROM|FROM \\[)")
set(offenders "")
foreach(source IN LISTS sources)
  if(NOT source MATCHES "/ui/|/frm[^/]*$|^src/app/(mainwindow|preferences|system)/")
    continue()
  endif()
  if(source IN_LIST still_to_move)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" hits REGEX "${sql_pattern}")
  if(hits)
    list(LENGTH hits count)
    list(APPEND offenders "${source} (${count})")
  endif()
endforeach()

if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "Windows composing SQL (move the statements into the subsystem's store):\n  ${listed}")
endif()
message(STATUS "No window composes SQL.")
