# Writes quirlo-tool's manual page (USCITA) with help2man (HELP2MAN) from the
# program's own help texts (STRUMENTO): the general --help gives the synopsis
# and the common options, each command's --help a subsection of COMANDI.
# Run with cmake -P at build time.

# Run by cmake_install.cmake or cmake -P, which set no policies.
cmake_policy(VERSION 3.22)

foreach(_v STRUMENTO HELP2MAN USCITA)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "PaginaManuale.cmake: ${_v} is not set")
  endif()
endforeach()

# Text as roff: backslashes and dashes escaped, no line read as a request.
function(_roff uscita testo)
  string(REPLACE "\\" "\\e" testo "${testo}")
  string(REPLACE "-" "\\-" testo "${testo}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" testo "${testo}")
  set(${uscita} "${testo}" PARENT_SCOPE)
endfunction()

function(_esegui uscita)
  execute_process(COMMAND "${STRUMENTO}" ${ARGN} OUTPUT_VARIABLE testo RESULT_VARIABLE esito)
  if(NOT esito EQUAL 0)
    message(FATAL_ERROR "quirlo-tool ${ARGN} ended with ${esito}")
  endif()
  set(${uscita} "${testo}" PARENT_SCOPE)
endfunction()

_esegui(_aiuto --help)
# The commands: "  nome  what it does" under "Comandi:".
string(REGEX MATCHALL "\n  [a-z]+  " _righe "${_aiuto}")
if(NOT _righe)
  message(FATAL_ERROR "quirlo-tool --help lists no command")
endif()

get_filename_component(_cartella "${USCITA}" DIRECTORY)
set(_include "${_cartella}/quirlo-tool.h2m")
set(_testo "[COMANDI]\n")
foreach(_riga ${_righe})
  string(STRIP "${_riga}" _comando)
  _esegui(_aiuto_comando ${_comando} --help)
  # Uso: <synopsis>, a blank line, the description, a blank line, Opzioni: and
  # one line per option, its name and its meaning apart by two spaces or more.
  string(REGEX REPLACE "\n$" "" _aiuto_comando "${_aiuto_comando}")
  string(REPLACE ";" "\\;" _aiuto_comando "${_aiuto_comando}")
  string(REPLACE "\n" ";" _linee "${_aiuto_comando}")
  _roff(_r "${_comando}")
  string(APPEND _testo ".SS ${_r}\n")
  set(_parte intestazione)
  foreach(_linea IN LISTS _linee)
    if(_linea MATCHES "^Uso: (.*)$")
      _roff(_r "${CMAKE_MATCH_1}")
      string(APPEND _testo ".B ${_r}\n.PP\n")
      set(_parte descrizione)
    elseif(_linea MATCHES "^Opzioni:$")
      set(_parte opzioni)
    elseif(_linea STREQUAL "")
      continue()
    elseif(_parte STREQUAL "opzioni" AND _linea MATCHES "^ +(-[^ ]+( [^ -][^ ]*)*(, -[^ ]+( [^ -][^ ]*)*)*)  +(.*)$")
      _roff(_o "${CMAKE_MATCH_1}")
      _roff(_d "${CMAKE_MATCH_5}")
      string(APPEND _testo ".TP\n.B ${_o}\n${_d}\n")
    else()
      _roff(_r "${_linea}")
      string(APPEND _testo "${_r}\n")
    endif()
  endforeach()
endforeach()
string(APPEND _testo "
[FILE]
.TP
.I quirlo.dat
il dizionario, nella cartella del programma Quirlo.
.TP
.I Export.dat
le voci aggiunte al dizionario, esportate da Quirlo con «Esporta».
.TP
.I quirlo-forme.dat
le forme delle parole e le loro forme base, che «cerca» usa: accanto al dizionario o,
se lì non c'è, accanto a quirlo-tool.
")
file(WRITE "${_include}" "${_testo}")

# Italian section names, and help2man's reading of "Uso:" and "Opzioni:", need
# an Italian locale; one made once in the build folder serves when the system
# has none installed.
set(_ambiente "")
set(_lingua "")
set(_locale "${_cartella}/locale/it_IT.UTF-8")
find_program(_localedef localedef)
if(_localedef AND NOT EXISTS "${_locale}/LC_CTYPE")
  file(MAKE_DIRECTORY "${_locale}")
  execute_process(COMMAND "${_localedef}" -i it_IT -f UTF-8 "${_locale}"
    OUTPUT_QUIET ERROR_QUIET)
endif()
if(EXISTS "${_locale}/LC_CTYPE")
  set(_ambiente "LOCPATH=${_cartella}/locale")
  set(_lingua "--locale=it_IT.UTF-8")
else()
  message(WARNING "No Italian locale (package locales): the manual page's headings are English.")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${_ambiente} "${HELP2MAN}" ${_lingua} --no-info
    "--name=controlla, ripara, esporta, unisce i dizionari di Quirlo e vi cerca termini"
    --section=1 --include=${_include} --output=${USCITA} "${STRUMENTO}"
  RESULT_VARIABLE _esito)
if(NOT _esito EQUAL 0)
  message(FATAL_ERROR "help2man ended with ${_esito}")
endif()
