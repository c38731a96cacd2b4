# Helpers shared by the module folders.

# ferrowick_headers(<target>)
# Makes the headers of the calling folder under src/ visible to <target> and to
# everything that links it, included by their path below src/
# ("http/web_request.h"), and no other folder's: each header is linked into a
# folder of the target's own in the build tree, which is the target's public
# include directory. So a target sees the headers of the libraries it links,
# directly or through their public DEPS, and nothing else of src/. A subfolder
# with a CMakeLists.txt of its own is another library and keeps its headers.
# A header added later is found by the next build (the glob is checked then).
function(ferrowick_headers target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE libraries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(header ${headers})
    set(own TRUE)
    foreach(library ${libraries})
      get_filename_component(library_folder ${library} DIRECTORY)
      string(FIND "${header}" "${library_folder}/" at)
      if(at EQUAL 0)
        set(own FALSE)
      endif()
    endforeach()
    if(NOT own)
      continue()
    endif()
    get_filename_component(link_folder ${root}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${link_folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# ferrowick_module(<name> [DEPS <modules>...] [LIBS <libraries>...])
# A static library from every .cpp file of the calling folder, its headers
# made visible by ferrowick_headers. DEPS are the project's libraries it uses,
# linked PUBLIC: its headers include theirs, so its dependents see them too.
# LIBS are third-party libraries, linked PRIVATE: only the module's .cpp files
# (and internal headers) include them, so their include directories and
# compile options stay inside the module; the final link still gets them.
function(ferrowick_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  ferrowick_headers(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_LIBS})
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
  # The headers of src/ come with the libraries in DEPS; tests/ holds the
  # shared helpers ("support/temp_dir.h") and each folder's own.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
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
