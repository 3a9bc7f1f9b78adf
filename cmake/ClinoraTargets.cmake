# Helpers shared by every subsystem's CMakeLists.

# clinora_warnings(<target>)
# The house's warnings on a target of its own (libraries, tests, tools), errors with CLINORA_WERROR.
# Column, section and field specs are written with their leading members only ({field, labelKey}), the
# rest taking their defaults: that is not reported.
function(clinora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(CLINORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# clinora_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library for one subsystem; its folder's parent (src/) is the include root,
# so headers are included as "archive/DataSource.h".
function(clinora_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY CLINORA_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  clinora_warnings(${target})
endfunction()

# clinora_add_test(<name> SOURCES ... LIBS ...)
# One QtTest executable registered in CTest; runs headless with the Italian locale pinned.
function(clinora_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  clinora_warnings(${name})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
      CLINORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      CLINORA_PROGRAM_DIR="${CLINORA_PROGRAM_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=it_IT.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")
endfunction()

# clinora_write_link_graph(<file>)
# Writes the libraries, their direct links and their sources (relative to src/) for tests/Layers.cmake.
function(clinora_write_link_graph file)
  get_property(libraries GLOBAL PROPERTY CLINORA_LIBRARIES)
  get_property(windows GLOBAL PROPERTY CLINORA_WINDOW_LIBRARIES)
  set(text "set(LIBRARIES ${libraries})\nset(WINDOW_LIBRARIES ${windows})\n")
  foreach(library IN LISTS libraries)
    get_target_property(links ${library} LINK_LIBRARIES)
    get_target_property(sources ${library} SOURCES)
    get_target_property(folder ${library} SOURCE_DIR)
    set(relative "")
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
      file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}/src" "${path}")
      list(APPEND relative "${path}")
    endforeach()
    if(NOT links)
      set(links "")
    endif()
    string(APPEND text "set(LINKS_${library} ${links})\nset(SOURCES_${library} ${relative})\n")
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()
