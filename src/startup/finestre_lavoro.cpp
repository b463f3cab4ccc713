#include "startup/finestre_lavoro.h"

#include <QApplication>
#include <QHash>

#include "common/frm_standard.h"
#include "platform/lookup/frm_aiuto.h"
#include "platform/menu/menu_client.h"
#include "platform/ui/finestre.h"
#include "platform/utillib.h"
#include "startup/chiusura.h"
#include "startup/frm_principale.h"
#include "programma/globals.h"
#include "startup/segnaposto_finestre.h"

QPointer<FrmLavoro> gfrmRicalcOrd;
QPointer<FrmLavoro> gfrmCancOrdAcq;
QPointer<FrmLavoro> gfrmCancOrdPrev;
QPointer<FrmLavoro> gfrmUnLockOrdVen;
QPointer<FrmLavoro> gfrmUnLockPrev;
QPointer<FrmLavoro> gfrmUnLockOrdAcq;
QPointer<FrmLavoro> gfrmRicalcAcq;
QPointer<FrmLavoro> gfrmCaricOrd;

namespace {

QHash<QString, CreaFinestraLavoro> &costruttori()
{
    static QHash<QString, CreaFinestraLavoro> c;
    return c;
}

FrmLavoro *creaFinestra(const QString &classe)
{
    const auto it = costruttori().constFind(classe.toLower());
    FrmLavoro *f = it != costruttori().constEnd() && *it ? (*it)() : nullptr;
    return f ? f : CreaFinestraSegnaposto(classe);
}

struct VoceFinestra {
    const char *richiesta;
    const char *classe;
    QPointer<FrmLavoro> *istanza;
    const char *tipoLancio;  // osTipoLancio written before opening, or none
};

// The request texts the menu may send, in the order they are compared.
const VoceFinestra VociFinestre[] = {
    {"frmricalcord", "frmRicalcOrd", &gfrmRicalcOrd, nullptr},
    {"frmcancordacq", "frmCancOrdini", &gfrmCancOrdAcq, "A"},
    {"frmcancordprev", "frmCancOrdini", &gfrmCancOrdPrev, "P"},
    {"frmUnLockOrdVen", "frmUnLockOrdVen", &gfrmUnLockOrdVen, nullptr},
    {"frmUnLockPrev", "frmUnLockPrev", &gfrmUnLockPrev, nullptr},
    {"frmUnLockOrdAcq", "frmUnLockOrdAcq", &gfrmUnLockOrdAcq, nullptr},
    {"frmRicalcAcq", "frmRicalcAcq", &gfrmRicalcAcq, nullptr},
    {"frmCaricOrd", "frmCaricOrd", &gfrmCaricOrd, nullptr},
};

// The instance of a request's window is made on first use; its launch kind is written before
// every opening.
FrmLavoro *preparaIstanza(const VoceFinestra &v, QPointer<FrmLavoro> &istanza)
{
    if (!istanza)
        istanza = creaFinestra(QString::fromLatin1(v.classe));
    if (v.tipoLancio)
        istanza->setProperty("osTipoLancio", QString::fromLatin1(v.tipoLancio));
    return istanza;
}

bool aiutoVisibile() { return gfrmAiuto && gfrmAiuto->isVisible(); }

FrmAiuto *finestraAiuto()
{
    auto *f = qobject_cast<FrmAiuto *>(gfrmAiuto.data());
    if (!f)
        throw VbError(438, QStringLiteral("Proprietà o metodo non supportati dall'oggetto"));
    return f;
}

// The lookup window serves a window other than this one (or cannot say which).
bool aiutoServeAltra(const QString &nomeFinestra)
{
    QWidget *servita = nullptr;
    ErroriIgnorati err;
    err([&servita] { servita = finestraAiuto()->ofrmAttiva.data(); });
    return !servita || !testoUguale(servita->objectName(), nomeFinestra);
}

void nascondiAiuto()
{
    finestraAiuto()->HideFrm();
    QCoreApplication::processEvents();
}

void daiFocus(QWidget *w)
{
    if (!w)
        throw VbError(91, QStringLiteral("Variabile oggetto non impostata"));
    if (!w->isEnabled() || !w->isVisible())
        throw VbError(5, QStringLiteral("Impossibile spostare lo stato attivo"));
    w->raise();
    w->activateWindow();
    w->setFocus();
}

// The launch keys written into a window that is brought forward again, each step on its own.
void scriviChiavi(QWidget *w, const QString &osKeySec, const QString &osKeyLancia, const QString &osKeySecLancia,
                  const QString &osParamLancia)
{
    ErroriIgnorati err;
    err([&] { w->setProperty("osKeySec", osKeySec); });
    err([&] { w->setProperty("osKeyLancia", osKeyLancia); });
    err([&] { w->setProperty("osKeySecLancia", osKeySecLancia); });
    err([&] { w->setProperty("osParamLancia", osParamLancia); });
    err([&] { w->setProperty("osParam", menuClient().DatiLancio().osParam); });
}

enum class Esito { Vero, CaricaMostra };

// The window is loaded already: bring it (or the lookup window over it) forward.
Esito riattiva(int posizione, const QString &nomeFinestra, bool &differito, const QString &osKeySec,
               const QString &osKeyLancia, const QString &osKeySecLancia, const QString &osParamLancia)
{
    QWidget *trovata = Finestre::caricate().value(posizione);
    // Two loaded windows may bear one name (the two deletion windows): the active window is
    // the one asked for only when it is that very instance.
    const auto eQuella = [&](QWidget *attiva) {
        return attiva && testoUguale(attiva->objectName(), nomeFinestra) && (!trovata || attiva == trovata);
    };
    ErroriIgnorati err;
    err([&] {
        if (!trovata)
            throw VbError(91, QStringLiteral("Variabile oggetto non impostata"));
        if (trovata->isHidden())
            trovata->show();
    });
    err.clear();

    QWidget *attiva = QApplication::activeWindow();
    if (eQuella(attiva)) {
        if (aiutoVisibile()) {
            err([] { daiFocus(gfrmAiuto); });
            if (!err.pending())
                return Esito::Vero;
        }
        err([&] { daiFocus(attiva); });
        if (!err.pending() && !UtilLib.ValVuoto(Variant(osKeyLancia)))
            scriviChiavi(attiva, osKeySec, osKeyLancia, osKeySecLancia, osParamLancia);
        return Esito::Vero;
    }

    err.clear();
    err([&] { daiFocus(trovata); });
    if (!err.pending()) {
        // The window just given the focus is the one the launch keys are meant for.
        if (!UtilLib.ValVuoto(Variant(osKeyLancia)))
            scriviChiavi(trovata, osKeySec, osKeyLancia, osKeySecLancia, osParamLancia);
        return Esito::Vero;
    }

    if (aiutoVisibile() && aiutoServeAltra(nomeFinestra)) {
        nascondiAiuto();
        differito = true;
        return Esito::CaricaMostra;
    }
    ErroriIgnorati err2;
    QWidget *attuale = QApplication::activeWindow();
    err2([&] { daiFocus(attuale); });
    if (attuale && !UtilLib.ValVuoto(Variant(osKeyLancia)))
        scriviChiavi(attuale, osKeySec, osKeyLancia, osKeySecLancia, osParamLancia);
    return Esito::Vero;
}

}  // namespace

