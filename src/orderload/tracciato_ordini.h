// The layout of order-file records: the record types, and for each fixed field of each type the
// column it feeds and how its text is read. Fields are numbered from 1 after the record type.
#pragma once

#include <QString>

enum class TipoRecordOrd { Testata, Dettaglio, Spesa, Livello, Altro };

// How the text of a fixed field is read.
enum class TipoCampoOrd {
    Testo,         // as read
    Nota,          // as read; the writer turns each "~§" into a line break
    Codice,        // as read; checked against a code table and maybe translated
    Numero,        // decimal-mark rule, then a Double
    NumeroOVuoto,  // empty: Null; otherwise as Numero
    Intero,        // 16-bit integer
    InteroOVuoto,  // empty: Null; otherwise as Intero
    Lungo,         // 32-bit integer
    Data,          // a date; no date gives 01/01/100
};

struct DefCampoOrd {
    const char *colonna;  // empty: read and not stored
    TipoCampoOrd tipo;
};

struct TracciatoRecord {
    TipoRecordOrd tipo;
    const char *tabella;  // the table whose columns the record and its extra columns feed
    const DefCampoOrd *campi;
    int numCampi;
};

// "T", "D", "S", "L" without regard to case; anything else is Altro.
TipoRecordOrd TipoRecordDa(const QString &psIdentRiga);
// The layout of a type (Altro has no fields and no table).
const TracciatoRecord &Tracciato(TipoRecordOrd tipo);
// True for a column that the writer of a record of the type sets itself, from a fixed field or
// on its own (the order's key, the line numbers, the states it starts with); without regard to
// case.
bool ColonnaScrittaDalRecord(TipoRecordOrd tipo, const QString &colonna);

// Field numbers of the fields the program reads by name.
namespace CampoT {
enum : int {
    DataRif = 1, Fattdocumento = 2, NumDoc = 3, DataDoc = 4, GruppoCli = 6, MastroCli = 7, ContoCli = 8,
    Tipo = 9, DataCons = 18, ConsTotale = 19, OrdAperto = 20, Iva = 21, Listino = 23, Moneta = 25,
    Cambio = 26, Pagamento = 27, PrezzoOrd = 28, RagOrd = 29, Banca = 30, MagazzProv = 33, MagazzDest = 34,
    Agente1 = 35, Agente2 = 36, Nota = 42, Resa = 58, Trasporto = 60, Vettore = 62, Lingua = 77,
    CentroDiCosto = 84, Contratto = 87, Numero = 91
};
}
namespace CampoD {
enum : int {
    TipoRiga = 2, Articolo = 4, Descrizione = 5, UM = 8, Qta = 9, DataCons = 11, Colli = 13, Iva = 23,
    GruppoVen = 24, MastroVen = 25, ContoVen = 26, Omaggio = 29, AnnoRifProv = 34, NumRifProv = 35,
    RigaRifProv = 36, NotaSopra = 40, NotaSotto = 42, CentroDiCosto = 57, DataCompDa = 59, DataCompA = 60,
    SoggRitAcc = 62, RigLivRAEE = 63, Numero = 63
};
}
namespace CampoS {
enum : int { Spesa = 1, Iva = 2, SoggRitAcc = 7, Numero = 7 };
}
namespace CampoL {
// Field 16 is the line state that is kept; field 8 is read and replaced by it.
enum : int { Livello1 = 1, Livello2 = 2, RigLivOrig = 3, StatoLetto = 8, StatoRiga = 16, Numero = 16 };
}
