#include "tools/comandi/Cerca.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "search/CercaTermine.h"
#include "search/Forme.h"
#include "search/Pronuncia.h"
#include "search/Suggerimenti.h"
#include "tools/Sorgenti.h"
#include "tools/comandi/Comune.h"

namespace {

const QString kOpzioneItaIng = QStringLiteral("ita-ing");
const QString kOpzioneIngIta = QStringLiteral("ing-ita");
const QString kOpzioneForme = QStringLiteral("forme");
const QString kOpzioneIpa = QStringLiteral("ipa");

QList<QCommandLineOption> OpzioniCerca() {
  return {QCommandLineOption(kOpzioneItaIng), QCommandLineOption(kOpzioneIngIta),
          QCommandLineOption(kOpzioneForme, {}, QStringLiteral("TABELLA")),
          QCommandLineOption(kOpzioneIpa)};
}

QString AiutoCerca() {
  return QStringLiteral(
      "  --ing-ita          dalla seconda lingua alla prima, come la finestra (predefinita)\n"
      "  --ita-ing          dalla prima lingua alla seconda\n"
      "  --forme TABELLA    la tabella delle forme base, al posto di quirlo-forme.dat\n"
      "  --ipa              in fondo a ogni riga la pronuncia IPA (serve espeak-ng)\n");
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

// How a suggestion was found, with what the typed form is of it where the
// table says so: "forma base: futuro", "anche forma di: participio".
QString ComeTrovato(const Suggerimento& s) {
  const QString tipo = NomeTipoForma(s.tipo);
  return tipo.isEmpty() ? NomeModo(s.modo) : NomeModo(s.modo) + QStringLiteral(": ") + tipo;
}

// The searches of one run, on the dictionary open as `handle`: each term's
// lines written, and its messages, as soon as it has been searched.
class Ricerche {
 public:
  // With `ipa`, each line ends with the IPA of the term that matched.
  Ricerche(int handle, const FileRecord& dizionario, Direzione direzione, const TabellaForme* forme,
           const ChiamataComando& chiamata, TrascrizioniIpa* ipa = nullptr)
      : handle_(handle),
        dizionario_(dizionario),
        direzione_(direzione),
        forme_(forme),
        chiamata_(chiamata),
        ipa_(ipa) {}

  // Searches `termine` as the window does; false when it found nothing.
  bool Cerca(const QString& termine) {
    const bool trovato = Trova(termine);
    if (!trovato) messaggi_ << QStringLiteral("Nessuna traduzione per %1.").arg(Citato(termine));
    Consegna();
    return trovato;
  }

  // A term that could not be read, told where it stands and why.
  void Illeggibile(const QString& dove, const QString& perche) {
    messaggi_ << QStringLiteral("%1: %2, non è stata cercata.").arg(dove, perche);
    Consegna();
  }

  // False once standard output took less than it was given: nothing more is
  // worth searching.
  bool UscitaScritta() const { return uscitaScritta_; }

 private:
  bool Trova(const QString& termine) {
    const int ultimo = static_cast<int>(dizionario_.record.size());
    const EsitoConAltreForme intero =
        CercaTermineEAltreForme(handle_, ultimo, termine, direzione_, forme_);
    if (!intero.esito.righe.isEmpty()) {
      Scrivi(termine, NomeModo(ModoTrovato::Esatto), termine, direzione_, intero.esito);
      // The other terms it is a form of, after its own rows.
      for (const Suggerimento& s : intero.altreForme)
        Scrivi(termine, ComeTrovato(s), s.termine, s.direzione,
               CercaTermine(handle_, ultimo, s.termine, s.direzione));
      ScriviEspressioni(termine, ParoleDelleEspressioni(true, termine, direzione_, forme_, {}),
                        direzione_);
      return true;
    }
    bool trovato = false;
    const QList<Suggerimento> suggerimenti =
        CercaSuggerimenti(handle_, ultimo, termine, direzione_, forme_);
    for (const Suggerimento& s : suggerimenti) {
      const EsitoRicerca esito = CercaTermine(handle_, ultimo, s.termine, s.direzione);
      Scrivi(termine, ComeTrovato(s), s.termine, s.direzione, esito);
      trovato = trovato || !esito.righe.isEmpty();
    }
    ScriviEspressioni(termine,
                      ParoleDelleEspressioni(false, termine, direzione_, forme_, suggerimenti),
                      DirezioneDelleEspressioni(false, direzione_, suggerimenti));
    return trovato;
  }

  // The phrases of `parole`, after the term's other lines: their own rows.
  void ScriviEspressioni(const QString& termine, const QStringList& parole, Direzione direzione) {
    if (parole.isEmpty()) return;
    const int ultimo = static_cast<int>(dizionario_.record.size());
    for (const Suggerimento& s : CercaEspressioni(handle_, ultimo, parole, direzione))
      Scrivi(termine, ComeTrovato(s), s.termine, s.direzione,
             CercaTermine(handle_, ultimo, s.termine, s.direzione));
  }

  // The rows `esito` found for `cercato`, searched in `direzione` for `termine`.
  void Scrivi(const QString& termine, const QString& come, const QString& cercato,
              Direzione direzione, const EsitoRicerca& esito) {
    for (const RigaRisultati& riga : esito.righe) {
      const Voce& voce = dizionario_.record[riga.Record - 1];
      const QString& confrontato = direzione == Direzione::ItaIng ? voce.Ita : voce.Ing;
      QStringList campi{CampoTesto(termine), come, CampoTesto(confrontato), CampoTesto(riga.Testo),
                        CampoTesto(voce.Nota)};
      if (ipa_) campi << CampoTesto(Ipa(confrontato, direzione));
      righe_ << campi.join(u'\t');
    }
    if (esito.troncata)
      messaggi_ << QStringLiteral("%1 ha più di %2 traduzioni: sono scritte solo le prime %2.")
                       .arg(Citato(cercato))
                       .arg(kRisultatiMassimi);
  }

  // The IPA of `testo`, a term compared in `direzione`, in the header's language of it.
  QString Ipa(const QString& testo, Direzione direzione) {
    const Voce& intestazione = dizionario_.record[0];
    QString avviso;
    const QString ipa = ipa_->Trascrivi(
        testo, LinguaDelTesto(intestazione.Ita, intestazione.Ing, direzione, false), &avviso);
    if (!avviso.isEmpty()) messaggi_ << avviso;
    return ipa;
  }

  // One term's answer, its lines then its messages, so that a program that
  // writes a term and waits reads the answer before it writes the next.
  void Consegna() {
    if (!righe_.isEmpty() && uscitaScritta_)
      uscitaScritta_ = chiamata_.scriviDati(righe_.join(u'\n'));
    if (!messaggi_.isEmpty()) chiamata_.scriviMessaggio(messaggi_.join(u'\n'));
    righe_.clear();
    messaggi_.clear();
  }

  int handle_;
  const FileRecord& dizionario_;
  Direzione direzione_;
  const TabellaForme* forme_;
  const ChiamataComando& chiamata_;
  TrascrizioniIpa* ipa_;
  QStringList righe_;
  QStringList messaggi_;
  bool uscitaScritta_ = true;
};

// The longest line of standard input that is searched. A record holds at most
// kTestoMassimo bytes of text, none of them more than 3 bytes in UTF-8; with
// room for the spaces and punctuation the suggestions take off, a line longer
// than this is no term that any record could answer.
constexpr qsizetype kRigaMassima = 4096;
static_assert(kRigaMassima > 3 * kTestoMassimo);

// Standard input a line at a time, as it comes: a line is given as soon as
// its end has been read, not once a buffer is full, and one longer than
// kRigaMassima is read past in pieces, never held whole.
class RigheIngresso {
 public:
  struct Riga {
    QByteArray byte;  // without its line feed; empty when troppoLunga
    bool troppoLunga = false;
  };

  // The next line; none at the end of standard input. Throws ErroreArchivio
  // when standard input cannot be read.
  std::optional<Riga> Prossima() {
    Riga riga;
    bool letta = false;
    for (;;) {
      if (inizio_ == fine_) {
        const ssize_t r = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0)
          throw ErroreArchivio(QStringLiteral("Impossibile leggere lo standard input: %1.")
                                   .arg(DescriviErrno(errno)),
                               ErroreArchivio::DaErrno(errno));
        if (r == 0) return letta ? std::optional<Riga>(riga) : std::nullopt;
        inizio_ = 0;
        fine_ = r;
      }
      letta = true;
      const char* const da = buffer_ + inizio_;
      const char* const capo =
          static_cast<const char*>(std::memchr(da, '\n', size_t(fine_ - inizio_)));
      const qsizetype pezzo = capo ? capo - da : fine_ - inizio_;
      if (!riga.troppoLunga && riga.byte.size() + pezzo > kRigaMassima) {
        riga.troppoLunga = true;
        riga.byte.clear();
      }
      if (!riga.troppoLunga) riga.byte.append(da, pezzo);
      inizio_ += capo ? pezzo + 1 : pezzo;
      if (capo) return riga;
    }
  }

 private:
  char buffer_[1 << 16];
  qsizetype inizio_ = 0;
  qsizetype fine_ = 0;
};

// Searches one term per line of standard input, a line at a time; the line's
// end (LF, or CR LF) is not part of the term, and an empty line is a term.
// False when some line found nothing.
bool CercaDaStandardInput(Ricerche& ricerche) {
  RigheIngresso ingresso;
  bool tutti = true;
  for (int numero = 1; ricerche.UscitaScritta(); ++numero) {
    const std::optional<RigheIngresso::Riga> letta = ingresso.Prossima();
    if (!letta) break;
    const QString dove = QStringLiteral("La riga %1 dello standard input").arg(numero);
    if (letta->troppoLunga) {
      ricerche.Illeggibile(dove, QStringLiteral("è più lunga di %1 byte").arg(kRigaMassima));
      tutti = false;
      continue;
    }
    QByteArray riga = letta->byte;
    if (riga.endsWith('\r')) riga.chop(1);
    // Stateless: a sequence cut short by the line's end is an error, not
    // the start of the next line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString termine = utf8.decode(riga);
    if (utf8.hasError()) {
      ricerche.Illeggibile(dove, QStringLiteral("non è testo UTF-8"));
      tutti = false;
      continue;
    }
    tutti = ricerche.Cerca(termine) && tutti;
  }
  return tutti;
}

Esito EseguiCerca(const ChiamataComando& c) {
  std::optional<TrascrizioniIpa> ipa;
  if (c.parser.isSet(kOpzioneIpa)) {
    const QString espeak = TrovaProgrammaPronuncia();
    // Refused before the first line: whoever asks for the IPA reads it on every line.
    if (espeak.isEmpty())
      return {1,
              {},
              {QStringLiteral("--ipa ha bisogno di espeak-ng, che non è installato: si "
                              "installa con «sudo apt install espeak-ng».")}};
    ipa.emplace(espeak);
  }
  const QString& percorso = c.file[0];
  const FileRecord dizionario = LeggiFileRecord(percorso);
  RichiediIntestazione(dizionario, QStringLiteral("Le voci di un file di esportazione si cercano "
                                                  "dopo averle unite a un dizionario con "
                                                  "«quirlo-tool merge»."));
  const std::unique_ptr<TabellaForme> forme = ApriTabellaFormeDi(
      c.parser.isSet(kOpzioneForme) ? std::optional<QString>(c.parser.value(kOpzioneForme))
                                    : std::nullopt,
      percorso);
  // Read only and never locked: Quirlo may have the file open meanwhile.
  const int handle = FileLibero();
  ApriFileInLettura(handle, percorso);
  ChiusuraHandle chiusura(handle);

  Esito esito;
  // Told before the first answer, which it may have cost.
  if (const QString danni = ElencoDanni(dizionario); !danni.isEmpty()) {
    c.scriviMessaggio(QStringLiteral("Il file %1 è danneggiato (%2): la parte danneggiata non è "
                                     "stata cercata. Per ripararlo: «quirlo-tool repair».")
                          .arg(Citato(PercorsoNativo(percorso)), danni));
    esito.stato = 1;
  }
  const Direzione direzione =
      c.parser.isSet(kOpzioneItaIng) ? Direzione::ItaIng : Direzione::IngIta;
  Ricerche ricerche(handle, dizionario, direzione, forme.get(), c, ipa ? &*ipa : nullptr);
  bool tutti = true;
  const QStringList termini = c.file.mid(1);
  if (termini.isEmpty())
    tutti = CercaDaStandardInput(ricerche);
  else
    for (const QString& termine : termini)
      if (ricerche.UscitaScritta()) tutti = ricerche.Cerca(termine) && tutti;
  if (!tutti || !ricerche.UscitaScritta()) esito.stato = 1;
  return esito;
}

}  // namespace

