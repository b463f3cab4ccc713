// A company database with the window framework and scripted answers (the maintenance windows'
// environment), lock rows and run leftovers written as the programs leave them, and the
// recovery windows opened on it as a user opens them.
#pragma once

#include <QTableWidget>
#include <memory>

#include "commitments/com_lock.h"
#include "maintenance/ambiente_manutenzione.h"
#include "recovery/frm_unlock.h"
#include "recovery/run_in_vita.h"

class AmbienteRipristino : public AmbienteManutenzione {
protected:
    std::unique_ptr<FrmUnLock> f;

    void SetUp() override
    {
        AmbienteManutenzione::SetUp();
        if (IsSkipped())
            return;
        menu.utente = QStringLiteral("mario");
    }
    void TearDown() override
    {
        f.reset();
        for (int p = int(Passo::Nessuno); p <= int(Passo::EvaFiglioOrfano); ++p)
            ImpostaPasso(Passo(p), {});
        VitaRun::lettore = {};
        if (goRsLock)
            goRsLock->ChiudiTutti();
        AmbienteManutenzione::TearDown();
    }

    // A lock row as the lock routine writes it.
    void lock(const char *tipo, int anno, int numero, const char *utente, const char *stato, const char *gestione,
              const char *padreTipo = "", int padreAnno = 0, int padreNumero = 0)
    {
        sql(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Ora, Gestione, Varie, PadreTipo, "
                           "PadreAnno, PadreNumReg) VALUES (%1, %2, %3, %4, %5, %6, %7, '', %8, %9, %10)")
                .arg(UtilLib.SqlVal(QString::fromUtf8(tipo), 8), QString::number(anno), QString::number(numero),
                     UtilLib.SqlVal(QString::fromUtf8(utente), 8), UtilLib.SqlVal(QString::fromUtf8(stato), 8),
                     UtilLib.SqlVal(Variant(VbDate::fromSerial(VbDate::fromYmd(2025, 3, 14).serial + 0.5)), 7),
                     UtilLib.SqlVal(QString::fromUtf8(gestione), 8), UtilLib.SqlVal(QString::fromUtf8(padreTipo), 8),
                     QString::number(padreAnno))
                .arg(padreNumero));
    }
    void appoggio(const char *utente, const char *programma, const char *campo = "oiAnno", double valore = 2025)
    {
        sql(QStringLiteral("INSERT INTO AppoggioTemp (Utente, IdProgramma, IdCampo, Valorenumero) VALUES (%1, %2, %3, %4)")
                .arg(UtilLib.SqlVal(QString::fromUtf8(utente), 8), UtilLib.SqlVal(QString::fromUtf8(programma), 8),
                     UtilLib.SqlVal(QString::fromUtf8(campo), 8), UtilLib.SqlVal(valore, 5)));
    }
    void giornale(const char *utente, const char *programma, int numero)
    {
        sql(QStringLiteral("INSERT INTO DocDaElab (Utente, Programma, Anno, NumReg) VALUES (%1, %2, 2025, %3)")
                .arg(UtilLib.SqlVal(QString::fromUtf8(utente), 8), UtilLib.SqlVal(QString::fromUtf8(programma), 8))
                .arg(numero));
    }
    // Every lock row as "Tipo Anno NumReg Utente Stato Gestione", in key order.
    QStringList locks()
    {
        scDbRs rs;
        const QString k = rs.ApriRs(DbConn, gsNomeConn, QString(),
                                    QStringLiteral("SELECT * FROM LockGest ORDER BY Tipo, Anno, NumReg"), Variant(false),
                                    Variant(int32_t(TipoRs::SolaLettura)));
        QStringList r;
        for (; !rs.FineRs(k); rs.ProssimoRec(k)) {
            QStringList c;
            for (const char *n : {"Tipo", "Anno", "NumReg", "Utente", "Stato", "Gestione"})
                c << rs.LeggiCampo(k, QString::fromLatin1(n)).text();
            r << c.join(QLatin1Char(' '));
        }
        return r;
    }

    FrmUnLock &apri(Famiglia fam)
    {
        f = std::make_unique<FrmUnLock>(fam);
        f->Load();
        mostra(f.get());
        return *f;
    }
    QTableWidget &griglia() { return *f->griLock(); }
    // The cells of every listed row, each as "header=value" in column order, empty cells left out.
    QStringList riga(int r)
    {
        QStringList out;
        const CelleRiga celle = f->celleRiga(r);
        for (const QString &h : IntestazioniElenco(f->config()))
            if (celle.contains(h))
                out << h + QLatin1Char('=') + celle.value(h);
        return out;
    }
    void seleziona(int r)
    {
        griglia().setCurrentCell(r, 0);
        griglia().selectRow(r);
    }
    void griLockDoppioClic(int r = 0)
    {
        QTableWidget &g = griglia();
        const QPoint p = g.visualItemRect(g.item(r, 0)).center();
        // A double click is a click and then a second press within the double-click time.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, p);
    }
    void elabora(int r)
    {
        seleziona(r);
        premi(f.get(), QStringLiteral("comOk"));
    }
};
