#pragma once

#include <QString>

#include "tools/comandi/Comando.h"

// A copy where each malformed slot becomes an entry with the text that can be
// recovered, in the same record; a trailing partial slot is left out, and so,
// unless `tieniVuote`, are the empty added entries (VociVuoteAggiunte): the
// added entries after them move up, the shipped ones and the header stay.
Esito Ripara(const QString& file, const QString& uscita, bool tieniVuote = false);

extern const Comando kRepair;
