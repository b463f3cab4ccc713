// A document of each recovery window's family caught in the middle of its editing: its old
// lines and levels real and posted to the progressives (or none), its edited lines staged, a
// charge row, and its editing lock at a given stage. What the tests compare is read back as
// plain rows.
#pragma once

#include "documents/doc_app.h"
#include "documents/righe_documento.h"
#include "recovery/ambiente_ripristino.h"
#include "support/interruzioni.h"

#include <QRegularExpression>

// The committed (or ordered) quantities of the old rows and of the new ones.
inline const QStringList ImpegniVecchi{"A|~ç~|5", "T|M|2", "T|S|1"}, ImpegniNuovi{"A|~ç~|3", "B|~ç~|2", "T|M|4"};

class DocumentoInModifica {
public:
    explicit DocumentoInModifica(Famiglia f) : m_config(&configRipristino(f)) {}

    const ConfigRipristino &config() const { return *m_config; }
    // The tables the staging and commitment routines work on, as the family's window sets them.
    void impostaTabelle() const
    {
        gsTabTes = config().tabTes;
        gsTabDett = config().tabDett;
        gsTabLiv = config().tabLiv;
        gsTabDettApp = config().tabDettApp;
        gsTabLivApp = config().tabLivApp;
        gsTipoDoc = config().tipoDoc;
    }
    QString tabSpese() const { return QString(config().tabTes).replace(QRegularExpression(QStringLiteral("Tes[t]?$")), QStringLiteral("Spese")); }
    QString colonnaQta() const
    {
        return config().famiglia == Famiglia::Acquisti ? QStringLiteral("QtaOrdFor") : QStringLiteral("QtaImpCli");
    }

    static void articoli(const QString &conn)
    {
        DbConn.EseguiSql(conn, QStringLiteral("INSERT INTO Articoli (Articolo, ArtMag, LivGruppo1) VALUES ('A', 'S', NULL), "
                                              "('B', 'S', NULL), ('T', 'S', 'TG')"));
    }

    // Document 2025/7 on the connection: with `vecchie` its old rows real and posted (a quote's not
    // posted: quotes commit nothing); the new rows staged; a charge row; the editing lock at
    // `stato` (none when empty), of user "mario".
    void prepara(const QString &conn, bool vecchie, const char *stato) const
    {
        const QString salvo = gsNomeConn;
        gsNomeConn = conn;
        impostaTabelle();
        esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, MagazzProv, MagazzDest) VALUES (2025, 7, 'M1', 'M1')")
                   .arg(config().tabTes));
        esegui(QStringLiteral("INSERT INTO %1 (Anno, NumRif, Riga) VALUES (2025, 7, 1)").arg(tabSpese()));
        if (vecchie) {
            MettiRigheDocumento(conn, config().tabDettApp, config().tabLivApp, false);
            QString chiave, utente, gestione = config().gestDoc, varie;
            bool nuovo = true;
            LockDati(QStringLiteral("0"), config().tipoLock, 2025, 7, nuovo, false, chiave, QStringLiteral("Il movimento"),
                     utente, gestione, varie);
            // A quote commits nothing: its rows come in without being posted.
            if (config().impegna) {
                AggiornaDocDaApp(2025, 7, true, true, chiave, true);
                SbloccaDati(chiave, true);
            } else {
                SalvaCopiaDaAppDoc(2025, 7, false, chiave, config().tipoLock);
            }
        }
        MettiRigheDocumento(conn, config().tabDettApp, config().tabLivApp, true);
        if (*stato)
            esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Ora, Gestione, Varie, PadreTipo, "
                                  "PadreAnno, PadreNumReg) VALUES (%1, 2025, 7, 'mario', %2, %3, %4, '', '', 0, 0)")
                       .arg(UtilLib.SqlVal(Variant(config().tipoLock), 8), UtilLib.SqlVal(Variant(QString::fromLatin1(stato)), 8),
                            UtilLib.SqlVal(Variant(VbDate::fromYmd(2025, 3, 14)), 7),
                            UtilLib.SqlVal(Variant(config().gestDoc), 8)));
        gsNomeConn = salvo;
    }
    QStringList righe(const QString &conn, const QString &tab) const
    {
        return RigheQuery(conn, QStringLiteral("SELECT RigLiv, Qta FROM %1 WHERE Anno = 2025 AND NumRif = 7 ORDER BY RigLiv")
                                         .arg(tab));
    }
    QStringList livelli(const QString &conn, const QString &tab) const
    {
        return RigheQuery(conn, QStringLiteral("SELECT RigLiv, Livello1, Qta FROM %1 WHERE Anno = 2025 AND NumRif = 7 "
                                                    "ORDER BY RigLiv, Livello1")
                                         .arg(tab));
    }
    // The committed (or ordered) quantities of the year that are not 0.
    QStringList impegni(const QString &conn) const
    {
        return RigheQuery(conn, QStringLiteral("SELECT Articolo, Livello1, %1 FROM ArticoliProg WHERE Anno = 2025 AND "
                                                    "%1 <> 0 ORDER BY Articolo, Livello1")
                                         .arg(colonnaQta()));
    }
    // Everything of the document a step may touch, a line per table.
    QStringList fotografia(const QString &conn) const
    {
        QStringList f;
        f << QStringLiteral("righe ") + righe(conn, config().tabDett).join(',')
          << QStringLiteral("livelli ") + livelli(conn, config().tabLiv).join(',')
          << QStringLiteral("righe app ") + righe(conn, config().tabDettApp).join(',')
          << QStringLiteral("livelli app ") + livelli(conn, config().tabLivApp).join(',')
          << QStringLiteral("impegni ") + impegni(conn).join(',')
          << QStringLiteral("testata ") + RigheQuery(conn, QStringLiteral("SELECT NumRif FROM %1").arg(config().tabTes)).join(',')
          << QStringLiteral("spese ") + RigheQuery(conn, QStringLiteral("SELECT Riga FROM %1").arg(tabSpese())).join(',')
          << QStringLiteral("lock ") + RigheQuery(conn, QStringLiteral("SELECT Tipo, Stato FROM LockGest")).join(',');
        return f;
    }

private:
    static void esegui(const QString &sql) { DbConn.EseguiSql(gsNomeConn, sql); }
    const ConfigRipristino *m_config;
};

// The recovery windows' environment with the company settings of the documents: the working
// year 2025, sizes managed.
class AmbienteDocumento : public AmbienteRipristino {
protected:
    void SetUp() override
    {
        AmbienteRipristino::SetUp();
        if (IsSkipped())
            return;
        menu.impostaParam(QStringLiteral("Mag.AnnoCorr"), Variant(QStringLiteral("2025")));
        menu.impostaParam(QStringLiteral("Mag.GesTaglie"), Variant(QStringLiteral("S")));
    }
    void TearDown() override
    {
        // The windows set the staging table names; start-up leaves them empty.
        gsTabDettApp.clear();
        gsTabLivApp.clear();
        AmbienteRipristino::TearDown();
    }
};
