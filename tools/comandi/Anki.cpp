/*
 * Turns the records of a dictionary, or of an export, into the text of a study deck. EseguiAnki
 * reads the whole file first, then gathers record numbers, either by running through the file or
 * by searching for the terms of a list, and in the end turns those numbers into rows. The search
 * works on a handle of its own and gives back numbers that index the records already in memory.
 * CampoAnki escapes what goes into a row, while IdNota hashes the terms as they stand in the
 * record, so a change to the escaping leaves the ids alone.
 */
#include "tools/comandi/Anki.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringDecoder>
#include <memory>
#include <optional>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "search/CercaTermine.h"
#include "search/Forme.h"
#include "search/Suggerimenti.h"
#include "tools/Sorgenti.h"
#include "tools/comandi/Comune.h"

// A note's id in the deck, from its two terms and its side only: the same
// pair has the same id in every deck made of it, so that importing a newer
// deck updates the notes already studied (a corrected note included) instead
// of adding them again.
QString IdNota(const Voce& voce, bool rovesciata) {
  // The tab keeps the terms apart in the key: without it "a" with "bc" and "ab" with "c" would
  // give the same id. Any change to this key gives new ids to all notes, and decks already
  // imported would no longer be updated.
  const QByteArray chiave =
      (voce.Ita + u'\t' + voce.Ing + (rovesciata ? QStringLiteral("\tretro") : QString())).toUtf8();
  // Twenty hex digits are the first 80 bits of the digest, so with the prefix an id is 27
  // characters long.
  return QStringLiteral("quirlo-") +
         QString::fromLatin1(
             QCryptographicHash::hash(chiave, QCryptographicHash::Sha256).toHex().left(20));
}

// Each character is looked at once and its replacement goes straight to the output, so the & of an
// entity just written is not escaped again: "#1 <b>" becomes "&#35;1 &lt;b&gt;".
QString CampoAnki(const QString& testo) {
  QString campo;
  campo.reserve(testo.size());
  for (qsizetype i = 0; i < testo.size(); ++i) {
    const QChar c = testo[i];
    switch (c.unicode()) {
      case u'&':
        campo += QStringLiteral("&amp;");
        break;
      case u'<':
        campo += QStringLiteral("&lt;");
        break;
      case u'>':
        campo += QStringLiteral("&gt;");
        break;
      case u'"':
        campo += QStringLiteral("&quot;");
        break;
      case u'\t':
        campo += QStringLiteral("&#9;");
        break;
      case u'#':
        // The position in the field decides: at index 0 the # could begin the row, further on it
        // is ordinary text and stays.
        campo += i == 0 ? QStringLiteral("&#35;") : QStringLiteral("#");
        break;
      case u'\r':
        // Skips the LF of a CR LF pair, so that "a\r\nb" gives one <br> and not two; a lone CR
        // falls through and gives one as well.
        if (i + 1 < testo.size() && testo[i + 1] == u'\n') ++i;
        [[fallthrough]];
      case u'\n':
        campo += QStringLiteral("<br>");
        break;
      default:
        campo += c;
    }
  }
  return campo;
}

