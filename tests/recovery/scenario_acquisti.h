// Shapes of the random scenarios (scenario_casuale.h, which includes this at its end) around
// purchases and returns: return lines on quotes and on purchase orders; open-ended purchase
// orders, and runs started from one open-ended order of a family; the purchase-order creation of
// quote runs in each of its modes (every line, below the minimum stock, below zero), with or
// without the ordered and committed quantities in the availability, articles bought from two
// suppliers, stock on hand, and purchase orders of the generator open to the lines a creation
// adds; purchase prices by size level, in the price list the creation reads and in the purchase
// orders the generator writes. Each is a dimension of its own, drawn through Con.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace scenario_casuale {

// A return line: on sales orders ("resi"), on quotes and on purchase orders. Empty: an article
// line as any other; else the dimension reached.
inline QString RigaDiReso(Dado &d, const FamGen &f)
{
    const bool estratta = d.su(12);
    if (&f == &kOrdini)
        return Con(estratta, "resi") ? QStringLiteral("resi") : QString();
    const char *dimensione = &f == &kPreventivi ? "resi_preventivi" : "resi_acquisti";
    return Con(estratta, dimensione) ? QStringLiteral("resi %1").arg(QLatin1String(f.nome)) : QString();
}

// An open-ended order of the family: sales orders and quotes ("aperti"), purchase orders too.
inline bool OrdineAperto(Dado &d, const FamGen &f)
{
    return Con(d.su(&f == &kPreventivi ? kPercentoPreventiviAperti : 15), &f == &kAcquisti ? "aperti_acquisti" : "aperti");
}
inline QString ColonnaAperto(const FamGen &f)
{
    return &f == &kPreventivi ? QStringLiteral("PrevAperto") : QStringLiteral("OrdAperto");
}

// A purchase order of the working year in Euro, net of VAT, not open-ended: now and then one a
// quote run's purchase creation may add its lines to (grouped, and on the terms the creation
// looks for: the supplier's payment without discount).
inline bool OrdineFornitoreAperto(const QString &c, Dado &d, const FamGen &f, int16_t anno, int32_t num, bool euro,
                                  bool ivati, bool aperto, bool scrivi)
{
    const bool estratto = d.su(40);
    if (&f != &kAcquisti || !euro || ivati || aperto || anno != kAnnoLavoro || !scrivi ||
        !Con(estratto, "acquisti_raggruppabili") || !Dimensione("crea_acquisti"))
        return false;
    Esegui(c, QStringLiteral("UPDATE OrdAcqTes SET RagOrd = 'S', ScontoPag = 'N' WHERE Anno = %1 AND NumRif = %2")
                  .arg(anno)
                  .arg(num));
    return true;
}

// The purchase price of a size level of a purchase order's line: the line's price, or, for an
// article priced by size, the price of each size (41 the line's, each next one 1.50 more).
inline double PrezzoDiLivello(double prezzo, const QString &livello, bool perTaglia)
{
    return perTaglia ? prezzo + 1.5 * (livello.toInt() - 41) : prezzo;
}
// Whether a line of a size-managed article of a purchase order is priced by size.
inline bool RigaPrezziPerTaglia(Dado &d, const FamGen &f, const Articolo &a)
{
    const bool estratta = d.su(50);
    return &f == &kAcquisti && a.taglie && Con(estratta, "prezzi_acquisto_per_taglia");
}

