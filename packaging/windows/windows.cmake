# Windows: qm03-diagnostic as a window program without a console, installed with its
# resources in the program's folder, where it looks for them (common/resources.h), and
# Qt's libraries beside it by windeployqt. Included by src/app/CMakeLists.txt on Windows
# only; the NSIS installer is packaging/CMakeLists.txt's.
#
#   <prefix>/bin/qm03-diagnostic.exe, qm03.exe        (qm03's from src/cli)
#   <prefix>/bin/QM03112.png, avrdude.exe, avrdude.conf (resources/; the avrdude pair
#                                                        when put there)
#   <prefix>/bin/plugins/qm03-publishing.dll          the window's plugins (src/app/plugins),
#   <prefix>/bin/plugins/qm03-trends.dll              where it looks (common/resources.h)
#   <prefix>/bin/Qt6*.dll, platforms/, ...              windeployqt's, the plugins' too

set_target_properties(qm03-diagnostic PROPERTIES WIN32_EXECUTABLE TRUE)

install(TARGETS qm03-diagnostic RUNTIME DESTINATION bin COMPONENT qm03-diagnostic)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION bin COMPONENT qm03)

# The libraries that are imported targets with a DLL (QtKeychain's, Qt's own), and those
# only pkg-config knows, such as mosquitto.dll, named here; all beside the program, where
# Windows finds a plugin's libraries too.
set(QM03_WINDOWS_EXTRA_DLLS "" CACHE FILEPATH "DLLs to install beside the programs, such as mosquitto.dll")
install(FILES $<TARGET_RUNTIME_DLLS:qm03-diagnostic> DESTINATION bin COMPONENT qm03-diagnostic)
foreach(plugin IN LISTS QM03_WINDOW_PLUGINS)
  install(FILES $<TARGET_RUNTIME_DLLS:${plugin}> DESTINATION bin COMPONENT qm03-diagnostic)
endforeach()
if(QM03_WINDOWS_EXTRA_DLLS)
  install(FILES ${QM03_WINDOWS_EXTRA_DLLS} DESTINATION bin COMPONENT qm03-diagnostic)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../qt_tool.cmake)
qm03_find_qt_tool(QM03_WINDEPLOYQT windeployqt windeployqt6)
if(QM03_WINDEPLOYQT)
  # After the programs are installed: Qt's DLLs, plugins and translations (the standard
  # dialogs' French) for both, which share them, and for the window's plugins (Qt Charts).
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(GLOB plugins \"\${bin}/plugins/qm03-*.dll\")
    execute_process(COMMAND \"${QM03_WINDEPLOYQT}\" --dir \"\${bin}\"
                            \"\${bin}/qm03-diagnostic.exe\" \${plugins} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR \"windeployqt failed on \${bin}/qm03-diagnostic.exe\")
    endif()"
    COMPONENT qm03-diagnostic)
else()
  message(WARNING "windeployqt not found: the installed program will not find Qt's DLLs")
endif()
