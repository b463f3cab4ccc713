// A run met by a record changed under it by another user (3197) at one of its writes in turn,
// each on a fresh copy of the company: when it stopped with work left for the recovery (a lock,
// a journal row, its saved parameters) it has listed the error and never says "Elaborazione
// terminata".
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "commitments/com_lock.h"
#include "platform/db/connessione.h"
#include "platform/db/dbconn.h"
#include "platform/errors.h"
#include "programma/globals.h"
#include "support/db_prova.h"
#include "support/interruzioni.h"
#include "support/scripted_messages.h"

namespace record_cambiato {

// `lancia` runs the run on the connection (gsNomeConn is set to it, the messages are cleared)
// and says whether it listed errors. No connection may be open on `modello`.
inline void Prova(const DatabaseProva &modello, Motore motore, ScriptedMessages &messaggi,
                  const std::function<bool(const QString &conn)> &lancia)
{
    const auto prova = [&](int guasto, QStringList &lasciato) {
        const std::unique_ptr<DatabaseProva> copia = DatabaseProva::copiaDi(modello);
        const QString conn = copia->apri();
        gsNomeConn = conn;
        goRsLock.reset();
        messaggi.azzera();
        const long long prima = DbConn.ScrittureContate(conn);
        if (guasto > 0)
            DbConn.ImpostaGuasto(conn, guasto, TipoGuasto::Errore, ErrNum::RowChanged);
        const bool errori = lancia(conn);
        DbConn.TogliGuasto(conn);
        const long long scritture = DbConn.ScrittureContate(conn) - prima;
        lasciato = TabelleCoordinamentoNonVuote(conn);
        if (!lasciato.isEmpty() && !errori)
            ADD_FAILURE() << guasto << ": work left and no error listed: "
                          << messaggi.tuttiITesti().join(QLatin1Char('|')).toStdString();
        goRsLock.reset();
        DbConn.Chiudi(conn);
        return scritture;
    };
    QStringList lasciato;
    const long long scritture = prova(0, lasciato);
    ASSERT_GT(scritture, 20);
    int conLavoroLasciato = 0;
    const int punti = motore == Motore::Postgres ? 8 : 24;
    for (int i = 1; i <= punti; ++i) {
        const int guasto = int(1 + (scritture - 1) * i / (punti + 1));
        prova(guasto, lasciato);
        if (lasciato.isEmpty())
            continue;
        ++conLavoroLasciato;
        EXPECT_FALSE(messaggi.haMostrato(QStringLiteral("Elaborazione terminata")))
            << guasto << ": " << lasciato.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_GT(conLavoroLasciato, 0);
}

}  // namespace record_cambiato