namespace {

const QString kAnkiTermini = QStringLiteral("termini");
const QString kAnkiEntrambe = QStringLiteral("entrambe");
const QString kAnkiItaIng = QStringLiteral("ita-ing");
const QString kAnkiIngIta = QStringLiteral("ing-ita");
const QString kAnkiForme = QStringLiteral("forme");

QList<QCommandLineOption> OpzioniAnki() {
  return OpzioneEsportazione() +
         QList<QCommandLineOption>{QCommandLineOption(kAnkiTermini, {}, QStringLiteral("FILE")),
                                   QCommandLineOption(kAnkiEntrambe),
                                   QCommandLineOption(kAnkiItaIng), QCommandLineOption(kAnkiIngIta),
                                   QCommandLineOption(kAnkiForme, {}, QStringLiteral("TABELLA"))};
}

QString AiutoAnki() {
  return AiutoEsportazione() +
         QStringLiteral(
             "  --termini FILE     solo le voci che cerca trova per i termini di FILE, uno per "
             "riga\n"
             "  --ing-ita          con --termini: dalla seconda lingua alla prima (predefinita)\n"
             "  --ita-ing          con --termini: dalla prima lingua alla seconda\n"
             "  --forme TABELLA    con --termini: la tabella delle forme base, al posto di\n"
             "                     quirlo-forme.dat\n"
             "  --entrambe         ogni voce in due righe, una per verso\n");
}

// Gives the message for the first combination that is refused, or an empty string when the options
// go together.
QString UsoSbagliatoAnki(const QCommandLineParser& parser) {
  if (parser.isSet(kAnkiItaIng) && parser.isSet(kAnkiIngIta))
    return QStringLiteral("Una sola direzione per anki: --ita-ing oppure --ing-ita.");
  if (parser.isSet(kAnkiTermini) && ConEsportazione(parser))
    return QStringLiteral(
        "--termini cerca in un dizionario, non in un file di esportazione: le "
        "voci esportate si cercano dopo averle unite con «quirlo-tool merge».");
  // These three options are read in the search branch alone, so without --termini they would
  // silently do nothing. --entrambe is not among them because it applies to any choice of entries.
  if (!parser.isSet(kAnkiTermini))
    for (const QString& o : {kAnkiItaIng, kAnkiIngIta, kAnkiForme})
      if (parser.isSet(o)) return QStringLiteral("--%1 vale solo con --termini.").arg(o);
  return {};
}

QStringList AltriIngressiAnki(const QCommandLineParser& parser) {
  QStringList file;
  for (const QString& o : {kAnkiTermini, kAnkiForme})
    if (parser.isSet(o)) file << parser.value(o);
  return file;
}

// The terms of a list, one a line (LF or CR LF), empty lines left out. Text
// that is not UTF-8 is refused whole: a list saved in another encoding would
// otherwise give a deck without its accented words.
QStringList LeggiTermini(const QString& percorso) {
  QStringList termini;
  int numero = 0;
  // Splitting the bytes before decoding is sound because in UTF-8 the byte of '\n' is never part
  // of another character. A final line break leaves an empty last piece, which is skipped below.
  for (QByteArray riga : LeggiIngresso(percorso, false).split('\n')) {
    // Counted before the empty lines are skipped, so that the number in the error is the one an
    // editor shows.
    ++numero;
    if (riga.endsWith('\r')) riga.chop(1);
    // A line holding just a space is not empty and stays a term, and so does one that begins with
    // '#', unlike in RigheElenco.
    if (riga.isEmpty()) continue;
    // A new stateless decoder for each line reports a character cut short at the line's end as an
    // error, instead of waiting for bytes that would complete it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding takes place in the conversion to QString; with `auto` here, hasError() would be
    // asked before any byte was decoded.
    const QString termine = utf8.decode(riga);
    if (utf8.hasError())
      throw ErroreArchivio(QStringLiteral("La riga %1 del file %2 non è testo UTF-8: salvate "
                                          "l'elenco dei termini in UTF-8. Nessun file è stato "
                                          "creato.")
                               .arg(numero)
                               .arg(Citato(PercorsoNativo(percorso))),
                           ErroreArchivio::Causa::TipoSbagliato);
    termini << termine;
  }
  return termini;
}

// The records cerca answers `termine` with, in its order: the term's own rows
// and those of the other terms it is a form of; or, when it has none, those
// of the suggestions.
QList<int> RecordTrovati(int handle, int ultimo, const QString& termine, Direzione direzione,
                         const TabellaForme* forme) {
  // The same record may come up more than once here; EseguiAnki drops the repeats.
  QList<int> record;
  auto prendi = [&](const EsitoRicerca& esito) {
    for (const RigaRisultati& riga : esito.righe) record << riga.Record;
  };
  const EsitoConAltreForme intero =
      CercaTermineEAltreForme(handle, ultimo, termine, direzione, forme);
  if (!intero.esito.righe.isEmpty()) {
    prendi(intero.esito);
    // Each further term is searched in the direction it comes with, which need not be the one
    // asked for.
    for (const Suggerimento& s : intero.altreForme)
      prendi(CercaTermine(handle, ultimo, s.termine, s.direzione));
  } else {
    for (const Suggerimento& s : CercaSuggerimenti(handle, ultimo, termine, direzione, forme))
      prendi(CercaTermine(handle, ultimo, s.termine, s.direzione));
  }
  return record;
}

Esito EseguiAnki(const ChiamataComando& c) {
  const QString& percorso = c.file[0];
  const bool esportazione = ConEsportazione(c.parser);
  const FileRecord f = LeggiFileRecord(percorso);
  RifiutaDanni(f);
  // An export is let through without this check, since its entries begin at record 1 with no
  // header before them.
  if (!esportazione)
    RichiediIntestazione(f, QStringLiteral("Se è un file di esportazione: «quirlo-tool anki "
                                           "--esportazione %1».")
                                .arg(PercorsoNativo(percorso)));
  Esito esito;
  // Record numbers, from 1, in the deck's order.
  QList<int> voci;
  if (c.parser.isSet(kAnkiTermini)) {
    const QStringList termini = LeggiTermini(c.parser.value(kAnkiTermini));
    const std::optional<QString> data =
        c.parser.isSet(kAnkiForme) ? std::optional(c.parser.value(kAnkiForme)) : std::nullopt;
    const std::unique_ptr<TabellaForme> forme = ApriTabellaFormeDi(data, percorso);
    // With neither direction option the search goes from English to Italian; UsoSbagliatoAnki
    // refuses both together.
    const Direzione direzione = c.parser.isSet(kAnkiItaIng) ? Direzione::ItaIng : Direzione::IngIta;
    const int handle = FileLibero();
    ApriFileInLettura(handle, percorso);
    ChiusuraHandle chiusura(handle);
    // The set answers whether a record is already in, the list keeps the order: a record found for
    // the first and the third term stays where the first one put it.
    QSet<int> presi;
    for (const QString& termine : termini) {
      // The size of f.record is the last record to search, which ties the numbers found to the
      // indexes used on f.record further down.
      const QList<int> trovati =
          RecordTrovati(handle, static_cast<int>(f.record.size()), termine, direzione, forme.get());
      if (trovati.isEmpty()) {
        esito.messaggi << QStringLiteral("Nessuna traduzione per %1.").arg(Citato(termine));
        // A term without results changes the exit status but does not stop the work: the deck is
        // still written with what the other terms found.
        esito.stato = 1;
      }
      // An entry that two terms lead to is one card.
      for (int n : trovati)
        if (!presi.contains(n)) {
          presi.insert(n);
          voci << n;
        }
    }
  } else {
    // Record numbers start from 1, hence the <= on the size; in a dictionary the header records
    // are passed over.
    for (int n = esportazione ? 1 : kRecordIntestazione + 1; n <= f.record.size(); ++n) voci << n;
  }

  const bool entrambe = c.parser.isSet(kAnkiEntrambe);
  // Both ways, the first column holds either language. The last column is
  // each note's own id: without it Anki tells notes apart by their first
  // field, and the senses of one term (casa: house, home) would be taken for
  // one note and dropped or merged on import.
  QStringList righe{QStringLiteral("#separator:tab"), QStringLiteral("#html:true"),
                    QStringLiteral("#guid column:4"),
                    entrambe ? QStringLiteral("#columns:Fronte\tRetro\tNota\tId")
                             : QStringLiteral("#columns:Italiano\tInglese\tNota\tId")};
  int senzaTermine = 0;
  for (int n : voci) {
    // From a record number to a list index: record 4 is f.record[3].
    const Voce& v = f.record[n - 1];
    // Anki takes no note whose first field is empty; a card with an empty
    // side teaches nothing.
    if (v.Ita.isEmpty() || v.Ing.isEmpty()) {
      ++senzaTermine;
      continue;
    }
    // Once the fields are escaped, the tabs and line breaks left in a row are those added here, so
    // the columns cannot shift.
    const QString ita = CampoAnki(v.Ita), ing = CampoAnki(v.Ing), nota = CampoAnki(v.Nota);
    righe << ita + u'\t' + ing + u'\t' + nota + u'\t' + IdNota(v, false);
    // The swapped row follows its entry, with the same note but an id of its own; with a shared id
    // the two rows would count as one note.
    if (entrambe) righe << ing + u'\t' + ita + u'\t' + nota + u'\t' + IdNota(v, true);
  }
  if (senzaTermine)
    esito.messaggi << QStringLiteral("%1 voci senza uno dei due termini non sono nel mazzo.")
                          .arg(senzaTermine);
  const QByteArray testo = (righe.join(u'\n') + u'\n').toUtf8();
  // Without an output file the deck becomes the report, while the messages stay apart in
  // esito.messaggi and do not mix with its rows.
  if (c.uscita.isEmpty()) {
    esito.rapporto = QString::fromUtf8(testo);
  } else {
    ScriviUscita(c.uscita, testo);
    // Told after the writing, so a failure that throws is not followed by a success message. It
    // counts entries, not rows: 10 entries with --entrambe are 20 rows but are told as 10.
    esito.messaggi << QStringLiteral("%1 voci scritte in %2.")
                          .arg(voci.size() - senzaTermine)
                          .arg(Citato(PercorsoNativo(c.uscita)));
  }
  return esito;
}

}  // namespace

