// Record locks between two users, their stages, parent locks and the next registration number.
#include <functional>
#include <utility>

#include "commitments/com_lock.h"
#include "fixture_commitments.h"
#include "platform/errors.h"
#include "support/errore_vb.h"
#include "platform/msgbox.h"

namespace {

// One lock as an operation holds it: its key and what the last call read.
struct Lock {
    QString chiave, utente, gestione = QStringLiteral("O"), varie, statoLetto;
    bool nuovo = true;

    int16_t prendi(const QString &stato, const QString &tipo, int16_t anno, int32_t num, bool messaggi = false,
                   const QString &padreTipo = {}, int16_t padreAnno = 0, int32_t padreNum = 0)
    {
        nuovo = true;
        return LockDati(stato, tipo, anno, num, nuovo, messaggi, chiave, QStringLiteral("L'ordine"), utente, gestione,
                        varie, false, padreTipo, padreAnno, padreNum, 0, &statoLetto);
    }
    int16_t prova(const QString &tipo, int16_t anno, int32_t num)
    {
        nuovo = false;
        return LockDati(QString(), tipo, anno, num, nuovo, false, chiave, QStringLiteral("L'ordine"), utente, gestione,
                        varie, true, {}, 0, 0, -1, &statoLetto);
    }
    int16_t avanza(const QString &stato)
    {
        nuovo = false;
        return LockDati(stato, QString(), 0, 0, nuovo, false, chiave, QString(), utente, gestione, varie, false, {}, 0,
                        0, 0, &statoLetto);
    }
};

class Locks : public DueUtenti {};
ORV_SU_OGNI_MOTORE(Locks);

}  // namespace

TEST_P(Locks, UnSecondoUtenteTrovaIlLockPresoEVedeChiLoTiene)
{
    Lock a;
    a.varie = QStringLiteral("scritto dal chiamante");
    ASSERT_EQ(a.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 15), EsitoLock::Preso);
    EXPECT_FALSE(a.chiave.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("LockGest WHERE Tipo = 'O' AND Anno = 2024 AND NumReg = 15 AND Utente = 'anna' "
                                   "AND Stato = '0' AND Gestione = 'O' AND Varie IS NULL AND PadreNumReg = 0")),
              1)
        << "a new row never takes the caller's Varie";

    utenteB();
    Lock b;
    b.gestione = QStringLiteral("F");
    EXPECT_EQ(b.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 15, true), EsitoLock::InUso);
    EXPECT_EQ(b.utente, QStringLiteral("anna"));
    EXPECT_EQ(b.gestione, QStringLiteral("O")) << "the holder's management code comes back";
    EXPECT_EQ(b.statoLetto, QStringLiteral("0"));
    ASSERT_EQ(m_msg.mostrati().size(), 1u);
    EXPECT_EQ(m_msg.mostrati()[0].testo,
              QStringLiteral("L'ordine (anno: 2024 - Num.: 15) è in uso da:\r\nanna\r\nImpossibile effettuare "
                             "variazioni\r\nSe nessuno lo sta usando sbloccare con l'utility: \r\nGestione Ordini "
                             "Vendita Interrotti"));
    EXPECT_EQ(m_msg.mostrati()[0].com1, QStringLiteral("&Ok"));
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 1);

    // Another number of the same year is free for the second user.
    Lock c;
    EXPECT_EQ(c.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 16), EsitoLock::Preso);
    EXPECT_EQ(conta(QStringLiteral("LockGest WHERE Utente = 'bruno'")), 1);
}

