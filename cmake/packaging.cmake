# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh)
# makes ferrowick_<version>_<arch>.deb from the install rules below. The
# version is the project's own (project(VERSION …) in the top CMakeLists.txt),
# and Depends comes from dpkg-shlibdeps over the installed programs.

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/ferrowick.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ferrowick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The sample site's link rule, for the import button's first try.
install(FILES ${PROJECT_SOURCE_DIR}/tools/sample-site/rules/link-rule.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/ferrowick)

# The programs, once every folder has defined its targets: the window, and
# the headless runner when the build has one.
function(ferrowick_install_programs)
  foreach(program ferrowick ferrowick-run)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL ferrowick_install_programs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferrowick)
set(CPACK_PACKAGE_VENDOR "Ferrowick")
set(CPACK_PACKAGE_CONTACT "Ferrowick developers <ferrowick@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scrape articles by rules and post them to an emlog blog")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop tool that collects articles from a source site by link and marker rules and posts them to an emlog blog through its admin pages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # ferrowick_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The saved password's libsecret is loaded when first needed, not linked, so
# dpkg-shlibdeps cannot see it; the programs still need it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0 (>= ${LIBSECRET_VERSION})")
# The password is kept by the desktop's Secret Service; the window's texts
# are Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
