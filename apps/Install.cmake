# What `cmake --install <build> --prefix <P>` puts where:
#   P/bin/                      qvksva, and dravik and qvupdate when this build has them
#   P/lib/kestrova/             qvksva-windows.so, the windows qvksva loads to open a window
#                               (when this build has them), and qvksva-log.so, the logging
#                               library it loads only when its logging configuration turns
#                               logging on, and qvksva-sql.so, the database access it
#                               loads only when a comparison names a database, and
#                               qvksva-xml.so, the XML libraries it loads only to read a
#                               project file or compare XML schema collections
#   P/share/kestrova/           the files the programs ship with (data/ of the source tree;
#                               Reports/ holds the report templates; examples/ the two example
#                               scripts); the installed qvksva finds this folder from its own
#                               place (../share/kestrova beside bin/)
#   P/share/applications/       kestrova.desktop (its Exec names P/bin/qvksva)
#   P/share/icons/hicolor/scalable/apps/kestrova.svg
#   P/share/mime/packages/      QVX_sql_File.xml, the type of .sql files that the program's
#                               file-association routines register
# and records P/bin as the product's install folder (and P/bin/qvupdate as the updater) in
# the machine's key store: HKEY_LOCAL_MACHINE.reg in $QV_REGISTRY_DIR when set, else in
# $DESTDIR/etc/quorvane/.
include(GNUInstallDirs)
set(QV_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kestrova)

foreach(program qvksva dravik qvupdate)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(NOT TARGET qvksva)
  return()
endif()
if(TARGET qvksva_windows)
  install(TARGETS qvksva_windows LIBRARY DESTINATION ${QV_WINDOW_MODULE_DIR})
endif()
# The logging unit looks for the logging module in this folder (lib/kestrova) below the prefix.
install(TARGETS qvksva_log LIBRARY DESTINATION ${QV_WINDOW_MODULE_DIR})
# The database access looks for its module there too.
install(TARGETS qvksva_sql LIBRARY DESTINATION ${QV_WINDOW_MODULE_DIR})
install(TARGETS qvksva_xml LIBRARY DESTINATION ${QV_WINDOW_MODULE_DIR})

install(DIRECTORY DESTINATION ${QV_DATA_INSTALL_DIR}/Reports)
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/data)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${QV_DATA_INSTALL_DIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/examples/source.sql ${CMAKE_SOURCE_DIR}/examples/target.sql
        DESTINATION ${QV_DATA_INSTALL_DIR}/examples)

set(desktop_dir ${CMAKE_SOURCE_DIR}/apps/qvksva/desktop)
install(FILES ${desktop_dir}/kestrova.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_dir}/QVX_sql_File.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# Steps that need the prefix the install runs with (it may differ from the configured one).
set(updater_args "")
if(TARGET qvupdate)
  set(updater_args "\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qvupdate\"")
endif()
install(CODE "
include(\"${CMAKE_SOURCE_DIR}/cmake/QVInstallSteps.cmake\")
qv_install_desktop_entry(\"${desktop_dir}/kestrova.desktop.in\"
  \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qvksva\"
  \"${CMAKE_INSTALL_DATADIR}/applications/kestrova.desktop\")
qv_record_installation(\"$<TARGET_FILE:qv_record_install>\" Kestrova
  \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" ${updater_args})
")
