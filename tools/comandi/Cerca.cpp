#include "tools/comandi/Cerca.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>
#include <memory>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "search/CercaTermine.h"
#include "search/Forme.h"
#include "search/Suggerimenti.h"
#include "tools/Sorgenti.h"
#include "tools/comandi/Comune.h"

namespace {

const QString kOpzioneItaIng = QStringLiteral("ita-ing");
const QString kOpzioneIngIta = QStringLiteral("ing-ita");
const QString kOpzioneForme = QStringLiteral("forme");

QList<QCommandLineOption> OpzioniCerca() {
  return {QCommandLineOption(kOpzioneItaIng), QCommandLineOption(kOpzioneIngIta),
          QCommandLineOption(kOpzioneForme, {}, QStringLiteral("TABELLA"))};
}

QString AiutoCerca() {
  return QStringLiteral(
      "  --ing-ita          dalla seconda lingua alla prima, come la finestra (predefinita)\n"
      "  --ita-ing          dalla prima lingua alla seconda\n"
      "  --forme TABELLA    la tabella delle forme base, al posto di quirlo-forme.dat\n");
}

QString DirezioniInsieme(const QCommandLineParser& parser) {
  if (parser.isSet(kOpzioneItaIng) && parser.isSet(kOpzioneIngIta))
    return QStringLiteral("Una sola direzione per cerca: --ita-ing oppure --ing-ita.");
  return {};
}

QStringList TabellaData(const QCommandLineParser& parser) {
  if (!parser.isSet(kOpzioneForme)) return {};
  return {parser.value(kOpzioneForme)};
}

// The table given with --forme, which must be one; else the one beside the
// dictionary, else the one installed with the tool; else none, and no word
// about it, as in the window.
std::unique_ptr<TabellaForme> ApriTabellaForme(const QCommandLineParser& parser,
                                               const QString& dizionario) {
  if (parser.isSet(kOpzioneForme)) {
    const QString percorso = parser.value(kOpzioneForme);
    Ingresso leggibile(percorso);  // throws, saying why, when it cannot be read
    std::unique_ptr<TabellaForme> tabella = TabellaForme::Apri(percorso);
    if (!tabella)
      throw ErroreArchivio(
          QStringLiteral("Il file %1 non è una tabella delle forme di Quirlo: non comincia con la "
                         "riga «%2» o non finisce con un a capo.")
              .arg(Citato(PercorsoNativo(percorso)), QString::fromLatin1(kMagiaTabellaForme)),
          ErroreArchivio::Causa::TipoSbagliato);
    return tabella;
  }
  for (const QString& cartella :
       {QFileInfo(dizionario).absolutePath(), QCoreApplication::applicationDirPath()})
    if (std::unique_ptr<TabellaForme> tabella =
            TabellaForme::Apri(QDir(cartella).filePath(QString::fromLatin1(kNomeTabellaForme))))
      return tabella;
  return nullptr;
}

// How a suggestion was found, with what the typed form is of it where the
// table says so: "forma base: futuro", "anche forma di: participio".
QString ComeTrovato(const Suggerimento& s) {
  const QString tipo = NomeTipoForma(s.tipo);
  return tipo.isEmpty() ? NomeModo(s.modo) : NomeModo(s.modo) + QStringLiteral(": ") + tipo;
}

// The searches of one run, on the dictionary open as `handle`, and the lines
// they found.
class Ricerche {
 public:
  Ricerche(int handle, const FileRecord& dizionario, Direzione direzione, const TabellaForme* forme)
      : handle_(handle), dizionario_(dizionario), direzione_(direzione), forme_(forme) {}

  // Searches `termine` as the window does; false when it found nothing.
  bool Cerca(const QString& termine) {
    const int ultimo = static_cast<int>(dizionario_.record.size());
    const EsitoConAltreForme intero =
        CercaTermineEAltreForme(handle_, ultimo, termine, direzione_, forme_);
    if (!intero.esito.righe.isEmpty()) {
      Scrivi(termine, NomeModo(ModoTrovato::Esatto), termine, direzione_, intero.esito);
      // The other terms it is a form of, after its own rows.
      for (const Suggerimento& s : intero.altreForme)
        Scrivi(termine, ComeTrovato(s), s.termine, s.direzione,
               CercaTermine(handle_, ultimo, s.termine, s.direzione));
      return true;
    }
    bool trovato = false;
    for (const Suggerimento& s : CercaSuggerimenti(handle_, ultimo, termine, direzione_, forme_)) {
      const EsitoRicerca esito = CercaTermine(handle_, ultimo, s.termine, s.direzione);
      Scrivi(termine, ComeTrovato(s), s.termine, s.direzione, esito);
      trovato = trovato || !esito.righe.isEmpty();
    }
    if (!trovato) messaggi_ << QStringLiteral("Nessuna traduzione per %1.").arg(Citato(termine));
    return trovato;
  }

  // A term that could not be read, told where it stands.
  void Illeggibile(const QString& dove) {
    messaggi_ << QStringLiteral("%1: non è testo UTF-8, non è stata cercata.").arg(dove);
  }

  QString Righe() const { return righe_.isEmpty() ? QString() : righe_.join(u'\n') + u'\n'; }
  const QStringList& Messaggi() const { return messaggi_; }

 private:
  // The rows `esito` found for `cercato`, searched in `direzione` for `termine`.
  void Scrivi(const QString& termine, const QString& come, const QString& cercato,
              Direzione direzione, const EsitoRicerca& esito) {
    for (const RigaRisultati& riga : esito.righe) {
      const Voce& voce = dizionario_.record[riga.Record - 1];
      const QString& confrontato = direzione == Direzione::ItaIng ? voce.Ita : voce.Ing;
      righe_ << QStringList{CampoTesto(termine), come, CampoTesto(confrontato),
                            CampoTesto(riga.Testo), CampoTesto(voce.Nota)}
                    .join(u'\t');
    }
    if (esito.troncata)
      messaggi_ << QStringLiteral("%1 ha più di %2 traduzioni: sono scritte solo le prime %2.")
                       .arg(Citato(cercato))
                       .arg(kRisultatiMassimi);
  }

