#include "tools/Sorgenti.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"

QString Citato(const QString& testo) { return QStringLiteral("«%1»").arg(testo); }

namespace {

constexpr int kEsempiPerMotivo = 3;

// Characters outside the code page that have a plain equivalent inside it.
// The dashes and quotes that Windows-1252 does hold stay as they are.
std::optional<QChar> EquivalentePiano(char16_t c) {
  switch (c) {
    case u'\u2010':  // hyphen
    case u'\u2011':  // non-breaking hyphen
    case u'\u2012':  // figure dash
    case u'\u2015':  // horizontal bar
    case u'\u2043':  // hyphen bullet
    case u'\u2212':  // minus sign
      return u'-';
    case u'\u201B':
    case u'\u2032':  // prime
      return u'\'';
    case u'\u201F':
    case u'\u2033':  // double prime
      return u'"';
    case u'\u2024':
      return u'.';
    case u'\u2044':
      return u'/';
    case u'\u2002':
    case u'\u2003':
    case u'\u2007':
    case u'\u2008':
    case u'\u2009':
    case u'\u200A':
    case u'\u202F':
      return u' ';
    default:
      return std::nullopt;
  }
}

bool RendiPiano(QString& testo) {
  bool cambiato = false;
  for (QChar& c : testo)
    if (const std::optional<QChar> piano = EquivalentePiano(c.unicode())) {
      c = *piano;
      cambiato = true;
    }
  return cambiato;
}

QString Esempio(const Voce& v, const QString& dove) {
  QString e = Citato(v.Ita) + QStringLiteral(" / ") + Citato(v.Ing);
  return dove.isEmpty() ? e : QStringLiteral("%1 (%2)").arg(e, dove);
}

}  // namespace

void RaccoltaVoci::Aggiungi(Voce voce, const QString& dove) {
  const Voce originale = voce;
  bool sostituita = RendiPiano(voce.Ita);
  sostituita = RendiPiano(voce.Ing) || sostituita;
  sostituita = RendiPiano(voce.Nota) || sostituita;
  QString motivo;
  for (const QString* testo : {&voce.Ita, &voce.Ing, &voce.Nota})
    if (const std::optional<char32_t> c = CarattereNonRappresentabile(*testo)) {
      motivo = QStringLiteral("un carattere che la codifica Windows-1252 non contiene");
      break;
    }
  // Every character that passed takes one byte.
  if (motivo.isEmpty() && voce.Ita.size() + voce.Ing.size() + voce.Nota.size() > kTestoMassimo)
    motivo = QStringLiteral("testi più lunghi dei %1 byte di un record").arg(kTestoMassimo);
  if (!motivo.isEmpty()) {
    ++scartate[motivo];
    QStringList& e = esempi[motivo];
    if (e.size() < kEsempiPerMotivo) {
      QString esempio = Esempio(originale, dove);
      if (const std::optional<char32_t> c =
              CarattereNonRappresentabile(voce.Ita + voce.Ing + voce.Nota))
        esempio += QStringLiteral(": ") + DescriviCarattere(*c);
      e << esempio;
    }
    return;
  }
  if (senzaDoppioni) {
    const QString chiave = voce.Ita + u'\t' + voce.Ing;
    if (const auto it = indice.constFind(chiave); it != indice.constEnd()) {
      ++doppioni;
      Voce& presente = voci[*it];
      if (presente.Nota.isEmpty() && !voce.Nota.isEmpty()) presente.Nota = voce.Nota;
      return;
    }
    indice.insert(chiave, voci.size());
  }
  if (sostituita) {
    ++sostituite;
    if (esempiSostituite.size() < kEsempiPerMotivo)
      esempiSostituite << Esempio(originale, dove) + QStringLiteral(" → ") + Esempio(voce, {});
  }
  voci.append(voce);
  luoghi.append(dove);
}

// --- Inputs ------------------------------------------------------------------

