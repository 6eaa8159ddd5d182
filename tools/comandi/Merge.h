#pragma once

#include <QString>
#include <QStringList>

#include "tools/comandi/Comando.h"

// The dictionary followed by every entry of the exports that it does not hold
// yet (same Ita and Ing), once each; record 2 becomes the new number of
// entries.
Esito Unisci(const QString& dizionario, const QStringList& esportazioni, const QString& uscita);

extern const Comando kMerge;
