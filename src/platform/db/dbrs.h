// The recordset manager: any number of open recordsets, each under a text key that ApriRs
// answers and every other operation takes first. "" asks for a new key; opening a key that is
// open replaces its recordset; closing a key that is not open does nothing. Reading a column
// the recordset does not carry, or reading with no current row, gives Empty. DbRs is the
// program-wide instance; parts of the program keep instances of their own.
#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <memory>

#include "platform/db/dbconn.h"
#include "platform/db/recordset.h"

namespace TipoRs {
constexpr int Modificabile = 2;
constexpr int SolaLettura = 4;
}  // namespace TipoRs

class scDbRs {
public:
    scDbRs();
    ~scDbRs();  // closes what it still holds
    scDbRs(const scDbRs &) = delete;
    scDbRs &operator=(const scDbRs &) = delete;

    // Type 2 editable, 4 read-only. The recordset stands on its first row.
    QString ApriRs(scDbConn &conn, const QString &nomeConn, const QString &chiave, const QString &sql,
                   const Variant &opzioni = Variant(false), const Variant &tipo = Variant(int32_t(TipoRs::Modificabile)),
                   const Variant &altro = Variant::missing());
    void RiapriRs(const QString &chiave, const QString &sql, const Variant &tipo = Variant(int32_t(TipoRs::Modificabile)),
                  const Variant &altro = Variant::missing());
    // ApriRs/RiapriRs with the query's "?" bound to the values in order: the text stays the same
    // from row to row (prepared once), and the values are never written into it. The values are
    // kept: the query runs with them again whenever the recordset reads it again.
    QString ApriRsPar(scDbConn &conn, const QString &nomeConn, const QString &chiave, const QString &sql,
                      const ParametriSql &parametri, int tipo = TipoRs::Modificabile);
    void RiapriRsPar(const QString &chiave, const QString &sql, const ParametriSql &parametri,
                     int tipo = TipoRs::Modificabile);
    void ChiudiRs(const QString &chiave);
    void ChiudiTutti();
    bool Aperto(const QString &chiave) const;

    bool RsVuoto(const QString &chiave);
    bool FineRs(const QString &chiave) { return rs(chiave).fine(); }
    bool InizioRs(const QString &chiave);
    void PrimoRec(const QString &chiave);
    void ProssimoRec(const QString &chiave) { rs(chiave).prossimo(); }
    void PrecedenteRec(const QString &chiave);
    void UltimoRec(const QString &chiave);
    int32_t ContaRec(const QString &chiave);
    int32_t PosizioneRec(const QString &chiave);
    void VaiPosizione(const QString &chiave, int32_t posizione);
    void CercaPrimo(const QString &chiave, const QString &criteri);
    bool NonTrovato(const QString &chiave);

    // The column's value with Null read as Empty (callers convert it at once), converted to the
    // type code when one is given (5 Double, 6 Currency, 7 date, ...).
    Variant LeggiCampo(const QString &chiave, const QString &campo)
    {
        const Variant &v = rs(chiave).leggi(campo);
        return v.isNull() ? Variant() : v;
    }
    Variant LeggiCampo(const QString &chiave, const QString &campo, const Variant &tipo,
                       const Variant &altro = Variant::missing(), const Variant &flag = Variant::missing());
    // The raw value, Null included.
    Variant LeggiCampoNull(const QString &chiave, const QString &campo);
    // Sets a column of the row being added or edited; Empty leaves it Null, and so does an empty
    // text except in a text column that cannot hold Null, which stores it as ''.
    void ScriviCampo(const QString &chiave, const QString &campo, const Variant &valore);

    void NuovoRec(const QString &chiave);
    void ModificaRec(const QString &chiave);
    void AggiornaRec(const QString &chiave);
    void VaiUltModif(const QString &chiave);
    void CancellaRec(const QString &chiave);

    // Copies the source's current row / every row into the target as new rows, columns paired
    // by name. 0 when done, else minus the sum of the error number and 100. The three options
    // are accepted as the callers pass them; every copy stores each row with all its values.
    int32_t TrasfRec(const QString &origine, const QString &destinazione, bool opz1 = true, bool opz2 = true,
                     bool opz3 = false);
    int32_t TrasfTuttiRec(const QString &origine, const QString &destinazione, bool opz1 = true, bool opz2 = true,
                          bool opz3 = false);

    Recordset &rs(const QString &chiave) const
    {
        if (stessoTestoInMemoria(m_ultimaChiave, chiave))
            return *m_ultimo;
        return rsLento(chiave);
    }

private:
    void copiaRiga(Recordset &da, Recordset &a);
    Recordset &rsLento(const QString &chiave) const;

    QHash<QString, std::shared_ptr<Recordset>> m_rs;
    long m_contatore = 0;
    // The pairs of columns of the last copy (source index, target index), by the two
    // recordsets' columns: a copy row after row looks no name up again.
    struct MappaCopia {
        unsigned long long da = 0, a = 0;
        std::vector<std::pair<int, int>> coppie;
    };
    MappaCopia m_mappaCopia;
    void dimenticaUltimo();
    // The key asked last (same text object, kept alive by this copy) and its recordset. With
    // none, a text of this class's own that no caller holds.
    static const QString &nessunaChiave();
    mutable QString m_ultimaChiave = nessunaChiave();
    mutable Recordset *m_ultimo = nullptr;
    // The keys asked before it, the same way: a run reads one recordset and writes another in
    // turn. Emptied with the last key, whenever a recordset is opened or closed.
    struct ChiaveRecente {
        QString chiave = nessunaChiave();
        Recordset *rs = nullptr;
    };
    mutable std::array<ChiaveRecente, 4> m_recenti;
    mutable size_t m_prossimaRecente = 0;
};

extern scDbRs &DbRs;