TEST_P(Locks, IlLockDelloStessoUtenteContaComeInUso)
{
    Lock a, ancora;
    a.gestione = QStringLiteral("m");
    ASSERT_EQ(a.prendi(QStringLiteral("0"), QStringLiteral("M"), 2024, 3), EsitoLock::Preso);
    ancora.gestione = QStringLiteral("3");
    EXPECT_EQ(ancora.prendi(QStringLiteral("0"), QStringLiteral("M"), 2024, 3, true), EsitoLock::InUso);
    EXPECT_EQ(ancora.utente, QStringLiteral("anna"));
    ASSERT_EQ(m_msg.mostrati().size(), 1u);
    EXPECT_TRUE(m_msg.mostrati()[0].testo.endsWith(QStringLiteral("Gestione Movimenti Interrotti")));

    // A fulfilment run of this system names no utility: the message ends with "Gestione ".
    Lock f, g;
    f.gestione = QStringLiteral("3");
    ASSERT_EQ(f.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 4), EsitoLock::Preso);
    EXPECT_EQ(g.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 4, true), EsitoLock::InUso);
    EXPECT_TRUE(m_msg.mostrati().back().testo.endsWith(QStringLiteral("\r\nGestione ")));
}

TEST_P(Locks, LaProvaTrovaOManca)
{
    Lock t;
    t.nuovo = false;
    EXPECT_EQ(t.prova(QStringLiteral("A"), 2024, 9), EsitoLock::Assente);
    EXPECT_TRUE(t.nuovo) << "testing sets the caller's flag";
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0) << "a test never inserts";

    Lock a;
    a.gestione = QStringLiteral("5");
    ASSERT_EQ(a.prendi(QStringLiteral("2"), QStringLiteral("A"), 2024, 9), EsitoLock::Preso);
    utenteB();
    Lock r;
    EXPECT_EQ(r.prova(QStringLiteral("A"), 2024, 9), EsitoLock::Preso);
    EXPECT_EQ(r.utente, QStringLiteral("anna"));
    EXPECT_EQ(r.gestione, QStringLiteral("5"));
    EXPECT_EQ(r.statoLetto, QStringLiteral("2"));
    EXPECT_TRUE(r.varie.isEmpty());
    EXPECT_TRUE(m_msg.mostrati().empty()) << "testing shows nothing";

    // The recovering user advances and releases the row the test found, as if it were his own.
    EXPECT_EQ(r.avanza(QStringLiteral("B")), EsitoLock::Preso);
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM LockGest")).text(), QStringLiteral("B"));
    SbloccaDati(r.chiave, true);
    EXPECT_TRUE(r.chiave.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
}

TEST_P(Locks, AvanzamentoERilascioDelLockTenuto)
{
    Lock a;
    ASSERT_EQ(a.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 15), EsitoLock::Preso);
    for (const char *stato : {"I", "8"}) {
        EXPECT_EQ(a.avanza(QString::fromLatin1(stato)), EsitoLock::Preso);
        EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM LockGest WHERE NumReg = 15")).text(),
                  QString::fromLatin1(stato));
    }
    EXPECT_EQ(valore(QStringLiteral("SELECT Utente FROM LockGest WHERE NumReg = 15")).text(), QStringLiteral("anna"))
        << "an advance rewrites the stage only";

    // Released without closing: the key stays and a second release changes nothing.
    const QString chiave = a.chiave;
    SbloccaDati(a.chiave, false);
    EXPECT_EQ(a.chiave, chiave);
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
    SbloccaDati(a.chiave, true);
    EXPECT_TRUE(a.chiave.isEmpty());

    // After the release the other user takes it.
    utenteB();
    Lock b;
    EXPECT_EQ(b.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 15), EsitoLock::Preso);

    // An advance with no open row is an error, and the key still comes back; a release of an
    // unknown key never fails.
    Lock vuoto;
    vuoto.chiave = QStringLiteral("nessuno");
    EXPECT_EQ(vuoto.avanza(QStringLiteral("3")), EsitoLock::Errore);
    EXPECT_EQ(vuoto.chiave, QStringLiteral("nessuno"));
    SbloccaDati(vuoto.chiave, true);
    EXPECT_TRUE(vuoto.chiave.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 1);
}