Ingresso::Ingresso(const QString& percorso) : percorso_(percorso) {
  const auto Errore = [&](const QString& motivo, ErroreArchivio::Causa causa) {
    return ErroreArchivio(QStringLiteral("Impossibile leggere il file %1: %2.")
                              .arg(Citato(PercorsoNativo(percorso_)), motivo),
                          causa);
  };
  fd_ =
      ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    throw Errore(err == ENOENT ? QStringLiteral("il file non esiste") : DescriviErrno(err),
                 ErroreArchivio::DaErrno(err));
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int err = errno;
    ::close(fd_);
    throw Errore(DescriviErrno(err), ErroreArchivio::DaErrno(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw Errore(QStringLiteral("non è un file normale"), ErroreArchivio::Causa::NonUnFile);
  }
  dimensione_ = st.st_size;
}

Ingresso::~Ingresso() { ::close(fd_); }

QByteArray Ingresso::Leggi(qint64 offset, qint64 quanti) const {
  QByteArray byte(static_cast<qsizetype>(qBound<qint64>(0, quanti, dimensione_ - offset)),
                  Qt::Uninitialized);
  qsizetype letti = 0;
  while (letti < byte.size()) {
    const ssize_t r = ::pread(fd_, byte.data() + letti, static_cast<size_t>(byte.size() - letti),
                              static_cast<off_t>(offset + letti));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const int err = errno;
      throw ErroreArchivio(QStringLiteral("Impossibile leggere il file %1: %2.")
                               .arg(Citato(PercorsoNativo(percorso_)), DescriviErrno(err)),
                           ErroreArchivio::DaErrno(err));
    }
    if (r == 0) break;  // cut short while being read
    letti += r;
  }
  byte.truncate(letti);
  return byte;
}

// --- Text form ---------------------------------------------------------------

QString CampoTesto(const QString& testo) {
  if (testo.isEmpty()) return QStringLiteral("\\-");
  QString uscita;
  uscita.reserve(testo.size() + 8);
  for (qsizetype i = 0; i < testo.size(); ++i) {
    const QChar c = testo[i];
    const bool bordo = i == 0 || i == testo.size() - 1;
    if (c == u'\\') {
      uscita += QStringLiteral("\\\\");
    } else if (c == u'\r' && i + 1 < testo.size() && testo[i + 1] == u'\n') {
      uscita += QStringLiteral("\\n");
      ++i;
    } else if (c == u'\t') {
      uscita += QStringLiteral("\\t");
    } else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) ||
               (bordo && c.isSpace()) || (i == 0 && c == u'#')) {
      // A line that begins with # is read as a comment or a header line.
      uscita += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else {
      uscita += c;
    }
  }
  return uscita;
}

QString RigaIntestazione(int record, const Voce& voce) {
  return QStringLiteral("#@record%1\t%2\t%3\t%4")
      .arg(record)
      .arg(CampoTesto(voce.Ita), CampoTesto(voce.Ing), CampoTesto(voce.Nota));
}

