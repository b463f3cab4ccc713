// The posting error display: with no window installed for it, an error still reaches the user
// through the program's message seam, not only the error stream.
#include <gtest/gtest.h>

#include "common/errore_agg.h"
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

}  // namespace
