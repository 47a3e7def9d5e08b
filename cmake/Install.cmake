# Installing: the platform's tree goes under <prefix>/lib/nookwrangler with
# the layout of a build tree (bin, lib, lib/add-ons/Tracker), since the
# platform finds its folders relative to libbe; the desktop sees a command
# in <prefix>/bin, a desktop entry and the icon theme's PNGs.
#
#   cmake --install build --prefix ~/.local     (the default prefix)
#   scripts/uninstall                           removes what was installed
#   cd build && cpack -G DEB                    the same tree into /usr
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix" FORCE)
endif()

set(NW_TREE lib/nookwrangler)
set(NW_DESKTOP_ID example.quorvex.Nookwrangler)
set(NW_ICON_SIZES 16 32 48 64 128 256)

# The folders an install may have to make. Those it does make are noted
# (beside the install manifest, which lists files only), so that
# scripts/uninstall takes away exactly what the install put there.
set(nw_folders bin lib share share/applications share/icons share/icons/hicolor
  ${NW_TREE} ${NW_TREE}/bin ${NW_TREE}/lib ${NW_TREE}/lib/add-ons ${NW_TREE}/lib/add-ons/Tracker)
foreach(size ${NW_ICON_SIZES})
  list(APPEND nw_folders share/icons/hicolor/${size}x${size} share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
  foreach(folder ${nw_folders})
    if(NOT EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
      file(APPEND ${CMAKE_BINARY_DIR}/install_folders.txt \"\${CMAKE_INSTALL_PREFIX}/\${folder}\\n\")
    endif()
  endforeach()
")

# Installed programs find libbe in ../lib of their own folder, the driver
# module and libbe find each other in their common folder.
foreach(program Nookwrangler Tracker copyattr hey UrlHandler)
  if(TARGET ${program})
    # The build tree has the same layout, so the built program carries the
    # same path: made longer by CMake for its rewrite at install, it would
    # hold empty entries, which the loader takes for the current folder.
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib"
      BUILD_WITH_INSTALL_RPATH ON)
    # Nookwrangler is a shared object the kernel also runs: it keeps its
    # execute bits.
    install(TARGETS ${program} RUNTIME DESTINATION ${NW_TREE}/bin
                               LIBRARY DESTINATION ${NW_TREE}/bin
      PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                  WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
set_target_properties(be be_x11 PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS be LIBRARY DESTINATION ${NW_TREE}/lib)
install(TARGETS be_x11 LIBRARY DESTINATION ${NW_TREE}/lib)

# One image, two roles: the Tracker's add-on is the application itself.
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NW_TREE}/lib/add-ons/Tracker\")
  file(CREATE_LINK ../../../bin/Nookwrangler
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NW_TREE}/lib/add-ons/Tracker/Nookwrangler\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NW_TREE}/lib/add-ons/Tracker/Nookwrangler\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(CREATE_LINK ../${NW_TREE}/bin/Nookwrangler
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/nookwrangler\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/nookwrangler\")
")
install(PROGRAMS ${CMAKE_SOURCE_DIR}/desktop/nookwrangler-integrate DESTINATION bin)

# The desktop entry names the installed command by its full path, so it
# works whether or not <prefix>/bin is on the desktop's PATH.
install(CODE "
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${NW_DESKTOP_ID}.desktop\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications\")
  message(STATUS \"Installing: \${entry}\")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/desktop/nookwrangler-integrate --desktop-entry
      \"\${CMAKE_INSTALL_PREFIX}/bin/nookwrangler\" ${NW_DESKTOP_ID}
    OUTPUT_FILE \${entry} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"the desktop entry could not be made\")
  endif()
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${entry})
")

# The icon theme's sizes, made from the application's icon resource.
set(icon_files)
foreach(size ${NW_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/${size}/${NW_DESKTOP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND iconpng $<TARGET_FILE:Nookwrangler> ${size} ${png}
    DEPENDS iconpng Nookwrangler
    COMMENT "Making the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${icon_files})

# A package is made of the tree as built, as `cmake --install` installs it:
# cpack's preinstall step does not build first, so packaging never relinks
# libbe and the programs under tests or programs running from the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nookwrangler)
set(CPACK_PACKAGE_CONTACT "Quorvex <nookwrangler@quorvex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gives folders a prepared look from template folders")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libbe and its driver are the package's own, not a system library's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
include(CPack)
