# Install-time steps of apps/Install.cmake; they run inside `cmake --install`, where
# CMAKE_INSTALL_PREFIX is the prefix of that run and DESTDIR, when set, stages the files.

# Writes the desktop entry from its template with Exec naming the installed program. The
# program goes in double quotes with the characters the entry format reserves there (" ` $
# and \) escaped; "%" is doubled, and the format's string escapes double every backslash.
function(qv_install_desktop_entry template program destination)
  set(exec "${program}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  foreach(c "\"" "`" "$")
    string(REPLACE "${c}" "\\${c}" exec "${exec}")
  endforeach()
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" QV_EXEC "${exec}")
  set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
  message(STATUS "Installing: ${file}")
  configure_file("${template}" "${file}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# Records the install folder (and the updater, when given) in the machine's key store. A
# store that cannot be written (an install by a user without rights to /etc) is reported
# and the install goes on: only the updater misses the record.
function(qv_record_installation helper product folder)
  if(DEFINED ENV{QV_REGISTRY_DIR} AND NOT "$ENV{QV_REGISTRY_DIR}" STREQUAL "")
    set(store "$ENV{QV_REGISTRY_DIR}")
  else()
    set(store "$ENV{DESTDIR}/etc/quorvane")
  endif()
  message(STATUS "Recording the installation: ${store}/HKEY_LOCAL_MACHINE.reg")
  execute_process(COMMAND "${helper}" "${store}" "${product}" "${folder}" ${ARGN}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(WARNING "The installation was not recorded in ${store} (${result}): ${errors}"
                    "The updater will not find this installation.")
  endif()
endfunction()
