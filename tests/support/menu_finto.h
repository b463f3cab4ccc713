// An in-process menu for tests: parameters, personal settings and launch data set by the test,
// every call recorded, and commands sent straight to the program's handler.
#pragma once

#include <QHash>
#include <QStringList>

#include "platform/menu/menu_client.h"

class MenuFinto : public MenuClient {
public:
    // Company parameters and plain keys ("Ditta.Moneta", "DescAzie"), compared without regard to case.
    void impostaParam(const QString &chiave, const Variant &valore);
    // A personal setting of the current user.
    void impostaPersonale(const QString &sezione, const QString &chiave, const QString &valore);
    // When set, every call raises 462 as a menu that has gone away.
    bool assente = false;

    DatiLancioMenu datiLancio;
    QString fileIni, nomeProgramma, utente = QStringLiteral("mario");
    VbDate data = VbDate::fromYmd(2024, 3, 15);
    QStringList chiamate;             // "Operation(arg|arg)" in call order
    QStringList chiaviLette;          // keys asked with LeggiParam, in order
    QHash<QString, QString> risposteMsg;  // answer of MsgMenu by keyword (lower case)

    // Sends a command as the menu does and answers what the program answered.
    Variant invia(const QString &com, const DatoMenu &param = DatoMenu(), const QString &keySec = QString(),
                  const QString &idMenu = QStringLiteral("MENU01"));

    void Registra(const QString &idMenu, const QString &parPrg, const QString &parPrgAgg) override;
    void Deregistra() override;
    QString MsgMenu(const QString &parola, const QString &area, const DatoMenu &dati = DatoMenu()) override;
    DatiLancioMenu DatiLancio() override;
    QString FileIni() override;
    VbDate DataMenu() override;
    QString NomeProgramma() override;
    QString Utente() override;
    Variant LeggiParam(const QString &chiave, const Variant &predefinito = Variant(QString())) override;
    void AttivaKey(const QString &keySec) override;
    void LanciaPrg(const QString &keyLancia, const QString &keySecLancia, const QString &paramLancia) override;
    void MostraMenu(const QString &area) override;
    void ChiudiKey(const QString &keySec) override;
    void PassaAFrm(const QString &titolo, const QString &nomeFrm, const QString &keySec) override;
    void impostaGestoreComandi(GestoreComandi gestore) override { m_gestore = std::move(gestore); }

private:
    void chiamata(const QString &operazione, const QStringList &argomenti = {});
    QHash<QString, Variant> m_param;
    GestoreComandi m_gestore;
};
