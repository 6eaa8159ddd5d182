#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The check of the project's own vocabulary lists (Italian<TAB>English[<TAB>note]):
// each word must be a known Italian form or English word, each row must fit a
// record, no pair twice, English verbs in the bare form. It catches typos and
// invented words before they reach the shipped dictionary.

// The words the check knows.
struct Lessico {
  QSet<QString> formeIt;  // Italian forms as written ("città", "l'", "Lei")
  // WordNet lemmas by part of speech (noun, verb, adj, adv), lowercase, '_'
  // between the words of a compound.
  QSet<QString> lemmiEn[4];
  QSet<QString> flesseEn;  // irregular inflections from WordNet's exception lists
  QSet<QString> chiuseEn;  // closed-class words, lowercase
};

// WordNet's parts of speech, as its files are named (index.noun, noun.exc...), in
// the order of Lessico::lemmiEn.
inline constexpr const char* kCategorieWordNet[4] = {"noun", "verb", "adj", "adv"};

// The bytes of a file, uncompressed when its name ends in ".gz". Throws
// ErroreArchivio when it cannot be read.
QByteArray LeggiFileLessico(const QString& percorso);
// The lines of a text file (as LeggiFileLessico reads it), without '#' comments,
// blank lines and a line's closing carriage return.
QStringList RigheLessico(const QString& percorso);

// Each loader throws ErroreArchivio when the file cannot be read.
// A file of `forma<TAB>lemma<TAB>categoria` lines, gzip-compressed when its name
// ends in ".gz"; '#' lines and blank lines skipped.
void CaricaFormeIt(Lessico& lessico, const QString& percorso);
// WordNet's index.{noun,verb,adj,adv} and {noun,verb,adj,adv}.exc in `cartella`.
void CaricaWordNet(Lessico& lessico, const QString& cartella);
// One word a line, '#' comments.
void CaricaChiuseEn(Lessico& lessico, const QString& percorso);

// The words of a term that the lists do not know. An Italian term is split at
// spaces and hyphens, and after an apostrophe (l'acqua = l' + acqua); an
// English term is known whole (spaces as '_') or word by word, a word being a
// lemma, an inflection of one (WordNet's exceptions and detachment rules) or
// a closed-class word. A capital first letter is also tried in lowercase.
QStringList ParoleItalianeIgnote(const Lessico& lessico, const QString& termine);
QStringList ParoleIngleseIgnote(const Lessico& lessico, const QString& termine);

// One problem of a list, for its writer: "file:line: what".
struct ProblemaLessico {
  QString dove;
  QString testo;
  QString Riga() const { return dove + QStringLiteral(": ") + testo; }
};

// Checks a file of Italian forms written by hand: three fields, a known category.
QList<ProblemaLessico> ControllaAggiunteIt(const QString& percorso);

// Checks vocabulary files together (a pair may not repeat across them): lines
// of two or three fields, terms without edge spaces, the three texts within
// one record in Windows-1252, no pair twice, no English verb written "to X",
// every word known. Throws ErroreArchivio when a file cannot be read.
QList<ProblemaLessico> ControllaVocabolario(const Lessico& lessico, const QStringList& file);