const Comando kCerca{
    .nome = "cerca",
    .sintassi =
        "cerca [--ita-ing | --ing-ita] [--forme TABELLA] [--ipa] DIZIONARIO.dat [TERMINE...]",
    .breve = "cerca termini come la finestra di ricerca, con i suggerimenti",
    .descrizione =
        "Cerca ogni TERMINE come la finestra di ricerca: il termine intero e, se non trova\n"
        "niente, i suggerimenti della finestra (senza spazi intorno, senza la punteggiatura\n"
        "intorno, con altri accenti, con o senza «to», senza l'elisione, le parole di una\n"
        "contrazione inglese, le forme base, anche di ogni parola di più parole), ciascuno\n"
        "nella sua direzione. Se il termine c'è ed è anche una forma di un altro termine\n"
        "(fatto di fare), dopo le sue righe scrive anche quelle dell'altro. Poi, se il termine\n"
        "c'è o ne è suggerita la forma base, le voci di più parole che lo contengono come\n"
        "parola intera, o ne contengono la forma base (stare: stare bene, stare per), le più\n"
        "corte prima, al più 12. Senza TERMINE legge un termine per riga dallo standard input\n"
        "(UTF-8) e risponde a ogni riga appena la legge; una riga di più di 4096 byte non viene\n"
        "cercata. Legge il dizionario senza bloccarlo: si può cercare anche mentre Quirlo è\n"
        "aperto.\n\n"
        "Scrive una riga per traduzione trovata: termine cercato, come è stato trovato\n"
        "(esatto, spazi, punteggiatura, accenti, to, elisione, contrazione, forma base,\n"
        "anche forma di, espressione; dopo forma base e anche forma di, quando la tabella lo\n"
        "sa, che cosa è la forma:\n"
        "«forma base: futuro», «forma base: plurale», «forma base: diminutivo»), termine\n"
        "trovato, traduzione e nota, separati da tabulazioni e scritti come li scrive dump\n"
        "(\\n un a capo, \\t una tabulazione, \\- un testo vuoto). Con --ipa ogni riga ha un\n"
        "campo in più, l'ultimo: la pronuncia del termine trovato in IPA, scritta da\n"
        "«espeak-ng --ipa» con la voce della sua lingua (italiano o inglese, dai nomi delle\n"
        "lingue nel dizionario; per un'altra lingua la voce predefinita, e lo dice una volta);\n"
        "\\- se espeak-ng non ha saputo scriverla. Senza espeak-ng, --ipa esce subito con 1.\n\n"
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
