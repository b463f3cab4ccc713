// The posting error display: with no window installed for it, an error still reaches the user
// through the program's message seam, not only the error stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errore_agg.h"
#include "platform/db/connessione.h"
#include "platform/errors.h"
#include "platform/messaggi.h"
#include "platform/msgbox.h"
#include "support/scripted_messages.h"

namespace {

TEST(ErroreAgg, WithoutAWindowTheErrorGoesThroughTheMessageBox)
{
    ScriptedMessages messaggi;
    DisplayErrAgg display;
    DatiErrAgg d;
    d.titolo = QStringLiteral("Errore durante l'Aggiornamento");
    d.messaggio = QStringLiteral("Errore (5) Cambio mancante per la moneta \"\": l'importo non si può convertire");
    display.mostra(d);
    ASSERT_EQ(messaggi.msgBoxMostrati().size(), 1u);
    EXPECT_EQ(messaggi.msgBoxMostrati()[0].testo, d.messaggio);
    EXPECT_EQ(messaggi.msgBoxMostrati()[0].titolo, d.titolo);
    EXPECT_EQ(MsgBoxStile::bottoni(messaggi.msgBoxMostrati()[0].stile), MsgBoxStile::Ok);

    // A window installed takes it instead.
    std::vector<DatiErrAgg> mostrati;
    display.imposta([&](const DatiErrAgg &x) { mostrati.push_back(x); });
    display.mostra(d);
    EXPECT_EQ(mostrati.size(), 1u);
    EXPECT_EQ(messaggi.msgBoxMostrati().size(), 1u);
}

// The window tells of a failure in the middle of a run whose commits do not wait for the disk:
// it is shown only once what was committed before it lasts, as every message is. A wait that
// fails keeps it from showing, and its error goes to the caller.
TEST(ErroreAgg, TheWindowIsShownAfterTheWaitForTheDisk)
{
    ScriptedMessages messaggi;
    DisplayErrAgg display;
    std::vector<std::string> fatti;
    display.imposta([&](const DatiErrAgg &) { fatti.emplace_back("finestra"); });
    bool guasto = false;
    impostaPrimaDiMostrare([&] {
        fatti.emplace_back("attesa");
        if (guasto)
            throw VbError(ErrNum::ServerCallFailed, QStringLiteral("disk I/O error"));
    });
    DatiErrAgg d;
    d.messaggio = QStringLiteral("Errore (3260) riga bloccata");
    display.mostra(d);
    EXPECT_EQ(fatti, (std::vector<std::string>{"attesa", "finestra"}));
    guasto = true;
    EXPECT_THROW(display.mostra(d), VbError);
    EXPECT_EQ(fatti, (std::vector<std::string>{"attesa", "finestra", "attesa"}));
    // The program's own wait, as the database layer installs it.
    impostaPrimaDiMostrare(&Connessione::attendiDiscoPrimaDiMostrare);
}

}  // namespace
