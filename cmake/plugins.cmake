# Features loaded on first use are plugins: MODULE libraries in plugins/ of the build tree,
# found as the program's plugins folder (qm03::findPluginsFolder). A plugin links none of
# our static libraries: the program that loads it exports every symbol of its own, so each
# class of the core, the engine and the window exists once, whoever loads the plugin.

# Where plugins are installed, as qm03::findPluginsFolder looks for them from the programs'
# folders: in the .app, beside the programs on Windows, else under the prefix's lib.
if(APPLE AND QM03_WITH_WINDOW)
  set(QM03_PLUGINS_DESTINATION qm03-diagnostic.app/Contents/PlugIns)
elseif(WIN32)
  set(QM03_PLUGINS_DESTINATION bin/plugins)
else()
  set(QM03_PLUGINS_DESTINATION lib/qm03-diagnostic/plugins)
endif()

# The program `target` loads plugins: it exports its symbols and holds every object of
# the given static libraries, not only those it calls itself.
#   qm03_plugin_host(<target> ARCHIVES <static libraries>...)
function(qm03_plugin_host target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "ARCHIVES")
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  set(files)
  foreach(archive IN LISTS ARG_ARCHIVES)
    list(APPEND files "$<TARGET_FILE:${archive}>")
  endforeach()
  list(JOIN files " " joined)
  # Before the program's own objects, so the archives named again later add nothing twice.
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${joined} -Wl,--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${ARG_ARCHIVES})
endfunction()

# Installs plugins where the programs look for them. They link only the system's libraries,
# so need no run path; no execute bit, as Debian wants of libraries.
#   qm03_install_plugins(<component> <plugin targets>...)
function(qm03_install_plugins component)
  install(TARGETS ${ARGN} LIBRARY DESTINATION ${QM03_PLUGINS_DESTINATION} COMPONENT ${component}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# A plugin, plugins/<name>.so (.dll): its sources and OBJECT libraries built with
# position-independent code and linked only to header targets and shared libraries.
#   qm03_add_plugin(<name> <sources>... LIBRARIES <libraries>...)
function(qm03_add_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "LIBRARIES")
  add_library(${name} MODULE ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins
    AUTOMOC ON)
  if(APPLE)
    # The loading program's symbols are found when the plugin is loaded.
    target_link_options(${name} PRIVATE "LINKER:-undefined,dynamic_lookup")
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
endfunction()
