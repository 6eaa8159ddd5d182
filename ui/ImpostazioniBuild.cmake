# quirlo_genera_impostazioni(USCITA AUTORE SITO EMAIL AVVISO)
# Writes the header of the build settings to USCITA. Each value is escaped for
# a C++ string literal, so that any text (quotes, backslashes, line breaks,
# semicolons) builds and reads back exactly as given. Pass each value quoted.
function(quirlo_genera_impostazioni uscita autore sito email avviso)
  foreach(campo autore sito email avviso)
    set(testo "${${campo}}")
    string(REPLACE "\\" "\\\\" testo "${testo}")
    string(REPLACE "\"" "\\\"" testo "${testo}")
    string(REPLACE "\n" "\\n" testo "${testo}")
    string(REPLACE "\r" "\\r" testo "${testo}")
    string(TOUPPER "QUIRLO_${campo}" nome)
    set(${nome} "${testo}")
  endforeach()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ImpostazioniBuild.h.in ${uscita} @ONLY)
endfunction()
