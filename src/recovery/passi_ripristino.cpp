// Which step a listed lock goes to, and what each step does. The table follows the window's
// two program codes: document editing (the window's own kind letter) by the stage the editing
// reached, and the window's fulfilment runs by their stage, or, for a lock a run left under an
// order whose own lock is gone, by that lock's kind.
#include <QHash>

#include "platform/errors.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "recovery/passi.h"
#include "recovery/ripristino_lock.h"

namespace {

bool tra(const QString &s, std::initializer_list<const char *> codici)
{
    for (const char *c : codici)
        if (testoUguale(s, QLatin1String(c)))
            return true;
    return false;
}

Passo passoDocumento(Famiglia f, const QString &s)
{
    const bool acquisti = f == Famiglia::Acquisti;
    if (tra(s, {"5", "1"}))
        return Passo::DocInizStampa;
    if (tra(s, {"0", "9"}))
        return Passo::DocCrea;
    if (tra(s, {"U"}) && !acquisti)
        return Passo::DocCreaDuplicazione;
    if (tra(s, {"7", "A"}) || (tra(s, {"P"}) && !acquisti))
        return Passo::DocGest;
    if (tra(s, {"I"}))
        return Passo::DocOrdDisag;
    if (tra(s, {"B"}))
        return Passo::DocCancMod;
    if (tra(s, {"8"}))
        return Passo::DocAggDet;
    if (tra(s, {"S"}))
        return Passo::DocSpese;
    if (tra(s, {"6"}))
        return Passo::MovCancTest;
    if (tra(s, {"V"}) && f == Famiglia::Vendite)
        return Passo::DocVarTest;
    return Passo::Nessuno;
}

// A step that is not built yet: it stops with a clear message and the row stays listed.
FunzionePasso passoNonDisponibile(Passo p)
{
    return [p](RipristinoLock &) {
        throw VbError(ErrNum::InvalidProcedureCall,
                      QStringLiteral("Il ripristino di questa elaborazione non è ancora disponibile (") + NomePasso(p) +
                          QStringLiteral(")"),
                      QStringLiteral("Ripristino"));
    };
}

QHash<int, FunzionePasso> &sostituiti()
{
    static QHash<int, FunzionePasso> s;
    return s;
}

FunzionePasso costruito(Famiglia f, Passo p)
{
    if (FunzionePasso d = PassoDocumento(f, p))
        return d;
    switch (f) {
    case Famiglia::Vendite: return PassoEvaVendite(p);
    case Famiglia::Preventivi: return PassoEvaPreventivi(p);
    case Famiglia::Acquisti: return PassoEvaAcquisti(p);
    }
    return {};
}

FunzionePasso funzione(Famiglia f, Passo p)
{
    const auto it = sostituiti().constFind(int(p));
    if (it != sostituiti().constEnd())
        return *it;
    if (FunzionePasso c = costruito(f, p))
        return c;
    return passoNonDisponibile(p);
}

}  // namespace

QString NomePasso(Passo p)
{
    switch (p) {
    case Passo::Nessuno: return QString();
    case Passo::DocInizStampa: return QStringLiteral("RiprDocInizStampa");
    case Passo::DocCrea: return QStringLiteral("RiprDocCrea");
    case Passo::DocCreaDuplicazione: return QStringLiteral("RiprDocCrea");
    case Passo::DocGest: return QStringLiteral("RiprDocGest");
    case Passo::DocOrdDisag: return QStringLiteral("RiprDocOrdDisag");
    case Passo::DocCancMod: return QStringLiteral("RiprDocCancMod");
    case Passo::DocAggDet: return QStringLiteral("RiprDocAggDet");
    case Passo::DocSpese: return QStringLiteral("RiprDocSpese");
    case Passo::MovCancTest: return QStringLiteral("RiprMovCancTest");
    case Passo::DocVarTest: return QStringLiteral("RiprDocVarTest");
    case Passo::EvaDocLock: return QStringLiteral("RiprEvaDocLock");
    case Passo::EvaDocSoloSaldo: return QStringLiteral("RiprEvaDocSoloSaldo");
    case Passo::MovOrfano: return QStringLiteral("RiprMovOrfano");
    case Passo::EvaFiglioOrfano: return QStringLiteral("RiprEvaFiglioOrfano");
    }
    return QString();
}

void ImpostaPasso(Passo p, FunzionePasso f)
{
    if (f)
        sostituiti().insert(int(p), std::move(f));
    else
        sostituiti().remove(int(p));
}

Passo RipristinoLock::ScegliPasso() const
{
    const ConfigRipristino &c = config();
    if (testoUguale(msGestione, c.gestDoc))
        return passoDocumento(c.famiglia, msStato);
    if (!testoUguale(msGestione, c.gestEva))
        return Passo::Nessuno;
    // A lock of the run listed on its own: its order's lock is gone.
    if (!msTipoLock.isEmpty() && !testoUguale(msTipoLock, c.tipoLock))
        return testoUguale(msTipoLock, QStringLiteral("M")) ? Passo::MovOrfano : Passo::EvaFiglioOrfano;
    if (tra(msStato, {"0"}))
        return Passo::EvaDocLock;
    // A sales run holds its order at "4" while it writes the order's lines: resumed alike.
    if (c.famiglia == Famiglia::Vendite && tra(msStato, {"4"}))
        return Passo::EvaDocLock;
    if (!tra(msStato, {"5", "6"}))
        return Passo::Nessuno;
    // A quote run keeps its quotes locked at "5" whether it closes them only or fulfils them:
    // the run's own saved flag tells which; the stage decides only when the run saved none.
    if (c.famiglia == Famiglia::Preventivi) {
        if (const auto soloASaldo = SoloASaldoSalvato(msUtenteLock))
            return *soloASaldo ? Passo::EvaDocSoloSaldo : Passo::EvaDocLock;
    }
    return Passo::EvaDocSoloSaldo;
}

std::optional<bool> RipristinoLock::SoloASaldoSalvato(const QString &psUtente) const
{
    scDbRs rs;
    const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                QStringLiteral("Select Valorenumero from AppoggioTemp") +
                                    QStringLiteral(" WHERE Utente = ") + UtilLib.SqlVal(Variant(psUtente), 8) +
                                    QStringLiteral(" AND IdProgramma = ") + UtilLib.SqlVal(Variant(config().idAppoggio), 8) +
                                    QStringLiteral(" AND IdCampo = ") +
                                    UtilLib.SqlVal(Variant(QStringLiteral("obSoloASaldo")), 8),
                                Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    if (rs.RsVuoto(k))
        return std::nullopt;
    return UtilLib.ValDbl(rs.LeggiCampo(k, QStringLiteral("Valorenumero"))) != 0;
}

void EseguiPasso(RipristinoLock &r, Passo p) { funzione(r.config().famiglia, p)(r); }
