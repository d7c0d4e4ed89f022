# Finds one of Qt's deployment tools (macdeployqt, windeployqt) beside the Qt this build
# uses: qm03_find_qt_tool(<variable> <name>...).
function(qm03_find_qt_tool variable)
  set(hints)
  if(TARGET Qt6::qmake)
    get_target_property(qmake Qt6::qmake LOCATION)
    get_filename_component(qt_bin ${qmake} DIRECTORY)
    list(APPEND hints ${qt_bin})
  endif()
  if(QT6_INSTALL_PREFIX)
    list(APPEND hints ${QT6_INSTALL_PREFIX}/bin ${QT6_INSTALL_PREFIX}/libexec)
  endif()
  find_program(${variable} NAMES ${ARGN} HINTS ${hints})
endfunction()