// EseguiAnki takes c.file[0] without looking at the size, so it relies on `minimi` being 1.
const Comando kAnki{
    .nome = "anki",
    .sintassi = "anki [--esportazione | --termini FILE] [--entrambe] FILE.dat [-o MAZZO.txt]",
    .breve = "scrive un mazzo di studio da importare in Anki",
    .descrizione =
        "Scrive le voci come un file di testo che Anki importa così com'è (File, Importa):\n"
        "UTF-8, le righe d'intestazione #separator:tab, #html:true, #guid column:4 e\n"
        "#columns:Italiano, Inglese, Nota, Id, poi una riga per voce con i campi separati da\n"
        "tabulazioni; Id è il codice della nota, lo stesso per la stessa coppia di termini in\n"
        "ogni mazzo, così un mazzo più recente aggiorna le note già studiate. Ogni\n"
        "campo è HTML: & < > \" sono scritti &amp; &lt; &gt; &quot;, un a capo della nota <br>,\n"
        "una tabulazione &#9; e un # all'inizio &#35;. Le voci senza uno dei due termini\n"
        "restano fuori. Senza -o, o con -o -, scrive sullo standard output.\n\n"
        "Di un dizionario scrive tutte le voci, di un Export.dat (--esportazione) le voci\n"
        "aggiunte. Con --termini scrive le voci che «quirlo-tool cerca» troverebbe per ogni\n"
        "termine di FILE (UTF-8, uno per riga; le righe vuote non contano), compresi i\n"
        "suggerimenti e le forme base, ciascuna una volta; un termine che non trova niente è\n"
        "detto sullo standard error e l'uscita è 1.\n\n"
        "Con --entrambe ogni voce ha una seconda riga con i termini scambiati, perché Anki ne\n"
        "faccia una scheda per verso; le colonne si chiamano allora Fronte, Retro, Nota, Id.\n"
        "Un file danneggiato viene rifiutato.",
    .minimi = 1,
    .massimi = 1,
    .uscita = UscitaComando::FileOStandard,
    .opzioni = OpzioniAnki,
    .aiutoOpzioni = AiutoAnki,
    .altriIngressi = AltriIngressiAnki,
    .esegui = EseguiAnki,
    .usoSbagliato = UsoSbagliatoAnki,
};
