#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "search/CercaTermine.h"

// A text's pronunciation through espeak-ng: the voice of a dictionary's
// language, the arguments that speak a text or write it in IPA. Nothing here
// needs a window.

// The program that speaks, looked up on PATH.
inline const QString kProgrammaPronuncia = QStringLiteral("espeak-ng");

// Its full path on PATH; empty when it is not installed.
QString TrovaProgrammaPronuncia();

// The espeak-ng voice of a language named in a dictionary's header, Italian or
// English name, letter case and surrounding spaces ignored ("Italiano" and
// "Italian": "it"; "Inglese" and "English": "en"); none for any other name,
// which is then spoken by the default voice.
std::optional<QString> CodiceVoce(const QString& lingua);

// Which of the header's two languages `lingua1` and `lingua2` a text of a
// search in `direzione` is in: a term typed for it is in the language
// searched from, a translation listed for it in the other one.
QString LinguaDelTesto(const QString& lingua1, const QString& lingua2, Direzione direzione,
                       bool traduzione);

// The arguments that have espeak-ng speak `testo` with `voce` (none: the
// default voice). The text is the last argument, after "--", so that a text
// beginning with '-' is never read as an option.
QStringList ArgomentiPronuncia(const QString& testo, const std::optional<QString>& voce);

// The same for writing `testo` in IPA on standard output, without speaking.
QStringList ArgomentiIpa(const QString& testo, const std::optional<QString>& voce);

// What espeak-ng --ipa wrote, as one line: each clause comes on a line of its
// own, and the lines are joined by a space, the spaces around trimmed.
QString LeggiIpa(const QByteArray& uscita);

// The IPA of the terms of one run, through the espeak-ng at `programma`: one
// call per distinct text and language, the answer kept for the rest of the run.
class TrascrizioniIpa {
 public:
  explicit TrascrizioniIpa(QString programma) : programma_(std::move(programma)) {}

  // The IPA of `testo` in `lingua` (a header's language name); empty when
  // espeak-ng failed on it. A language without a known voice is written by the
  // default voice, and the first time each one is met `avviso` gets a line
  // saying so (it is left alone otherwise).
  QString Trascrivi(const QString& testo, const QString& lingua, QString* avviso);

 private:
  QString programma_;
  QHash<QString, QString> fatte_;  // voice, a tab, the text: its IPA
  QSet<QString> lingueSenzaVoce_;
};
