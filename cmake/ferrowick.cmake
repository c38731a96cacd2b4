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

# ferrowick_tests(<name> [DEPS <libs>...] [LABELS <labels>...] [LOCKS <resources>...])
# One GoogleTest executable from every *_test.cpp of the calling folder. LOCKS
# names shared resources (such as the keyring's one saved password) that its
# tests must never use at the same time as other tests holding the same lock.
function(ferrowick_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;LOCKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(properties LABELS "${ARG_LABELS}")
  if(ARG_LOCKS)
    list(APPEND properties RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
