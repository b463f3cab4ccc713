/*
 * Plays the menu's side of a conversation: the program's calls are answered from values the test
 * has set, and invia passes commands the other way, to the handler the program installed. The
 * operations go through chiamata, which raises the error while assente is set and otherwise
 * records the call. LeggiParam differs: it notes the key in chiaviLette and uses chiamata only for
 * the error.
 */
#include "support/menu_finto.h"

#include "platform/menu/protocollo.h"

void MenuFinto::impostaParam(const QString &chiave, const Variant &valore) { m_param.insert(chiave.toLower(), valore); }

void MenuFinto::impostaPersonale(const QString &sezione, const QString &chiave, const QString &valore)
{
    // Section "Stampa" and key "Copie" give "Personal.Stampa.§Copie"; LeggiParam finds it only
    // when asked with the "§" too.
    impostaParam(QStringLiteral("Personal.") + sezione + QStringLiteral(".§") + chiave, Variant(valore));
}

Variant MenuFinto::invia(const QString &com, const DatoMenu &param, const QString &keySec, const QString &idMenu)
{
    Variant rit;
    // With no handler installed the answer is a default Variant. assente is not looked at here: it
    // fails the program's calls, not the menu's commands.
    if (m_gestore)
        m_gestore(idMenu, keySec, com, param, rit);
    return rit;
}

void MenuFinto::chiamata(const QString &operazione, const QStringList &argomenti)
{
    // Raised before recording, so a failed call leaves nothing in chiamate.
    if (assente)
        throw VbError(ErrMenu::MenuNonDisponibile, QStringLiteral("Il menu principale non risponde"),
                      QStringLiteral("MenuClient.") + operazione);
    chiamate << operazione + QLatin1Char('(') + argomenti.join(QLatin1Char('|')) + QLatin1Char(')');
}

void MenuFinto::Registra(const QString &idMenu, const QString &parPrg, const QString &parPrgAgg)
{
    chiamata(QStringLiteral("Registra"), {idMenu, parPrg, parPrgAgg});
}

void MenuFinto::Deregistra() { chiamata(QStringLiteral("Deregistra")); }

QString MenuFinto::MsgMenu(const QString &parola, const QString &area, const DatoMenu &dati)
{
    chiamata(QStringLiteral("MsgMenu"), {parola, area, dati.testoLog()});
    // The test fills risposteMsg directly, so its keys must already be lower case to be found; an
    // unknown keyword answers an empty string.
    return risposteMsg.value(parola.toLower());
}

DatiLancioMenu MenuFinto::DatiLancio()
{
    chiamata(QStringLiteral("DatiLancio"));
    return datiLancio;
}

QString MenuFinto::FileIni()
{
    chiamata(QStringLiteral("FileIni"));
    return fileIni;
}

VbDate MenuFinto::DataMenu()
{
    chiamata(QStringLiteral("DataMenu"));
    return data;
}

QString MenuFinto::NomeProgramma()
{
    chiamata(QStringLiteral("NomeProgramma"));
    return nomeProgramma;
}

QString MenuFinto::Utente()
{
    chiamata(QStringLiteral("Utente"));
    return utente;
}

Variant MenuFinto::LeggiParam(const QString &chiave, const Variant &predefinito)
{
    // With assente set this always throws, so parameter reads do not appear in chiamate.
    if (assente)
        chiamata(QStringLiteral("LeggiParam"));
    chiaviLette << chiave;
    const auto it = m_param.constFind(chiave.toLower());
    if (it != m_param.cend())
        return *it;
    // A personal setting that was not set answers the marker and ignores predefinito; other
    // missing keys get predefinito.
    if (chiave.startsWith(QLatin1String("Personal."), Qt::CaseInsensitive))
        return Variant(MarcaNonMemorizzato);
    return predefinito;
}

void MenuFinto::AttivaKey(const QString &keySec) { chiamata(QStringLiteral("AttivaKey"), {keySec}); }

void MenuFinto::LanciaPrg(const QString &keyLancia, const QString &keySecLancia, const QString &paramLancia)
{
    chiamata(QStringLiteral("LanciaPrg"), {keyLancia, keySecLancia, paramLancia});
}

void MenuFinto::MostraMenu(const QString &area) { chiamata(QStringLiteral("MostraMenu"), {area}); }

void MenuFinto::ChiudiKey(const QString &keySec) { chiamata(QStringLiteral("ChiudiKey"), {keySec}); }

void MenuFinto::PassaAFrm(const QString &titolo, const QString &nomeFrm, const QString &keySec)
{
    chiamata(QStringLiteral("PassaAFrm"), {titolo, nomeFrm, keySec});
}