TEST_P(Locks, LockFiglioSottoIlPadre)
{
    Lock padre, figlio;
    padre.gestione = QStringLiteral("3");
    ASSERT_EQ(padre.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, 15), EsitoLock::Preso);
    figlio.gestione = QStringLiteral("3");
    ASSERT_EQ(figlio.prendi(QStringLiteral("0"), QStringLiteral("D"), 2024, 101, false, QStringLiteral("O"), 2024, 15),
              EsitoLock::Preso);
    // The recovery windows list each parent with its children by joining the table to itself.
    EXPECT_EQ(conta(QStringLiteral("LockGest P INNER JOIN LockGest F ON F.PadreNumReg = P.NumReg AND "
                                   "F.PadreAnno = P.Anno AND F.PadreTipo = P.Tipo WHERE P.Tipo = 'O' AND "
                                   "F.Tipo = 'D' AND F.NumReg = 101")),
              1);
    // Each is advanced and released through its own key.
    EXPECT_EQ(figlio.avanza(QStringLiteral("2")), EsitoLock::Preso);
    EXPECT_EQ(valore(QStringLiteral("SELECT Stato FROM LockGest WHERE Tipo = 'O'")).text(), QStringLiteral("0"));
    SbloccaDati(figlio.chiave, true);
    EXPECT_EQ(conta(QStringLiteral("LockGest WHERE Tipo = 'O'")), 1);
    SbloccaDati(padre.chiave, true);
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 0);
}

TEST_P(Locks, UnInserimentoRifiutatoComeDuplicatoDa2)
{
    // The unique key itself refuses a second row on both engines: the ground of the protocol.
    esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente) VALUES ('O', 2024, 1, 'anna')"));
    utenteB();
    EXPECT_EQ(numeroErrore([&] {
                  esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente) VALUES ('O', 2024, 1, 'b')"));
              }),
              ErrNum::DuplicateKey);

    // The insert's refusal (3022, or 3146 as an SQL server may report a duplicate) is result 2;
    // any other failure is 3. Here nobody holds the row when it is read again: the insert failed
    // for a cause of its own, so nothing is said "in uso" and the error itself is shown (the
    // row taken by another user at the same moment is named: UnLockPresoNelloStessoIstante...).
    struct Caso {
        long errore;
        int16_t esito;
        bool msgBox;
    } casi[] = {{ErrNum::DuplicateKey, EsitoLock::Duplicato, false},
                {ErrNum::ServerCallFailed, EsitoLock::Duplicato, false},
                {ErrNum::RowLocked, EsitoLock::Errore, false}};
    int32_t num = 10;
    for (const Caso &c : casi) {
        m_msg.azzera();
        DbConn.ImpostaGuasto(gsNomeConn, 1, TipoGuasto::Errore, c.errore);
        Lock b;
        EXPECT_EQ(b.prendi(QStringLiteral("0"), QStringLiteral("O"), 2024, ++num, true), c.esito) << c.errore;
        DbConn.TogliGuasto(gsNomeConn);
        EXPECT_FALSE(b.chiave.isEmpty()) << "the key comes back after an error";
        if (c.msgBox) {
            ASSERT_EQ(m_msg.msgBoxMostrati().size(), 1u) << c.errore;
            EXPECT_EQ(m_msg.msgBoxMostrati()[0].testo,
                      QStringLiteral("L'ordine è in uso\r\nImpossibile effettuare variazioni"));
            EXPECT_EQ(MsgBoxStile::icona(m_msg.msgBoxMostrati()[0].stile), MsgBoxStile::Critico);
        } else {
            EXPECT_EQ(m_msg.tuttiITesti().size(), 1) << "the standard error display";
            EXPECT_FALSE(m_msg.tuttiITesti().value(0).contains(QStringLiteral("in uso"))) << c.errore;
            for (const auto &m : m_msg.msgBoxMostrati())
                EXPECT_FALSE(m.testo.contains(QStringLiteral("in uso"))) << c.errore;
        }
    }
    EXPECT_EQ(conta(QStringLiteral("LockGest")), 1);
}