QStringList RichiesteFinestreLavoro()
{
    QStringList out;
    for (const VoceFinestra &v : VociFinestre)
        out << QString::fromLatin1(v.richiesta);
    return out;
}

FrmLavoro *NuovaFinestraLavoro(const QString &richiesta)
{
    for (const VoceFinestra &v : VociFinestre) {
        if (testoUguale(richiesta.trimmed(), QString::fromLatin1(v.richiesta))) {
            QPointer<FrmLavoro> nuova;
            return preparaIstanza(v, nuova);
        }
    }
    return nullptr;
}

void RegistraFinestraLavoro(const QString &classe, CreaFinestraLavoro crea)
{
    costruttori().insert(classe.toLower(), std::move(crea));
}

void DistruggiFinestreLavoro()
{
    for (const VoceFinestra &v : VociFinestre) {
        delete v.istanza->data();
        *v.istanza = nullptr;
    }
}

namespace {

bool attivaFrm(QPointer<FrmLavoro> &finestra, const QString &nomeFinestra, int posizione, bool pbModoLancio,
               const QString &osKeySec, const QString &osKeyLancia, const QString &osKeySecLancia,
               const QString &osParamLancia);

// The loaded instance of a window named by its own name, as its PassaA hands it to the menu
// ("frmCancOrdini" for either deletion window). Of two loaded instances of one window, the one
// the menu knows by the key wins, else the active one, else the newer one.
QPointer<FrmLavoro> *istanzaCaricataDiNome(const QString &nome, const QString &chiave)
{
    const QList<QWidget *> caricate = Finestre::caricate();
    QPointer<FrmLavoro> *scelta = nullptr;
    int punti = -1;
    for (const VoceFinestra &v : VociFinestre) {
        FrmLavoro *f = v.istanza->data();
        if (!f || !testoUguale(f->objectName(), nome) || !caricate.contains(f))
            continue;
        const int p = !chiave.isEmpty() && testoUguale(f->osKeySec, chiave) ? 3
                      : f == QApplication::activeWindow()                    ? 2
                                                                               : (caricate.indexOf(f) > 0 ? 1 : 0);
        if (p > punti || (p == punti && scelta && caricate.indexOf(f) > caricate.indexOf(scelta->data()))) {
            scelta = v.istanza;
            punti = p;
        }
    }
    return scelta;
}

}  // namespace