namespace {

// The text a field stands for; unknown escapes stay as written, so that
// hand-written lists need no escaping of their own.
QString TestoDelCampo(const QString& campo) {
  QString testo;
  testo.reserve(campo.size());
  for (qsizetype i = 0; i < campo.size(); ++i) {
    if (campo[i] != u'\\' || i + 1 == campo.size()) {
      testo += campo[i];
      continue;
    }
    const QChar e = campo[i + 1];
    if (e == u'\\') {
      testo += u'\\';
    } else if (e == u'n') {
      testo += QStringLiteral("\r\n");
    } else if (e == u't') {
      testo += u'\t';
    } else if (e == u'-') {
      // nothing: the field is empty
    } else if (e == u'x' && i + 3 < campo.size()) {
      bool ok = false;
      const ushort codice = campo.mid(i + 2, 2).toUShort(&ok, 16);
      if (!ok) {
        testo += campo[i];
        continue;
      }
      testo += QChar(codice);
      i += 2;
    } else {
      testo += campo[i];
      continue;
    }
    ++i;
  }
  return testo;
}

QString ProblemaTermine(const QString& campo, const QString& quale) {
  if (campo.isEmpty()) return QStringLiteral("manca il termine %1").arg(quale);
  // A search compares whole terms, so a stray space would hide the entry.
  if (campo.front().isSpace() || campo.back().isSpace())
    return QStringLiteral("il termine %1 %2 inizia o finisce con uno spazio")
        .arg(quale, Citato(campo));
  return {};
}

// Why the line is not an entry, or empty when `voce` now holds it.
QString LeggiRiga(const QString& riga, Voce& voce) {
  const QStringList campi = riga.split(u'\t');
  if (campi.size() < 2)
    return QStringLiteral(
        "servono almeno il termine italiano e quello inglese, separati da una tabulazione");
  if (campi.size() > 3)
    return QStringLiteral("ci sono %1 campi separati da tabulazioni, al massimo ne sono ammessi 3")
        .arg(campi.size());
  for (const QString& p : {ProblemaTermine(campi[0], QStringLiteral("italiano")),
                           ProblemaTermine(campi[1], QStringLiteral("inglese"))})
    if (!p.isEmpty()) return p;
  voce.Ita = TestoDelCampo(campi[0]);
  voce.Ing = TestoDelCampo(campi[1]);
  voce.Nota = campi.size() > 2 ? TestoDelCampo(campi[2]) : QString();
  return {};
}

QString Mebibyte(qint64 byte) { return QStringLiteral("%1 MiB").arg(byte >> 20); }

QByteArray LeggiTutto(const QString& percorso) {
  const Ingresso file(percorso);
  if (file.Dimensione() > kSorgenteMassima)
    throw ErroreArchivio(QStringLiteral("Il file %1 supera i %2: più di quanto un dizionario "
                                        "potrebbe mai contenere.")
                             .arg(Citato(PercorsoNativo(percorso)), Mebibyte(kSorgenteMassima)),
                         ErroreArchivio::Causa::TroppoGrande);
  return file.Leggi(0, file.Dimensione());
}

}  // namespace

void ErroriRighe::Aggiungi(const QString& dove, const QString& problema) {
  if (++totali_ <= kErroriElencati) errori_ << QStringLiteral("%1: %2.").arg(dove, problema);
}

void ErroriRighe::Fine() const {
  if (totali_ == 0) return;
  QStringList testo = errori_;
  if (totali_ > kErroriElencati)
    testo << QStringLiteral("... e altre %1 righe con errori.").arg(totali_ - kErroriElencati);
  throw ErroreArchivio(testo.join(u'\n'), ErroreArchivio::Causa::DatiNonValidi);
}

QList<RigaElenco> RigheElenco(const QString& percorso, ErroriRighe& errori) {
  const QList<QByteArray> righe = LeggiIngresso(percorso, false).split('\n');
  const QString nome = QFileInfo(percorso).fileName();
  QList<RigaElenco> lette;
  for (qsizetype i = 0; i < righe.size(); ++i) {
    QByteArray byte = righe[i];
    if (byte.endsWith('\r')) byte.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    RigaElenco riga{QStringLiteral("%1:%2").arg(nome).arg(i + 1), utf8.decode(byte)};
    if (utf8.hasError())
      errori.Aggiungi(riga.dove, QStringLiteral("il testo non è in UTF-8"));
    else if (!riga.testo.trimmed().isEmpty() && !riga.testo.startsWith(u'#'))
      lette << riga;
  }
  return lette;
}

