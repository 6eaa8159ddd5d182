# Install-time steps of Quirlo, run by "cmake --install" in two phases
# (QUIRLO_FASE): "inizio" before any file is copied, "fine" after the program,
# icons and manual page. Everything here depends on the prefix given at
# install time or on what an earlier installation left, so it cannot be
# decided when the build is configured.
#
# The list "installazione.txt" in the program's folder names, relative
# to the prefix, every file of the installation and, ending in "/", every
# folder that it created; "./install --uninstall" removes exactly those. The
# user's quirlo.dat is never in it.

# Run by cmake_install.cmake or cmake -P, which set no policies.
cmake_policy(VERSION 3.22)

set(_radice "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "(.)/+$" "\\1" _radice "${_radice}")
set(_cartella "${_radice}/${QUIRLO_CARTELLA}")
set(_elenco "${_cartella}/installazione.txt")

if(QUIRLO_FASE STREQUAL "inizio")
  # The menu entry names the program by its path on one line of text, and what
  # is installed is kept in cmake lists, which ";" splits; cmake takes "\" for
  # a folder separator. Such a prefix stops the install before the first file.
  string(ASCII 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29
    30 31 127 _controlli)
  if(_radice MATCHES "[${_controlli}]")
    message(FATAL_ERROR "Impossibile installare in «${_radice}»: il percorso contiene un a capo "
      "o un altro carattere di controllo, che la voce del menu non può contenere.")
  endif()
  if(_radice MATCHES "[;\\]")
    message(FATAL_ERROR "Impossibile installare in «${_radice}»: il percorso contiene «\\» o "
      "«;», che CMake non sa usare nel percorso di un'installazione.")
  endif()
  set(QUIRLO_CARTELLE_CREATE "")
  set(QUIRLO_FILE_PRECEDENTI "")
  foreach(_rel ${QUIRLO_CARTELLE_DESTINAZIONE})
    # The folder and each parent below the prefix.
    while(NOT _rel STREQUAL "")
      if(NOT IS_DIRECTORY "${_radice}/${_rel}")
        list(APPEND QUIRLO_CARTELLE_CREATE "${_rel}")
      endif()
      get_filename_component(_rel "${_rel}" DIRECTORY)
    endwhile()
  endforeach()
  # What an earlier installation created is still ours, also a file that
  # this one no longer installs.
  if(EXISTS "${_elenco}")
    file(STRINGS "${_elenco}" _righe)
    foreach(_riga ${_righe})
      if(_riga MATCHES "^(.+)/$")
        list(APPEND QUIRLO_CARTELLE_CREATE "${CMAKE_MATCH_1}")
      else()
        list(APPEND QUIRLO_FILE_PRECEDENTI "${_riga}")
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES QUIRLO_CARTELLE_CREATE)
  return()
endif()

# --- phase "fine" -----------------------------------------------------------

# A path as one word of a POSIX shell command line.
function(_quota_shell uscita testo)
  if(NOT testo MATCHES "^[A-Za-z0-9_./+:=@%-]+$")
    string(REPLACE "'" "'\\''" testo "${testo}")
    set(testo "'${testo}'")
  endif()
  set(${uscita} "${testo}" PARENT_SCOPE)
endfunction()

# A path as the program of a desktop entry's Exec key: quoted when it holds a
# reserved character, then escaped as a desktop entry string.
function(_quota_exec uscita testo)
  string(REPLACE "%" "%%" testo "${testo}")
  if(NOT testo MATCHES "^[A-Za-z0-9_./+:=@%,-]+$")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" testo "${testo}")
    set(testo "\"${testo}\"")
  endif()
  string(REPLACE "\\" "\\\\" testo "${testo}")
  set(${uscita} "${testo}" PARENT_SCOPE)
endfunction()

set(_installati "")

# Launchers on the PATH: relative links, so that the installation can be moved
# as a whole. The program finds its folder through the link's target.
foreach(_nome quirlo quirlo-tool)
  set(_lanciatore "${_radice}/bin/${_nome}")
  file(RELATIVE_PATH _bersaglio "${_radice}/bin" "${_cartella}/${_nome}")
  message(STATUS "Installing: ${_lanciatore} -> ${_bersaglio}")
  file(MAKE_DIRECTORY "${_radice}/bin")
  file(REMOVE "${_lanciatore}")
  file(CREATE_LINK "${_bersaglio}" "${_lanciatore}" SYMBOLIC)
  list(APPEND _installati "${_lanciatore}")
endforeach()