void ApriFrmDaNome(const QString &richiesta, bool pbModoLancio, const QString &osKeySec, const QString &osKeyLancia,
                   const QString &osKeySecLancia, const QString &osParamLancia)
{
    const QString nome = richiesta.trimmed();
    for (const VoceFinestra &v : VociFinestre) {
        if (nome.isEmpty() || !testoUguale(nome, QString::fromLatin1(v.richiesta)))
            continue;
        QPointer<FrmLavoro> &istanza = *v.istanza;
        preparaIstanza(v, istanza);
        AttivaFrm(istanza, nome, pbModoLancio, osKeySec, osKeyLancia, osKeySecLancia, osParamLancia);
        return;
    }
    // Not a request text, but the name of a loaded window that the program itself handed to
    // the menu: that very window comes forward again, with its own kind and keys. The key
    // given only tells apart two loaded instances of one window.
    if (!nome.isEmpty()) {
        if (QPointer<FrmLavoro> *istanza = istanzaCaricataDiNome(nome, osKeySec)) {
            FrmLavoro *f = istanza->data();
            const int posizione = int(Finestre::caricate().indexOf(f));
            if (!UtilLib.ValVuoto(Variant(osKeyLancia)))
                attivaFrm(*istanza, nome, posizione, pbModoLancio, osKeySec, osKeyLancia, osKeySecLancia,
                          osParamLancia);
            else
                attivaFrm(*istanza, nome, posizione, pbModoLancio, f->osKeySec, f->osKeyLancia, f->osKeySecLancia,
                          f->osParamLancia);
            return;
        }
    }
    MsgProgramma(QStringLiteral("La form richiesta e' inesistente"), Variant::missing(), true);
}

bool AttivaFrm(QPointer<FrmLavoro> &finestra, const QString &nomeFinestra, bool pbModoLancio, const QString &osKeySec,
               const QString &osKeyLancia, const QString &osKeySecLancia, const QString &osParamLancia)
{
    return attivaFrm(finestra, nomeFinestra, CercaFrm(nomeFinestra).toInteger(), pbModoLancio, osKeySec, osKeyLancia,
                     osKeySecLancia, osParamLancia);
}

namespace {

// AttivaFrm for the window at a known position of the loaded windows (0 or less: not loaded).
bool attivaFrm(QPointer<FrmLavoro> &finestra, const QString &nomeFinestra, int posizione, bool pbModoLancio,
               const QString &osKeySec, const QString &osKeyLancia, const QString &osKeySecLancia,
               const QString &osParamLancia)
{
    try {
        bool differito = false;
        // Position 0 is the main window: never a work window to bring forward.
        if (posizione > 0 && riattiva(posizione, nomeFinestra, differito, osKeySec, osKeyLancia, osKeySecLancia,
                                      osParamLancia) == Esito::Vero)
            return true;

        if (!finestra)
            throw VbError(91, QStringLiteral("Variabile oggetto non impostata"));
        if (aiutoVisibile()) {
            nascondiAiuto();
            differito = true;
        }
        const DatiLancioMenu lancio = menuClient().DatiLancio();
        const Variant stato(gsStatoFinestra);
        const int modo = stato.isNumeric() ? UtilLib.ValInt(stato) : UtilLib.ValInt(Variant(lancio.osTipoForm));

        finestra->osKeySec = osKeySec;
        finestra->osKeyLancia = osKeyLancia;
        finestra->osKeySecLancia = osKeySecLancia;
        finestra->osParamLancia = osParamLancia;
        finestra->osParam = lancio.osParam;

        finestra->Load();
        if (finestra->oiLoadOk == -1) {
            finestra->Unload();
            ChiudiProgramma(-1);
            return false;
        }

        QObject *riferimento = finestra.data();
        const long esito = UtilLib.MostraForm(riferimento, pbModoLancio ? modo : -1);
        if (auto *sostituta = qobject_cast<FrmLavoro *>(riferimento))
            finestra = sostituta;
        const long numero = UtilLib.NumErrore(esito);
        if (numero < 0) {
            GestErrFrm(Variant(QStringLiteral("Impossibile aprire il programma richiesto")),
                       Variant(int32_t(-(100 + numero))));
            finestra->Unload();
            return false;
        }

        if (differito) {
            frmPrincipale *p = gfrmPrincipale();
            p->oiFlagVarie = 1;
            p->osNomeForm = nomeFinestra;
            p->TimVarie->start();
        }
        return true;
    } catch (const VbError &e) {
        if (e.numero() != 364 && e.numero() != 91) {
            GestErrFrm(e);
            ChiudiProgramma(0);
        }
    } catch (const std::exception &e) {
        GestErrFrm(VbError(440, QString::fromUtf8(e.what())));
        ChiudiProgramma(0);
    }
    return false;
}

}  // namespace