  int handle_;
  const FileRecord& dizionario_;
  Direzione direzione_;
  const TabellaForme* forme_;
  QStringList righe_;
  QStringList messaggi_;
};

// Searches one term per line of standard input, a line at a time; the line's
// end (LF, or CR LF) is not part of the term, and an empty line is a term.
// False when some line found nothing.
bool CercaDaStandardInput(Ricerche& ricerche) {
  QFile ingresso;
  if (!ingresso.open(stdin, QIODevice::ReadOnly)) return true;
  bool tutti = true;
  for (int numero = 1;; ++numero) {
    QByteArray riga = ingresso.readLine();
    if (riga.isEmpty()) break;
    if (riga.endsWith('\n')) riga.chop(1);
    if (riga.endsWith('\r')) riga.chop(1);
    // Stateless: a sequence cut short by the line's end is an error, not
    // the start of the next line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString termine = utf8.decode(riga);
    if (utf8.hasError()) {
      ricerche.Illeggibile(QStringLiteral("La riga %1 dello standard input").arg(numero));
      tutti = false;
      continue;
    }
    tutti = ricerche.Cerca(termine) && tutti;
  }
  return tutti;
}

Esito EseguiCerca(const ChiamataComando& c) {
  const QString& percorso = c.file[0];
  const FileRecord dizionario = LeggiFileRecord(percorso);
  RichiediIntestazione(dizionario, QStringLiteral("Le voci di un file di esportazione si cercano "
                                                  "dopo averle unite a un dizionario con "
                                                  "«quirlo-tool merge»."));
  const std::unique_ptr<TabellaForme> forme = ApriTabellaForme(c.parser, percorso);
  // Read only and never locked: Quirlo may have the file open meanwhile.
  const int handle = FileLibero();
  ApriFileInLettura(handle, percorso);
  ChiusuraHandle chiusura(handle);

  Esito esito;
  if (const QString danni = ElencoDanni(dizionario); !danni.isEmpty()) {
    esito.messaggi << QStringLiteral(
                          "Il file %1 è danneggiato (%2): la parte danneggiata non è stata "
                          "cercata. Per ripararlo: «quirlo-tool repair».")
                          .arg(Citato(PercorsoNativo(percorso)), danni);
    esito.stato = 1;
  }
  const Direzione direzione =
      c.parser.isSet(kOpzioneItaIng) ? Direzione::ItaIng : Direzione::IngIta;
  Ricerche ricerche(handle, dizionario, direzione, forme.get());
  bool tutti = true;
  const QStringList termini = c.file.mid(1);
  if (termini.isEmpty())
    tutti = CercaDaStandardInput(ricerche);
  else
    for (const QString& termine : termini) tutti = ricerche.Cerca(termine) && tutti;
  if (!tutti) esito.stato = 1;
  esito.rapporto = ricerche.Righe();
  esito.messaggi += ricerche.Messaggi();
  return esito;
}

}  // namespace

const Comando kCerca{
    .nome = "cerca",
    .sintassi = "cerca [--ita-ing | --ing-ita] [--forme TABELLA] DIZIONARIO.dat [TERMINE...]",
    .breve = "cerca termini come la finestra di ricerca, con i suggerimenti",
    .descrizione =
        "Cerca ogni TERMINE come la finestra di ricerca: il termine intero e, se non trova\n"
        "niente, i suggerimenti della finestra (senza spazi intorno, senza la punteggiatura\n"
        "intorno, con altri accenti, con o senza «to», senza l'elisione, le parole di una\n"
        "contrazione inglese, le forme base, anche di ogni parola di più parole), ciascuno\n"
        "nella sua direzione. Se il termine c'è ed è anche una forma di un altro termine\n"
        "(fatto di fare), dopo le sue righe scrive anche quelle dell'altro. Senza TERMINE legge\n"
        "un termine per riga dallo standard input (UTF-8). Legge il dizionario senza\n"
        "bloccarlo: si può cercare anche mentre Quirlo è aperto.\n\n"
        "Scrive una riga per traduzione trovata: termine cercato, come è stato trovato\n"
        "(esatto, spazi, punteggiatura, accenti, to, elisione, contrazione, forma base,\n"
        "anche forma di; dopo le ultime due, quando la tabella lo sa, che cosa è la forma:\n"
        "«forma base: futuro», «forma base: plurale», «forma base: diminutivo»), termine\n"
        "trovato, traduzione e nota, separati da tabulazioni e scritti come li scrive dump\n"
        "(\\n un a capo, \\t una tabulazione, \\- un testo vuoto).\n\n"
        "Le forme base vengono dalla tabella quirlo-forme.dat accanto al dizionario o, se lì\n"
        "non c'è, accanto a quirlo-tool; senza tabella non ci sono forme base.\n\n"
        "Esce con 0 se ogni termine ha trovato qualcosa, con 1 se qualcuno non ha trovato\n"
        "niente (lo dice sullo standard error) o se il dizionario ha un problema.",
    .minimi = 1,
    .massimi = -1,
    .uscita = UscitaComando::Nessuna,
    .opzioni = OpzioniCerca,
    .aiutoOpzioni = AiutoCerca,
    .altriIngressi = TabellaData,
    .esegui = EseguiCerca,
    .fileLetti = 1,
    .usoSbagliato = DirezioniInsieme,
};