# The menu entry starts the launcher by its absolute path, which need not be on
# the PATH of the desktop session.
_quota_exec(QUIRLO_ESEGUI "${CMAKE_INSTALL_PREFIX}/bin/quirlo")
set(_desktop "${_radice}/share/applications/quirlo.desktop")
message(STATUS "Installing: ${_desktop}")
configure_file("${QUIRLO_MODELLO_DESKTOP}" "${_desktop}" @ONLY)
file(CHMOD "${_desktop}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND _installati "${_desktop}")

# What the program reads beside itself (the table of word forms...), replaced
# by every installation. A running Quirlo reads these files while it is open:
# each new one is copied beside the old one and renamed over it, never
# written over it.
foreach(_sorgente IN LISTS QUIRLO_COPIATI)
  get_filename_component(_nome "${_sorgente}" NAME)
  set(_installato "${_cartella}/${_nome}")
  set(_nuovo_file "${_cartella}/.${_nome}.nuova")
  message(STATUS "Installing: ${_installato}")
  file(REMOVE "${_nuovo_file}")
  file(COPY_FILE "${_sorgente}" "${_nuovo_file}")
  file(CHMOD "${_nuovo_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${_nuovo_file}" "${_installato}")
  list(APPEND _installati "${_installato}")
endforeach()

# The dictionary. The user's quirlo.dat holds the entries they added and
# corrected: it is installed only when there is none. The shipped copy always
# goes beside it as quirlo-distribuito.dat, which also tells the next
# installation whether the shipped dictionary has changed since.
set(_utente "${_cartella}/quirlo.dat")
set(_riferimento "${_cartella}/quirlo-distribuito.dat")
set(_permessi_dati PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(_cambiato FALSE)
if(NOT EXISTS "${_utente}" AND NOT IS_SYMLINK "${_utente}")
  file(INSTALL "${QUIRLO_DISTRIBUITO}" DESTINATION "${_cartella}" RENAME quirlo.dat
    ${_permessi_dati})
else()
  file(SHA256 "${QUIRLO_DISTRIBUITO}" _nuovo)
  if(EXISTS "${_riferimento}")
    file(SHA256 "${_riferimento}" _prima)
  else()
    set(_prima "")
  endif()
  if(EXISTS "${_utente}")
    file(SHA256 "${_utente}" _suo)
  else()
    set(_suo "")
  endif()
  # Without an earlier shipped copy the user's file is all there is to compare.
  if(NOT _nuovo STREQUAL _suo AND (_prima STREQUAL "" OR NOT _nuovo STREQUAL _prima))
    set(_cambiato TRUE)
  endif()
  message(STATUS "Mantenuto: ${_utente} (il vostro dizionario non viene mai sostituito)")
endif()
file(INSTALL "${QUIRLO_DISTRIBUITO}" DESTINATION "${_cartella}" RENAME quirlo-distribuito.dat
  ${_permessi_dati})

if(_cambiato)
  # The paths as the user will type them: without DESTDIR.
  set(_finale "${CMAKE_INSTALL_PREFIX}/${QUIRLO_CARTELLA}")
  _quota_shell(_q_strumento "${CMAKE_INSTALL_PREFIX}/bin/quirlo-tool")
  _quota_shell(_q_distribuito "${_finale}/quirlo-distribuito.dat")
  _quota_shell(_q_export "${_finale}/Export.dat")
  _quota_shell(_q_utente "${_finale}/quirlo.dat")
  _quota_shell(_q_copia "${_finale}/quirlo-prima-dell-unione.dat")
  message(NOTICE "
Il dizionario distribuito è cambiato. Il vostro quirlo.dat, con le voci che avete
aggiunto, è rimasto com'era; la nuova versione è in ${_finale}/quirlo-distribuito.dat.
Per portare le vostre voci aggiunte sulla nuova versione:
  1. avviate Quirlo, premete «Esporta» (scrive ${_finale}/Export.dat) e chiudete Quirlo;
  2. conservate una copia del vostro dizionario:
     cp ${_q_utente} ${_q_copia}
  3. unite le voci esportate alla nuova versione:
     ${_q_strumento} merge ${_q_distribuito} ${_q_export} -o ${_q_utente} --force
Le correzioni fatte alle voci distribuite restano solo nella copia.
")
endif()

# The desktop's caches, where they exist, must list the new files: an icon
# theme cache, or the desktop keeps showing no icon; the applications'
# database. Where none exists, the files are found without one, and none is
# created: the uninstall would leave it behind.
if("$ENV{DESTDIR}" STREQUAL "")
  set(_hicolor "${_radice}/share/icons/hicolor")
  find_program(_cache_icone gtk-update-icon-cache)
  if(_cache_icone AND EXISTS "${_hicolor}/icon-theme.cache")
    execute_process(COMMAND "${_cache_icone}" -q -t -f "${_hicolor}" OUTPUT_QUIET ERROR_QUIET)
  endif()
  set(_applicazioni "${_radice}/share/applications")
  find_program(_cache_applicazioni update-desktop-database)
  if(_cache_applicazioni AND EXISTS "${_applicazioni}/mimeinfo.cache")
    execute_process(COMMAND "${_cache_applicazioni}" -q "${_applicazioni}"
      OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()

# The list of what was installed, for the uninstall; cmake's own manifest gets
# the files made here as well (not the user's quirlo.dat).
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${_installati})
list(REMOVE_ITEM CMAKE_INSTALL_MANIFEST_FILES "${_utente}")
set(_file_nostri "")
foreach(_file ${CMAKE_INSTALL_MANIFEST_FILES} "${_elenco}")
  file(RELATIVE_PATH _rel "${_radice}" "${_file}")
  list(APPEND _file_nostri "${_rel}")
endforeach()
foreach(_rel ${QUIRLO_FILE_PRECEDENTI})
  if(EXISTS "${_radice}/${_rel}" OR IS_SYMLINK "${_radice}/${_rel}")
    list(APPEND _file_nostri "${_rel}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _file_nostri)
set(_testo "")
foreach(_rel ${_file_nostri})
  if(NOT _rel MATCHES "^\\.\\./" AND NOT _rel STREQUAL "${QUIRLO_CARTELLA}/quirlo.dat")
    string(APPEND _testo "${_rel}\n")
  endif()
endforeach()
foreach(_rel ${QUIRLO_CARTELLE_CREATE})
  string(APPEND _testo "${_rel}/\n")
endforeach()
message(STATUS "Installing: ${_elenco}")
file(WRITE "${_elenco}" "${_testo}")
file(CHMOD "${_elenco}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_elenco}")
