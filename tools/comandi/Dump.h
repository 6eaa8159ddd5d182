#pragma once

#include <QString>

#include "tools/comandi/Comando.h"

// The entries as text (Sorgenti.h), header lines first unless `esportazione`;
// to `uscita`, or in `rapporto` when `uscita` is empty. A damaged file is
// refused.
Esito Scarica(const QString& file, bool esportazione, const QString& uscita);

extern const Comando kDump;
