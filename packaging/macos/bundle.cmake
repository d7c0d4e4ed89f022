# macOS: qm03-diagnostic as an .app. Included by src/app/CMakeLists.txt on Apple systems
# only, in that directory, where the target is (its post-build step must be there too).
#
#   qm03-diagnostic.app/Contents/Info.plist        from Info.plist.in
#   qm03-diagnostic.app/Contents/MacOS/qm03-diagnostic
#   qm03-diagnostic.app/Contents/MacOS/qm03         once installed (src/cli)
#   qm03-diagnostic.app/Contents/PlugIns/          the window's plugins, qm03-publishing.so
#                                                   and qm03-trends.so (src/app/plugins)
#   qm03-diagnostic.app/Contents/Resources/        resources/ (the product picture, and
#                                                   avrdude_mac, avrdude_mac_old and their
#                                                   .conf files when put there), the icon
#
# Both programs find Contents/Resources as their resources folder, and the window
# Contents/PlugIns as its plugins folder (common/resources.h).
# catalogues/ is not copied: its eeprom_usine.txt switches the program to factory mode,
# so a factory Mac gets it dropped into Contents/Resources by hand.

set(QM03_MACOS_BUNDLE_ID "com.norvane.qm03-diagnostic" CACHE STRING "The .app's bundle identifier")

set_target_properties(qm03-diagnostic PROPERTIES
  MACOSX_BUNDLE TRUE
  MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in
  MACOSX_BUNDLE_BUNDLE_NAME "QM-03 Diagnostic"
  MACOSX_BUNDLE_GUI_IDENTIFIER ${QM03_MACOS_BUNDLE_ID}
  MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
  MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
  MACOSX_BUNDLE_COPYRIGHT "Copyright 2026 Norvane")

# The icon: an .icns made at configure time from the 256 px picture with the system's own
# sips and iconutil, in the sizes up to 256 px that picture gives without enlarging.
set(qm03_icon_png ${PROJECT_SOURCE_DIR}/packaging/icons/256x256/qm03-diagnostic.png)
set(qm03_icns ${CMAKE_CURRENT_BINARY_DIR}/qm03-diagnostic.icns)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qm03_icon_png})
find_program(QM03_SIPS sips)
find_program(QM03_ICONUTIL iconutil)
if(QM03_SIPS AND QM03_ICONUTIL AND ${qm03_icon_png} IS_NEWER_THAN ${qm03_icns})
  set(qm03_iconset ${CMAKE_CURRENT_BINARY_DIR}/qm03-diagnostic.iconset)
  file(REMOVE_RECURSE ${qm03_iconset})
  file(MAKE_DIRECTORY ${qm03_iconset})
  set(qm03_icon_sizes 16 32 32 64 128 256 256)
  set(qm03_icon_names icon_16x16 icon_16x16@2x icon_32x32 icon_32x32@2x icon_128x128 icon_128x128@2x icon_256x256)
  foreach(size name IN ZIP_LISTS qm03_icon_sizes qm03_icon_names)
    execute_process(COMMAND ${QM03_SIPS} -z ${size} ${size} ${qm03_icon_png} --out ${qm03_iconset}/${name}.png
      OUTPUT_QUIET ERROR_QUIET)
  endforeach()
  execute_process(COMMAND ${QM03_ICONUTIL} -c icns -o ${qm03_icns} ${qm03_iconset} RESULT_VARIABLE qm03_icon_result)
  if(NOT qm03_icon_result EQUAL 0)
    file(REMOVE ${qm03_icns})
  endif()
endif()
if(EXISTS ${qm03_icns})
  target_sources(qm03-diagnostic PRIVATE ${qm03_icns})
  set_source_files_properties(${qm03_icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
  set_target_properties(qm03-diagnostic PROPERTIES MACOSX_BUNDLE_ICON_FILE qm03-diagnostic.icns)
else()
  message(WARNING "No qm03-diagnostic.icns (sips and iconutil make it): the .app has the default icon")
endif()

# The resources, copied into the built .app on every build, as the build tree's
# resources/ is (qm03-resources): executables keep their permissions.
add_custom_command(TARGET qm03-diagnostic POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources
          $<TARGET_BUNDLE_CONTENT_DIR:qm03-diagnostic>/Resources
  VERBATIM)

# The plugins, copied into the built .app whenever one changes, as the program looks for
# them there rather than in the build tree's plugins/.
add_custom_target(qm03-bundle-plugins ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_BUNDLE_CONTENT_DIR:qm03-diagnostic>/PlugIns
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qm03-publishing> $<TARGET_FILE:qm03-trends>
          $<TARGET_BUNDLE_CONTENT_DIR:qm03-diagnostic>/PlugIns
  VERBATIM)
add_dependencies(qm03-bundle-plugins qm03-diagnostic ${QM03_WINDOW_PLUGINS})

# Installed, the .app goes to the prefix's top (cmake --install build --prefix /Applications,
# or a staging folder); qm03 is installed into it by src/cli.
install(TARGETS qm03-diagnostic BUNDLE DESTINATION . COMPONENT qm03-diagnostic)

# macdeployqt puts the Qt frameworks and plugins the two programs and the window's plugins
# use (Qt Charts, QtKeychain, libmosquitto) into the installed .app and points
# them there, so it runs on a Mac without Qt.
include(${CMAKE_CURRENT_LIST_DIR}/../qt_tool.cmake)
qm03_find_qt_tool(QM03_MACDEPLOYQT macdeployqt)
if(QM03_MACDEPLOYQT)
  install(CODE "
    set(app \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/qm03-diagnostic.app\")
    set(extra)
    if(EXISTS \"\${app}/Contents/MacOS/qm03\")
      set(extra \"-executable=\${app}/Contents/MacOS/qm03\")
    endif()
    file(GLOB plugins \"\${app}/Contents/PlugIns/qm03-*.so\")
    foreach(plugin IN LISTS plugins)
      list(APPEND extra \"-executable=\${plugin}\")
    endforeach()
    execute_process(COMMAND \"${QM03_MACDEPLOYQT}\" \"\${app}\" -verbose=1 \${extra} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"macdeployqt failed on \${app}\")
    endif()"
    COMPONENT qm03-diagnostic)
else()
  message(WARNING "macdeployqt not found: the installed .app will need Qt installed where it was built")
endif()