SorgenteTesto LeggiTesto(const QString& percorso) {
  SorgenteTesto sorgente;
  DescrizioneFonte& fonte = sorgente.fonte;
  fonte.etichetta = QFileInfo(percorso).fileName();
  const QList<QByteArray> righe = LeggiTutto(percorso).split('\n');
  const QString nome = QFileInfo(percorso).fileName();
  ErroriRighe errori;
  static const QRegularExpression kIntestazione(QStringLiteral("^#@record([123])\t"));
  for (qsizetype i = 0; i < righe.size(); ++i) {
    QByteArray byte = righe[i];
    if (byte.endsWith('\r')) byte.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString riga = utf8.decode(byte);
    if (i == 0 && riga.startsWith(QChar::ByteOrderMark)) riga.remove(0, 1);
    QString problema;
    Voce voce;
    if (utf8.hasError()) {
      problema = QStringLiteral("il testo non è in UTF-8");
    } else if (const QRegularExpressionMatch m = kIntestazione.match(riga); m.hasMatch()) {
      const QStringList campi = riga.mid(m.capturedLength()).split(u'\t');
      if (campi.size() == kCampi) {
        fonte.intestazione[m.captured(1).toInt() - 1] =
            Voce{TestoDelCampo(campi[0]), TestoDelCampo(campi[1]), TestoDelCampo(campi[2])};
        continue;
      }
      problema = QStringLiteral("una riga d'intestazione deve avere tre campi");
    } else if (riga.trimmed().isEmpty() || riga.startsWith(u'#')) {
      continue;
    } else {
      problema = LeggiRiga(riga, voce);
    }
    if (problema.isEmpty()) {
      sorgente.voci.append(voce);
      sorgente.righe.append(QStringLiteral("%1, riga %2").arg(nome).arg(i + 1));
      continue;
    }
    errori.Aggiungi(QStringLiteral("%1, riga %2").arg(PercorsoNativo(percorso)).arg(i + 1),
                    problema);
  }
  errori.Fine();
  return sorgente;
}

// --- dictd -------------------------------------------------------------------

namespace {

// dictd's base64 numbers: most significant digit first, no padding.
std::optional<qint64> NumeroBase64(const QString& testo) {
  static const QString kCifre =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
  if (testo.isEmpty() || testo.size() > 8) return std::nullopt;
  qint64 n = 0;
  for (QChar c : testo) {
    const qsizetype v = kCifre.indexOf(c);
    if (v < 0) return std::nullopt;
    n = n * 64 + v;
  }
  return n;
}

QByteArray Decomprimi(const QByteArray& compressi, const QString& percorso) {
  z_stream zs{};
  // 16 + MAX_WBITS: a gzip wrapper; dictzip's extra field is part of it.
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
    throw ErroreArchivio(QStringLiteral("Impossibile decomprimere %1.").arg(Citato(percorso)),
                         ErroreArchivio::Causa::Altra);
  QByteArray dati;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressi.constData()));
  zs.avail_in = static_cast<uInt>(compressi.size());
  int esito = Z_OK;
  char buffer[1 << 16];
  while (esito != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    esito = inflate(&zs, Z_NO_FLUSH);
    if (esito != Z_OK && esito != Z_STREAM_END) break;
    const qsizetype nuovi = static_cast<qsizetype>(sizeof buffer - zs.avail_out);
    if (dati.size() + nuovi > kSorgenteMassima) {
      inflateEnd(&zs);
      throw ErroreArchivio(QStringLiteral("Il file %1 si espande oltre i %2: più di quanto un "
                                          "dizionario potrebbe mai contenere.")
                               .arg(Citato(PercorsoNativo(percorso)), Mebibyte(kSorgenteMassima)),
                           ErroreArchivio::Causa::TroppoGrande);
    }
    dati.append(buffer, nuovi);
    // Members one after another (cat a.gz b.gz) are one file: gzip reads on.
    if (esito == Z_STREAM_END && zs.avail_in > 0) {
      if (inflateReset(&zs) != Z_OK) break;
      esito = Z_OK;
    }
    if (esito == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  inflateEnd(&zs);
  if (esito != Z_STREAM_END)
    throw ErroreArchivio(QStringLiteral("Il file %1 non è un file gzip valido o è incompleto.")
                             .arg(Citato(PercorsoNativo(percorso))),
                         ErroreArchivio::Causa::Danneggiato);
  return dati;
}

// Splits at the commas and semicolons that stand outside brackets.
QStringList Traduzioni(const QString& riga) {
  QStringList parti;
  int profondita = 0;
  QString corrente;
  for (QChar c : riga) {
    if (c == u'(' || c == u'[') ++profondita;
    if ((c == u')' || c == u']') && profondita > 0) --profondita;
    if (profondita == 0 && (c == u',' || c == u';')) {
      parti << corrente.trimmed();
      corrente.clear();
    } else {
      corrente += c;
    }
  }
  parti << corrente.trimmed();
  parti.removeAll(QString());
  return parti;
}

struct Senso {
  QStringList traduzioni;
  QStringList note;
};

// One dictd entry: the headword line ("word /pron/ <pos>"), then senses, one
// per line, numbered when there are several ("2. (fig.) a, b"), each
// possibly followed by indented lines of which "Note: ..." is kept.
void LeggiVoceDictd(const QString& testo, bool lemmaItaliano, const QString& dove,
                    RaccoltaVoci& raccolta) {
  static const QRegularExpression kCategoria(QStringLiteral("\\s*<([^<>]*)>\\s*$"));
  static const QRegularExpression kPronuncia(QStringLiteral("\\s*/[^/]*/"));
  static const QRegularExpression kNumero(QStringLiteral("^\\d+\\.\\s+"));
  static const QRegularExpression kGlossa(QStringLiteral("^\\(([^()]*)\\)\\s*"));
  static const QRegularExpression kNota(QStringLiteral("^(Note|Nota|Usage):\\s*(.*)$"));
  const QStringList righe = testo.split(u'\n');
  QString lemma = righe.value(0);
  QString categoria;
  if (const QRegularExpressionMatch m = kCategoria.match(lemma); m.hasMatch()) {
    categoria = m.captured(1).trimmed();
    lemma.truncate(m.capturedStart());
  }
  lemma.remove(kPronuncia);
  lemma = lemma.trimmed();
  if (lemma.isEmpty()) return;
  QList<Senso> sensi;
  for (qsizetype i = 1; i < righe.size(); ++i) {
    const QString& riga = righe[i];
    if (riga.trimmed().isEmpty()) continue;
    if (riga.front().isSpace()) {
      const QRegularExpressionMatch m = kNota.match(riga.trimmed());
      if (m.hasMatch() && !sensi.isEmpty()) sensi.back().note << m.captured(2).trimmed();
      continue;
    }
    Senso senso;
    QString resto = riga.trimmed();
    resto.remove(kNumero);
    for (QRegularExpressionMatch m = kGlossa.match(resto); m.hasMatch(); m = kGlossa.match(resto)) {
      senso.note << m.captured(1).trimmed();
      resto.remove(0, m.capturedLength());
    }
    senso.traduzioni = Traduzioni(resto);
    sensi << senso;
  }
  for (const Senso& senso : sensi) {
    QStringList note;
    if (!categoria.isEmpty()) note << categoria;
    note += senso.note;
    note.removeAll(QString());
    const QString nota = note.join(QStringLiteral("; "));
    for (const QString& t : senso.traduzioni)
      raccolta.Aggiungi(lemmaItaliano ? Voce{lemma, t, nota} : Voce{t, lemma, nota}, dove);
  }
}

}  // namespace

