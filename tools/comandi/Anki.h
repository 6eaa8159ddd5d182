#pragma once

#include <QString>

#include "tools/comandi/Comando.h"

// anki: a study deck as a text file that Anki imports as it stands. UTF-8,
// header lines (#separator:tab, #html:true, #columns:...), then one row per
// entry: Italian, English and note, tab-separated. A field is HTML: & < > "
// escaped, a line break (CR LF, or a lone CR or LF) as <br>, a tab as &#9;
// and a # that begins it as &#35;, so that no field ends its row or its
// field early, or makes its row a comment.
QString CampoAnki(const QString& testo);

extern const Comando kAnki;
