# Helpers shared by the module folders.

# ferrowick_module(<name> [DEPS <libs>...])
# A static library from every .cpp file of the calling folder.
function(ferrowick_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ferrowick_tests(<name> [SOURCES <files>...] [DEPS <libs>...] [LABELS <labels>...]
#                 [LOCKS <resources>...] [TIMEOUT <seconds>] [MAIN <lib>])
# One GoogleTest executable from every *_test.cpp of the calling folder, or
# from SOURCES when given. LOCKS names shared resources (such as the keyring's
# one saved password) that its tests must never use at the same time as other
# tests holding the same lock. TIMEOUT limits each test (CTest's own limit when
# left out). MAIN is the library whose main() runs the tests: GoogleTest's own
# when left out, ferrowick_qt_test_main for tests of the Qt window.
function(ferrowick_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT;MAIN" "SOURCES;DEPS;LABELS;LOCKS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${ARG_MAIN} GTest::gtest GTest::gmock)
  set(properties LABELS "${ARG_LABELS}")
  if(ARG_LOCKS)
    list(APPEND properties RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