QString DatiDictd(const QString& percorsoIndice) {
  QString base = percorsoIndice;
  if (base.endsWith(QStringLiteral(".index"))) base.chop(6);
  const QString compressi = base + QStringLiteral(".dict.dz");
  const QString semplici = base + QStringLiteral(".dict");
  return !QFileInfo::exists(compressi) && QFileInfo::exists(semplici) ? semplici : compressi;
}

QStringList FileLetti(const QString& sorgente) {
  if (!sorgente.endsWith(QStringLiteral(".index"))) return {sorgente};
  return {sorgente, DatiDictd(sorgente)};
}

DescrizioneFonte LeggiDictd(const QString& percorsoIndice, RaccoltaVoci& raccolta) {
  const QFileInfo info(percorsoIndice);
  const QString percorsoDati = DatiDictd(percorsoIndice);
  const bool compresso = percorsoDati.endsWith(QStringLiteral(".dz"));
  const QByteArray indice = LeggiTutto(percorsoIndice);
  const QByteArray dati = LeggiIngresso(percorsoDati, compresso);

  struct Rimando {
    QString parola;
    qint64 inizio;
    qint64 lunghezza;
  };
  QList<Rimando> rimandi;
  const QList<QByteArray> righe = indice.split('\n');
  for (qsizetype i = 0; i < righe.size(); ++i) {
    if (righe[i].isEmpty()) continue;
    const QStringList campi = QString::fromUtf8(righe[i]).split(u'\t');
    const std::optional<qint64> inizio = NumeroBase64(campi.value(1));
    const std::optional<qint64> lunghezza = NumeroBase64(campi.value(2));
    if (campi.size() < 3 || !inizio || !lunghezza || *inizio + *lunghezza > dati.size())
      throw ErroreArchivio(
          QStringLiteral("%1, riga %2: la riga dell'indice non rimanda a una voce di %3.")
              .arg(PercorsoNativo(percorsoIndice))
              .arg(i + 1)
              .arg(Citato(PercorsoNativo(percorsoDati))),
          ErroreArchivio::Causa::DatiNonValidi);
    rimandi.append({campi[0], *inizio, *lunghezza});
  }
  auto Testo = [&](const Rimando& r) {
    return QString::fromUtf8(dati.constData() + r.inizio, static_cast<qsizetype>(r.lunghezza));
  };
  // The database's own entries tell its name and licence.
  QString breve, informazioni;
  for (const Rimando& r : rimandi) {
    if (r.parola == u"00databaseshort") breve = Testo(r).simplified();
    if (r.parola == u"00databaseinfo") informazioni = Testo(r);
  }

  static const QRegularExpression kDirezione(QStringLiteral("(ita)-(eng)|(eng)-(ita)"));
  bool lemmaItaliano;
  if (const QRegularExpressionMatch m = kDirezione.match(info.fileName()); m.hasMatch())
    lemmaItaliano = m.captured(1) == u"ita";
  else if (breve.contains(QStringLiteral("Italian-English")))
    lemmaItaliano = true;
  else if (breve.contains(QStringLiteral("English-Italian")))
    lemmaItaliano = false;
  else
    throw ErroreArchivio(QStringLiteral("Non si capisce se %1 va dall'italiano all'inglese o "
                                        "viceversa: il nome del file deve contenere "
                                        "«ita-eng» o «eng-ita».")
                             .arg(Citato(PercorsoNativo(percorsoIndice))),
                         ErroreArchivio::Causa::DatiNonValidi);

  DescrizioneFonte fonte;
  fonte.lemmaItaliano = lemmaItaliano;
  static const QRegularExpression kVersione(QStringLiteral("ver\\.?\\s*([0-9][0-9.]*)"));
  const QString versione = kVersione.match(breve).captured(1);
  fonte.etichetta =
      (breve.contains(QStringLiteral("FreeDict")) ? QStringLiteral("FreeDict ") : QString()) +
      (lemmaItaliano ? QStringLiteral("ita-eng") : QStringLiteral("eng-ita"));
  if (!versione.isEmpty()) fonte.etichetta += u' ' + versione;
  static const QRegularExpression kGpl(
      QStringLiteral("General\\s+Public\\s+License\\s+(?:ver\\.?|version)\\s*([0-9.]*[0-9])"
                     "(\\s+and\\s+any\\s+later\\s+version|\\s+or\\s+later)?"));
  if (const QRegularExpressionMatch m = kGpl.match(informazioni); m.hasMatch())
    fonte.licenza = QStringLiteral("GNU GPL %1%2")
                        .arg(m.captured(1),
                             m.captured(2).isEmpty() ? QString() : QStringLiteral(" o successiva"));

  const QString nome = info.fileName();
  QSet<std::pair<qint64, qint64>> viste;
  for (const Rimando& r : rimandi) {
    if (r.parola.startsWith(QStringLiteral("00database"))) continue;
    // One entry may stand under several index words.
    if (viste.contains({r.inizio, r.lunghezza})) continue;
    viste.insert({r.inizio, r.lunghezza});
    LeggiVoceDictd(Testo(r), lemmaItaliano, QStringLiteral("%1, %2").arg(nome, r.parola), raccolta);
  }
  return fonte;
}

QByteArray LeggiIngresso(const QString& percorso, bool gzip) {
  const QByteArray byte = LeggiTutto(percorso);
  return gzip ? Decomprimi(byte, percorso) : byte;
}
