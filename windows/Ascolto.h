#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class FrmCerca;

// Listening to the pronunciation in the search window: Ctrl+P, and the item
// «Ascolta la pronuncia» in the context menus of the search box and of the
// list of translations, speak a text through espeak-ng without waiting for it.
// Ctrl+P and the list's item speak the chosen translation, in the language
// listed by the search that found it, or the typed term, in the language the
// chosen direction searches from, when no translation is chosen; the search
// box's item speaks the typed term. A new request stops the speech still
// going; closing the window stops it too.
void PreparaAscolto(FrmCerca& finestra);

// Test hook: while set, a request that would start espeak-ng (found on PATH as
// `programma`) hands its program and arguments to `avvio` instead.
namespace ProvaAscolto {
using Avvio = std::function<void(const QString& programma, const QStringList& argomenti)>;
void ImpostaAvvio(Avvio avvio);
}  // namespace ProvaAscolto
