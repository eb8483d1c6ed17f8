# Shared build rules of every folder of the tree.

set(FISKEL_WARNINGS -Wall -Wextra -Werror)

# fiskel_library(<target> [EXCLUDE files...] [ONLY files...]): the folder's own *.cpp files as one
# static library (ONLY: just those, with their headers; EXCLUDE: all but those); an interface
# library while the folder has no source yet, so that dependants can already link it.
function(fiskel_library target)
  cmake_parse_arguments(L "" "" "EXCLUDE;ONLY" ${ARGN})
  if(L_ONLY)
    set(sources "")
    set(headers "")
    foreach(only IN LISTS L_ONLY)
      list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${only}")
      string(REGEX REPLACE "\\.cpp$" ".h" header "${only}")
      if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
        list(APPEND headers "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
      endif()
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(excluded IN LISTS L_EXCLUDE)
      list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
    endforeach()
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(excluded IN LISTS L_EXCLUDE)
      string(REGEX REPLACE "\\.cpp$" ".h" header "${excluded}")
      list(REMOVE_ITEM headers "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
    endforeach()
  endif()
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${FISKEL_WARNINGS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY FISKEL_LIBRARIES ${target})
endfunction()

# fiskel_link(<target> <visibility> libs...): links whether the folder is a static or interface library yet.
function(fiskel_link target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# fiskel_add_test(<name> SOURCES files... LIBS targets...): one GoogleTest binary registered with CTest.
# Each binary gets a database of its own (see tests/support) and runs its widgets offscreen.
# A listed source that fiskel_test_objects() compiles once is linked as its object instead.
function(fiskel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  set(own "")
  set(shared "")
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE)
    get_property(objects GLOBAL PROPERTY "FISKEL_TEST_OBJECTS:${path}")
    if(objects)
      list(APPEND shared ${objects})
    else()
      list(APPEND own "${source}")
    endif()
  endforeach()
  add_executable(${name} ${own})
  target_compile_options(${name} PRIVATE ${FISKEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${shared} ${T_LIBS} test_support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FISKEL_DB_INFO=${FISKEL_DB_INFO}"
    TIMEOUT 600)
endfunction()

# Where scripts/db leaves the connection line of the running cluster.
set(FISKEL_DB_INFO "${PROJECT_BINARY_DIR}/db.info")

# fiskel_test_objects(<target> <source> LIBS targets...): a support source that many test programs
# list, compiled once into an object library of its own; each program that lists it links that
# object, as if it had compiled the file itself (a program per file would compile it again).
function(fiskel_test_objects target source)
  cmake_parse_arguments(O "" "" "LIBS" ${ARGN})
  get_filename_component(path "${source}" ABSOLUTE)
  add_library(${target} OBJECT "${path}")
  target_compile_options(${target} PRIVATE ${FISKEL_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${O_LIBS})
  set_property(GLOBAL PROPERTY "FISKEL_TEST_OBJECTS:${path}" ${target})
endfunction()