// What of an article the purchase creation reads, drawn for each article: bought from a second
// supplier, a minimum stock (of the article, and of its warehouse now and then), stock on hand
// in the warehouse, and (sizes) a purchase price for each size.
inline void AcquistiDellArticolo(const QString &c, Dado &d, Ditta &ditta, const Articolo &a)
{
    const bool altro = d.su(30), scorta = d.su(50), scortaMag = d.su(30), giacenza = d.su(40), perTaglia = d.su(60);
    const int minima = d.tra(1, 8), minimaMag = d.tra(0, 8), quanta = d.tra(1, 10);
    if (!Dimensione("crea_acquisti"))
        return;
    const QString art = Testo(a.codice);
    if (Con(altro, "due_fornitori")) {
        if (Conta(c, QStringLiteral("SELECT COUNT(*) FROM PianoConti WHERE Gruppo = '04' AND Mastro = '01' AND Conto = "
                                    "'0002'")) == 0)
            Esegui(c, QStringLiteral("INSERT INTO PianoConti (Gruppo, Mastro, Conto, Descrizione, Pagamento, Iva) VALUES "
                                     "('04', '01', '0002', 'Secondo fornitore', 'RD', '22')"));
        Esegui(c, QStringLiteral("UPDATE Articoli SET ContoForAb = '0002' WHERE Articolo = %1").arg(art));
        ditta.raggiunte.insert(QStringLiteral("due fornitori"));
        ditta.descrizione << a.codice + QStringLiteral(" dal secondo fornitore");
    }
    if (Con(scorta, "scorte_minime")) {
        Esegui(c, QStringLiteral("UPDATE Articoli SET ScortaMinima = %1 WHERE Articolo = %2").arg(minima).arg(art));
        // A minimum stock of the warehouse: 0 leaves the article's.
        if (scortaMag && !a.taglie)
            Esegui(c, QStringLiteral("INSERT INTO ArtScorte (Articolo, Magazzino, Livello1, Livello2, ScortaMinima) VALUES "
                                     "(%1, 'M1', '~ç~', '~ç~', %2)")
                          .arg(art)
                          .arg(minimaMag));
        ditta.raggiunte.insert(QStringLiteral("scorte minime"));
        ditta.descrizione << QStringLiteral("%1 scorta minima %2%3")
                                 .arg(a.codice)
                                 .arg(minima)
                                 .arg(scortaMag && !a.taglie ? QStringLiteral(", in M1 %1").arg(minimaMag) : QString());
    }
    if (Con(giacenza, "giacenze")) {
        // On hand in M1 since the start of the year, in each size for a size-managed article.
        const QStringList livelli =
            a.taglie ? QStringList{QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43")} : QStringList{QStringLiteral("~ç~")};
        for (const QString &l : livelli)
            Esegui(c, QStringLiteral("INSERT INTO ArticoliProg (Anno, Magazzino, Articolo, Livello1, Livello2, QtaIniziale) "
                                     "VALUES (%1, 'M1', %2, %3, '~ç~', %4)")
                          .arg(kAnnoLavoro)
                          .arg(art, Testo(l))
                          .arg(quanta));
        ditta.raggiunte.insert(QStringLiteral("giacenze"));
        ditta.descrizione << QStringLiteral("%1 giacenza %2").arg(a.codice).arg(quanta);
    }
    if (a.taglie && Con(perTaglia, "prezzi_acquisto_per_taglia")) {
        // The price list distinguishes the first level: 5 Euro size 41, 6.50 size 42, 8 size 43.
        Esegui(c, QStringLiteral("UPDATE Articoli SET FlagLivLis = '1' WHERE Articolo = %1").arg(art));
        for (const char *l : {"41", "42", "43"})
            Esegui(c, QStringLiteral("INSERT INTO ArtListini (Articolo, Livello1, Livello2, Listino, DataInizio, Prezzo) "
                                     "VALUES (%1, '%2', '~ç~', 'LB', %3, %4)")
                          .arg(art, QLatin1String(l), UtilLib.SqlVal(Variant(VbDate::fromYmd(2024, 1, 1)), 7),
                               Num(PrezzoDiLivello(5, QLatin1String(l), true))));
        ditta.raggiunte.insert(QStringLiteral("prezzi di acquisto per taglia"));
        ditta.descrizione << a.codice + QStringLiteral(" comprato a prezzi per taglia");
    }
}

// How a quote run creates purchase orders: the mode (1 every line it takes, 2 what the
// availability leaves below the minimum stock, 3 what it leaves below zero, now and then 4, a
// value of none of them, which buys as 3 does) and whether the availability counts what is
// ordered from suppliers and committed to customers.
struct CreazioneAcquisti {
    int16_t modo = 0;
    bool suDispon = false;
    QString descrizione() const
    {
        return modo == 0 ? QString()
                         : QStringLiteral(" (modo %1%2)").arg(modo).arg(suDispon ? QStringLiteral(", su disponibilità") : QString());
    }
};
inline CreazioneAcquisti CreazioneACaso(Dado &d, bool crea, Ditta &ditta)
{
    const int modo = d.tra(1, 3);
    const bool dispon = d.su(50);
    const bool altroModo = d.su(25);
    CreazioneAcquisti out;
    if (!crea)
        return out;
    out.modo = int16_t(Con(modo != 1, "crea_acquisti_modi") ? modo : 1);
    if (Con(altroModo, "crea_acquisti_altro_modo") && Dimensione("crea_acquisti_modi"))
        out.modo = 4;
    out.suDispon = Con(dispon, "crea_acquisti_disponibilita");
    ditta.raggiunte.insert(QStringLiteral("ordini fornitore creati modo %1").arg(out.modo));
    if (out.suDispon)
        ditta.raggiunte.insert(QStringLiteral("ordini fornitore creati su disponibilità"));
    return out;
}

// A run started from one open-ended order of the family (automatic: the run's range of numbers
// is its number; by hand: the user's pick holds that order alone). 0: a run over every order.
inline int32_t RunDaAperto(const QString &c, Dado &d, const FamGen &f)
{
    const bool estratto = d.su(25);
    const int quale = d.tra(0, 99);
    if (!Con(estratto, "run_da_aperti"))
        return 0;
    const QStringList aperti = RigheQuery(c, QStringLiteral("SELECT DISTINCT NumRif FROM %1 WHERE UPPER(COALESCE(%2, 'N')) "
                                                            "= 'S' ORDER BY NumRif")
                                                 .arg(QLatin1String(f.tes), ColonnaAperto(f)));
    return aperti.isEmpty() ? 0 : aperti[quale % aperti.size()].toInt();
}
// What such a run is asked for: the orders of that number alone (of either year); by hand, the
// user's pick of the others taken out first.
inline void SoloDaAperto(const QString &c, const QString &utente, const FamGen &f, bool manuale, int32_t num,
                         Richiesta &richiesta)
{
    if (manuale) {
        const FamigliaOrdini &e = f.eva();
        for (const QString &t : {e.tabEvaDett, e.tabEvaTest})
            Esegui(c, QStringLiteral("DELETE FROM %1 WHERE Utente = %2 AND NumRif <> %3").arg(t, Testo(utente)).arg(num));
    }
    for (auto it = richiesta.begin(); it != richiesta.end();)
        it = it.key().section(QLatin1Char('|'), 2, 2).toInt() == num ? std::next(it) : richiesta.erase(it);
}

// The size levels of the purchase-order lines a quote run created, each at its size's price
// where the article is priced by size (else at the article's): what the price list says, in Euro
// net of VAT as the purchase parameters' list is.
inline QStringList PrezziDiAcquistoDiversi(const QString &c)
{
    QStringList out;
    for (const QString &r : RigheQuery(
             c, QStringLiteral("SELECT l.Anno, l.NumRif, l.RigLiv, l.Livello1, l.ValUnitario, p.Prezzo FROM OrdAcqLiv l INNER "
                               "JOIN OrdAcqDett d ON d.Anno = l.Anno AND d.NumRif = l.NumRif AND d.RigLiv = l.RigLiv INNER "
                               "JOIN Articoli a ON a.Articolo = d.Articolo INNER JOIN ArtListini p ON p.Articolo = "
                               "d.Articolo AND p.Listino = 'LB' AND p.Livello2 = '~ç~' AND p.Livello1 = CASE WHEN "
                               "a.FlagLivLis = '1' THEN l.Livello1 ELSE '~ç~' END WHERE d.TipoProv = 'P'"))) {
        const QStringList x = r.split(QLatin1Char('|'));
        if (!StessaCifra(UtilLib.ValDbl(Variant(x[4])), UtilLib.ValDbl(Variant(x[5]))))
            out << QStringLiteral("ordine fornitore %1/%2 riga %3 taglia %4: prezzo %5 invece di %6 (listino)")
                       .arg(x[0], x[1], x[2], x[3], x[4], x[5]);
    }
    return out;
}

}  // namespace scenario_casuale
