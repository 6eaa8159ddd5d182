#pragma once

#include <QString>

#include "tools/comandi/Comando.h"

// Reports the records, the header (unless `esportazione`: a file of entries
// only) and every damaged slot; stato 1 when it finds damage.
Esito Controlla(const QString& file, bool esportazione);

extern const Comando kCheck;
