#pragma once

#include <QString>

#include "tools/comandi/Comando.h"

// A copy where each malformed slot becomes an entry with the text that can be
// recovered, in the same record; a trailing partial slot is left out.
Esito Ripara(const QString& file, const QString& uscita);

extern const Comando kRepair;
