// A fresh program for the tests of the work windows and the orderly close: the hidden main
// window loaded, the window services plugged in, the menu link held by goMenuComandi, and the
// program's end recorded instead of quitting the test's event loop.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "common/frm_lavoro.h"
#include "platform/menu/menu_client.h"
#include "platform/ui/finestre.h"
#include "platform/utillib.h"
#include "startup/chiusura.h"
#include "startup/finestre_comandi.h"
#include "startup/finestre_lavoro.h"
#include "startup/frm_principale.h"
#include "programma/globals.h"
#include "startup/menu_comandi.h"
#include "startup/segnaposto_finestre.h"
#include "support/menu_finto.h"

// Runs the event loop until the condition holds or the time runs out.
template <class F>
bool attendi(F &&condizione, int ms = 3000)
{
    QDeadlineTimer scadenza(ms);
    while (!condizione()) {
        if (scadenza.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lets the event loop run for a while (timers included).
inline void lascia(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A menu client that passes every call to a MenuFinto the test keeps, so that what the program
// told the menu can still be read after the close has released the menu link.
class MenuInoltro : public MenuClient {
public:
    explicit MenuInoltro(MenuFinto &m) : m_(m) {}
    void Registra(const QString &a, const QString &b, const QString &c) override { m_.Registra(a, b, c); }
    void Deregistra() override { m_.Deregistra(); }
    QString MsgMenu(const QString &p, const QString &a, const DatoMenu &d = DatoMenu()) override
    {
        return m_.MsgMenu(p, a, d);
    }
    DatiLancioMenu DatiLancio() override { return m_.DatiLancio(); }
    QString FileIni() override { return m_.FileIni(); }
    VbDate DataMenu() override { return m_.DataMenu(); }
    QString NomeProgramma() override { return m_.NomeProgramma(); }
    QString Utente() override { return m_.Utente(); }
    Variant LeggiParam(const QString &k, const Variant &d = Variant(QString())) override
    {
        return m_.LeggiParam(k, d);
    }
    void AttivaKey(const QString &k) override { m_.AttivaKey(k); }
    void LanciaPrg(const QString &a, const QString &b, const QString &c) override { m_.LanciaPrg(a, b, c); }
    void MostraMenu(const QString &a) override { m_.MostraMenu(a); }
    void ChiudiKey(const QString &k) override { m_.ChiudiKey(k); }
    void PassaAFrm(const QString &a, const QString &b, const QString &c) override { m_.PassaAFrm(a, b, c); }
    void impostaGestoreComandi(GestoreComandi g) override { m_.impostaGestoreComandi(std::move(g)); }

private:
    MenuFinto &m_;
};

// A work window that counts its loads, notes the launch keys it found when loading and can
// fail its load.
class FinestraProva : public FrmSegnaposto {
public:
    FinestraProva(const QString &classe, const QString &caption) : FrmSegnaposto(classe, caption) {}
    int caricamenti = 0;
    QString chiaviAlCaricamento;
    bool fallisci = false;

protected:
    void Prepara() override
    {
        ++caricamenti;
        chiaviAlCaricamento = QStringList{osKeySec, osKeyLancia, osKeySecLancia, osParamLancia, osParam,
                                          property("osTipoLancio").toString()}
                                  .join(QLatin1Char('|'));
        if (fallisci)
            throw VbError(5, QStringLiteral("Prova"));
    }
};

// A modal dialog open over the program, as a message window would be.
class FinestraModale {
public:
    FinestraModale()
    {
        m_d.setObjectName(QStringLiteral("dlgModale"));
        m_d.setWindowModality(Qt::ApplicationModal);
        m_d.show();
    }
    ~FinestraModale() { chiudi(); }
    void chiudi() { m_d.hide(); }

private:
    QDialog m_d;
};

class ProgrammaDiProva {
public:
    // Starts the program on a menu client (the test's MenuFinto when none is given).
    explicit ProgrammaDiProva(std::unique_ptr<MenuClient> client = nullptr)
    {
        AzzeraGlobaliAvvio();
        CollegaFinestreLavoro();
        GanciChiusura::fineProgramma = [this] { ++fine; };
        if (!client)
            client = std::make_unique<MenuInoltro>(menu);
        goMenuComandi = std::make_unique<scMenuComandiClie>(std::move(client), &serviziFinestre());
        impostaMenuClient(&goMenuComandi->ogMenuClient());
        gfrmPrincipale()->Load();
    }
    ~ProgrammaDiProva()
    {
        DistruggiFinestreLavoro();
        DistruggiFrmPrincipale();
        for (QWidget *w : Finestre::caricate())
            Finestre::rimuovi(w);
        impostaMenuClient(nullptr);
        goMenuComandi.reset();
        lascia(5);  // a menu link released inside a command goes at the next turn of the loop
        GanciChiusura::fineProgramma = {};
        gfrmAiuto = nullptr;
        AzzeraGlobaliAvvio();
        CollegaFinestreLavoro();
    }
    ProgrammaDiProva(const ProgrammaDiProva &) = delete;
    ProgrammaDiProva &operator=(const ProgrammaDiProva &) = delete;

    bool finito() const { return fine > 0; }
    QStringList caricate() const
    {
        QStringList nomi;
        for (QWidget *w : Finestre::caricate())
            nomi << w->objectName();
        return nomi;
    }
    // What the program asked the menu, without the reads of the launch data and parameters.
    QStringList chiamateMenu() const
    {
        QStringList out;
        for (const QString &c : menu.chiamate)
            if (!c.startsWith(QLatin1String("DatiLancio")))
                out << c;
        return out;
    }

    MenuFinto menu;
    int fine = 0;
};

// Makes the windows of a class as FinestraProva for the life of the object.
class FinestreDiProva {
public:
    FinestreDiProva(const QString &classe, const QString &caption) : m_classe(classe)
    {
        RegistraFinestraLavoro(classe, [this, classe, caption]() -> FrmLavoro * {
            auto *f = new FinestraProva(classe, caption);
            f->fallisci = fallisci;
            fatte << f;
            return f;
        });
    }
    ~FinestreDiProva() { RegistraFinestraLavoro(m_classe, {}); }
    FinestreDiProva(const FinestreDiProva &) = delete;
    FinestreDiProva &operator=(const FinestreDiProva &) = delete;

    bool fallisci = false;
    QList<QPointer<FinestraProva>> fatte;

private:
    QString m_classe;
};