// A menu whose user name, asked for the new lock row, is the moment another user's run inserts
// the same lock on its own connection: the two inserts meet at the unique key.
class MenuInGara : public MenuFinto {
public:
    std::function<void()> primaDellInserimento;
    QString Utente() override
    {
        if (primaDellInserimento)
            std::exchange(primaDellInserimento, {})();
        return MenuFinto::Utente();
    }
};

TEST_P(Locks, UnLockPresoNelloStessoIstanteNominaChiLoTiene)
{
    MenuInGara menu;
    impostaMenuClient(&menu);
    menu.utente = QStringLiteral("bruno");
    gsNomeConn = m_connB;
    menu.primaDellInserimento = [&] {
        DbConn.EseguiSql(m_connA, QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg, Utente, Stato, Gestione, Varie) "
                                                 "VALUES ('A', 2024, 5, 'anna', '0', '6', 'marca')"));
    };
    Lock b;
    m_msg.azzera();
    EXPECT_EQ(b.prendi(QStringLiteral("0"), QStringLiteral("A"), 2024, 5, true), EsitoLock::Duplicato);
    EXPECT_EQ(b.utente, QStringLiteral("anna")) << "the holder is read back after the refused insert";
    EXPECT_EQ(b.varie, QStringLiteral("marca"));
    // Held by her: the record is in use, and said so.
    ASSERT_EQ(m_msg.msgBoxMostrati().size(), 1u);
    EXPECT_EQ(m_msg.msgBoxMostrati()[0].testo, QStringLiteral("L'ordine è in uso\r\nImpossibile effettuare variazioni"));
    EXPECT_EQ(conta(QStringLiteral("LockGest WHERE Utente = 'bruno'")), 0);
    impostaMenuClient(&m_menu);
}

TEST_P(Locks, EsisteLockTipoPerAnnoOInTuttiGliAnni)
{
    EXPECT_FALSE(EsisteLockTipo(0, QStringLiteral("O")));
    esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg) VALUES ('O', 2023, 1)"));
    esegui(QStringLiteral("INSERT INTO LockGest (Tipo, Anno, NumReg) VALUES ('P', 2024, 1)"));
    EXPECT_TRUE(EsisteLockTipo(0, QStringLiteral("O")));
    EXPECT_TRUE(EsisteLockTipo(-1, QStringLiteral("O")));
    EXPECT_TRUE(EsisteLockTipo(2023, QStringLiteral("O")));
    EXPECT_FALSE(EsisteLockTipo(2024, QStringLiteral("O")));
    EXPECT_FALSE(EsisteLockTipo(0, QStringLiteral("A")));
    EXPECT_TRUE(EsisteLockTipo(2024, QStringLiteral("p"))) << "kinds compare without regard to case";
    EXPECT_FALSE(EsisteLockTipo(0, QStringLiteral("O' OR '1'='1"))) << "the kind stays one literal";
}

TEST_P(Locks, ProssimoNumRegPerAnno)
{
    EXPECT_EQ(ProssimoNumReg(2024, QStringLiteral("OrdVenTest"), QStringLiteral("numrif")), 1);
    for (int n : {1, 2, 7})
        esegui(QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif) VALUES (2024, %1)").arg(n));
    esegui(QStringLiteral("INSERT INTO OrdVenTest (Anno, NumRif) VALUES (2023, 40)"));
    EXPECT_EQ(ProssimoNumReg(2024, QStringLiteral("OrdVenTest"), QStringLiteral("numrif")), 8);
    EXPECT_EQ(ProssimoNumReg(2023, QStringLiteral("OrdVenTest"), QStringLiteral("NumRif")), 41);
    EXPECT_EQ(ProssimoNumReg(2025, QStringLiteral("OrdVenTest"), QStringLiteral("NumRif")), 1)
        << "numbering restarts each year";
    EXPECT_EQ(ProssimoNumReg(2024, QStringLiteral("LockGest"), QStringLiteral("NumReg")), 1);
}
