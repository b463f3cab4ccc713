/*
 * Builds the text that cites a customer's declarations of intent by filling a template from
 * database rows. The entry routine first looks for declaration rows of the account and falls back
 * to the older account fields when it finds none. Otherwise it picks a template, settles the
 * sections that depend only on the number of rows, then fills the repeated blocks once per row.
 * Conditional sections are cut before placeholders are replaced, so field values are never read as
 * section marks. All helpers read through the caller's recordset manager and the key it opened,
 * and those that walk the rows move its current record.
 */
#include "documents/dich_intenti.h"

#include "common/contesto.h"
#include "platform/db/dbconn.h"
#include "platform/db/dbrs.h"
#include "platform/utillib.h"
#include "programma/globals.h"
#include "programma/parametri_azienda.h"
#include "startup/frm_msg_com.h"
#include "startup/transazioni.h"

namespace {

const QString Acapo = QStringLiteral("\r\n");
const QString RigaEsenzione = QStringLiteral("Oper. non imponib.ai sensi ART.8/C DPR 633/72 e succ.mod.");
const QString RigIni = QStringLiteral("§RigIni§");
const QString RigFin = QStringLiteral("§RigFin§");

// The minimum of two characters keeps a lone mark from counting as both the opening and the
// closing one. Two marks with nothing between them do count as enclosed, with empty content.
bool racchiuso(const QString &testo, QChar segno)
{
    return testo.size() >= 2 && testo.startsWith(segno) && testo.endsWith(segno);
}

// An empty field gives empty text, so its placeholder vanishes instead of showing a formatted
// number.
QString numero(const Variant &v)
{
    return UtilLib.ValVuoto(v) ? QString() : UtilLib.FormattaVal(v, QStringLiteral("####"));
}

// The test for emptiness comes before the conversion, so a missing date never reaches toDate.
QString data(const Variant &v)
{
    return UtilLib.ValVuoto(v, 7) ? QString() : v.toDate().toDateString();
}

QString anno(const Variant &v)
{
    return UtilLib.ValVuoto(v, 7) ? QString() : QString::number(v.toDate().year());
}

// The four placeholders that the older style fills too.
QString sostNumeriEDate(QString t, scDbRs &rs, const QString &chiave)
{
    t = UtilLib.SostTesto(t, QStringLiteral("§NrRic§"), Variant(numero(rs.LeggiCampo(chiave, QStringLiteral("NrPrgIntenti")))));
    t = UtilLib.SostTesto(t, QStringLiteral("§DtRic§"), Variant(data(rs.LeggiCampo(chiave, QStringLiteral("DataRicComIntenti")))));
    t = UtilLib.SostTesto(t, QStringLiteral("§NrDich§"), Variant(numero(rs.LeggiCampo(chiave, QStringLiteral("NrDichIntenti")))));
    t = UtilLib.SostTesto(t, QStringLiteral("§DtDich§"), Variant(data(rs.LeggiCampo(chiave, QStringLiteral("DataDichIntenti")))));
    return t;
}

// The block filled once per declaration row, the copies joined without separator.
QString sostCampiDichIntenti(const QString &blocco, scDbRs &rs, const QString &chiave, int n)
{
    QString risultato;
    // With a single declaration the four position sections below are all dropped, whatever the
    // row.
    const bool piu = n != 1;
    // A template may hold several blocks and each one walks all the rows, so every call has to
    // start again from the first.
    rs.PrimoRec(chiave);
    for (int p = 0; !rs.FineRs(chiave); ++p, rs.ProssimoRec(chiave)) {
        QString t = blocco;
        // M1 is kept on the first row, MUL on the last, M2 on every row after the first and M-UL
        // on every row before the last. With n = 3, row p = 0 keeps M1 and M-UL, p = 1 keeps M2
        // and M-UL, and p = 2 keeps MUL and M2.
        t = TogliSezione(t, QStringLiteral("M1"), p == 0 && piu);
        t = TogliSezione(t, QStringLiteral("MUL"), p + 1 == n && piu);
        t = TogliSezione(t, QStringLiteral("M2"), p + 1 > 1 && piu);
        t = TogliSezione(t, QStringLiteral("M-UL"), p + 1 < n && piu);
        // A value from 1 to 3 keeps the section Rif1, Rif2 or Rif3 of that number; any other value
        // drops all three.
        const int rif = UtilLib.ValInt(rs.LeggiCampo(chiave, QStringLiteral("RifComunicIntenti")));
        for (int r = 1; r <= 3; ++r)
            t = TogliSezione(t, QStringLiteral("Rif%1").arg(r), rif == r);

        t = UtilLib.SostTesto(t, QStringLiteral("§Codice§"), Variant(numero(rs.LeggiCampo(chiave, QStringLiteral("PdcDicIntenti")))));
        t = UtilLib.SostTesto(t, QStringLiteral("§Descr§"), Variant(rs.LeggiCampo(chiave, QStringLiteral("Descrizione")).text()));
        t = UtilLib.SostTesto(t, QStringLiteral("§ProtRicez§"), Variant(rs.LeggiCampo(chiave, QStringLiteral("ProtRicezione")).text()));
        t = UtilLib.SostTesto(t, QStringLiteral("§AnnoRicAgEn§"), Variant(anno(rs.LeggiCampo(chiave, QStringLiteral("DataRicAE")))));
        t = UtilLib.SostTesto(t, QStringLiteral("§DtRicAgEn§"), Variant(data(rs.LeggiCampo(chiave, QStringLiteral("DataRicAE")))));
        t = sostNumeriEDate(t, rs, chiave);
        const Variant importo = rs.LeggiCampo(chiave, QStringLiteral("ImportoDichIntenti"));
        t = UtilLib.SostTesto(t, QStringLiteral("§Importo§"),
                              Variant(UtilLib.ValVuoto(importo) ? QString()
                                                                : UtilLib.CreaMaschera(importo, giNumDecEuro,
                                                                                       QStringLiteral("#,##0"),
                                                                                       QStringLiteral("^"))));
        t = UtilLib.SostTesto(t, QStringLiteral("§DataDa§"), Variant(data(rs.LeggiCampo(chiave, QStringLiteral("DataDAIntenti")))));
        t = UtilLib.SostTesto(t, QStringLiteral("§DataA§"), Variant(data(rs.LeggiCampo(chiave, QStringLiteral("DataAIntenti")))));
        risultato += t;
    }
    return risultato;
}

// The built-in template: the exemption line once, then one line per declaration. With a receipt
// protocol on the first declaration the lines cite the protocols; the exemption line stays
// outside the repeated block either way, so that it is never written once per declaration.
QString modelloPredefinito(bool conProtocollo)
{
    const QString citazione = conProtocollo ? QStringLiteral("Protocollo ricezione agenzia delle entrate: §ProtRicez§")
                                            : QStringLiteral("Vostra dich. nr.§NrDich§ del  §DtDich§ - Nostra Reg. §NrRic§ del §DtRic§");
    // The line break sits inside M-UL, so it separates the copies and does not follow the last.
    // Two declarations give the exemption line, a break, the first citation, a break and the
    // second citation.
    return RigaEsenzione + Acapo + RigIni + citazione + QStringLiteral("§M-UL§") + Acapo + QStringLiteral("§/M-UL§") +
           RigFin;
}

// The clause starts with a space and ends after a complete condition, so callers can append it to
// a table name and add further " And" terms or an order to it.
QString selezione(const QString &gruppo, const QString &mastro, const QString &conto)
{
    return QStringLiteral(" Where Gruppo = ") + UtilLib.SqlVal(Variant(gruppo), 8) + QStringLiteral(" And Mastro = ") +
           UtilLib.SqlVal(Variant(mastro), 8) + QStringLiteral(" And Conto = ") + UtilLib.SqlVal(Variant(conto), 8);
}

// The result stays "NO" when the account has no row, or when it has neither a declaration text nor
// a positive NrPrgIntenti. A declaration text wins over the numbered fields. Only the four number
// and date placeholders are filled here; section marks are not processed.
QString stileVecchio(scDbRs &rs, const QString &gruppo, const QString &mastro, const QString &conto)
{
    const QString chiave = rs.ApriRs(
        DbConn, gsNomeConn, QString(),
        QStringLiteral("Select PianoConti.DicIntenti") +
            QStringLiteral(", PianoConti.NrPrgIntenti,PianoConti.DataRicComIntenti,PianoConti.NrDichIntenti,"
                           "PianoConti.DataDichIntenti,PianoConti.ImportoDichIntenti") +
            QStringLiteral(" from PianoConti") + selezione(gruppo, mastro, conto),
        Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
    QString risultato = QStringLiteral("NO");
    if (!rs.RsVuoto(chiave)) {
        const QString dicIntenti = rs.LeggiCampo(chiave, QStringLiteral("DicIntenti")).text();
        if (!dicIntenti.isEmpty()) {
            risultato = comune::leggiParam(QStringLiteral("Fat.MessDichIntenti")).text() + QLatin1Char(' ') + dicIntenti +
                        QLatin1Char(' ') +
                        LeggiPersonal(QStringLiteral("Fatture"), QStringLiteral("DichIntentiDopo"), Variant(QString())).text();
        } else if (UtilLib.ValLng(rs.LeggiCampo(chiave, QStringLiteral("NrPrgIntenti"))) > 0) {
            risultato = sostNumeriEDate(
                LeggiPersonal(QStringLiteral("Fatture"), QStringLiteral("DichIntentiTesto"), Variant(QString())).text(), rs,
                chiave);
        }
    }
    rs.ChiudiRs(chiave);
    return risultato;
}

}  // namespace

// Each pass removes one opening and one closing marker, so the text shrinks and the loop ends.
// From "a§M1§b§/M1§c" it makes "abc" when the section is kept and "ac" when it is not. An opening
// marker without a closing one stops the work and stays in the text.
QString TogliSezione(const QString &psTesto, const QString &psSezione, bool pbTieni)
{
    const QString apre = QStringLiteral("§") + psSezione + QStringLiteral("§");
    const QString chiude = QStringLiteral("§/") + psSezione + QStringLiteral("§");
    QString t = psTesto;
    for (;;) {
        const qsizetype a = t.indexOf(apre);
        if (a < 0)
            break;
        // The closing marker is looked for after the opening one: a stray closing marker before
        // it would otherwise put the opening marker back into the text, over and over.
        const qsizetype inizio = a + apre.size();
        const qsizetype c = t.indexOf(chiude, inizio);
        if (c < 0)
            break;
        t = t.left(a) + (pbTieni ? t.mid(inizio, c - inizio) : QString()) + t.mid(c + chiude.size());
    }
    return t;
}

QString TestoDichIntenti(const QString &psGruppo, const QString &psMastro, const QString &psConto,
                         const QString &psDicIntenti, const QString &psChiave, const QString &psTestoDefault,
                         const Variant &pvCodice)
{
    scDbRs rs;
    try {
        const int32_t codice = UtilLib.ValLng(pvCodice);
        QString sql = QStringLiteral("Select * from PdcDicIntenti") + selezione(psGruppo, psMastro, psConto);
        // A declaration asked for by code is cited whether it is active or not, since the Attivo
        // condition is added only when the code is 0.
        if (codice != 0)
            sql += QStringLiteral(" And PdcDicIntenti = ") + UtilLib.SqlVal(Variant(codice), 2);

        // The table is checked before it is queried, so a database without it goes to the older
        // fields instead of raising an error.
        bool righe = EsisteTabella(QStringLiteral("PdcDicIntenti")).toBool();
        if (righe) {
            // This probe runs before the Attivo condition is added. An account whose rows are all
            // inactive therefore ends with "NO" below and does not fall back to the older
            // PianoConti fields.
            const QString prova = rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false),
                                            Variant(int32_t(TipoRs::SolaLettura)));
            righe = !rs.RsVuoto(prova);
            rs.ChiudiRs(prova);
        }
        if (!righe)
            return stileVecchio(rs, psGruppo, psMastro, psConto);

        if (codice == 0)
            sql += QStringLiteral(" And Attivo = 'S'");
        // The order decides which row counts as first and last for the position sections, and
        // which one selects the built-in template.
        sql += QStringLiteral(" order by PdcDicIntenti");
        const QString chiave =
            rs.ApriRs(DbConn, gsNomeConn, QString(), sql, Variant(false), Variant(int32_t(TipoRs::SolaLettura)));
        if (rs.RsVuoto(chiave)) {
            rs.ChiudiRs(chiave);
            return QStringLiteral("NO");
        }
        const int n = rs.ContaRec(chiave);

        QString t;
        // Only the outer pair of marks is stripped, so a placeholder at either edge needs its own
        // besides: "§NrDich§" becomes the plain word NrDich, while "§§NrDich§§" becomes the
        // placeholder. The "£" handling is skipped for such a template.
        if (racchiuso(psDicIntenti, QChar(u'§'))) {
            t = psDicIntenti.mid(1, psDicIntenti.size() - 2);
        } else {
            t = LeggiPersonal(QStringLiteral("Fatture"), psChiave, Variant(QString())).text();
            if (t.isEmpty())
                t = psTestoDefault;
            if (t.isEmpty()) {
                rs.PrimoRec(chiave);
                t = modelloPredefinito(!rs.LeggiCampo(chiave, QStringLiteral("ProtRicezione")).text().isEmpty());
            }
            // The "£" section: the caller's text in its place, or its own text without the marks.
            const QString sostituto =
                racchiuso(psDicIntenti, QChar(u'£')) ? psDicIntenti.mid(1, psDicIntenti.size() - 2) : QString();
            // Only the first pair of "£" can be replaced: "A £b£ C" with the caller's "£x£"
            // becomes "A x C". Without a substitute every "£" is removed, giving "A b C". A
            // template with a single "£" is left as it is.
            const qsizetype primo = t.indexOf(QChar(u'£'));
            const qsizetype secondo = primo < 0 ? -1 : t.indexOf(QChar(u'£'), primo + 1);
            if (secondo >= 0) {
                if (sostituto.isEmpty())
                    t.remove(QChar(u'£'));
                else
                    t = t.left(primo) + sostituto + t.mid(secondo + 1);
            }
        }

        // These two depend only on the number of declarations, so they are settled on the whole
        // template and may also enclose text outside the repeated blocks or entire blocks.
        t = TogliSezione(t, QStringLiteral("M0"), n == 1);
        t = TogliSezione(t, QStringLiteral("Mn"), n > 1);

        QString risultato;
        // A template without block marks is itself the block, repeated whole for each declaration.
        if (!t.contains(RigIni)) {
            risultato = sostCampiDichIntenti(t, rs, chiave, n);
        } else {
            for (qsizetype p = t.indexOf(RigIni); p >= 0; p = t.indexOf(RigIni)) {
                const qsizetype q = t.indexOf(RigFin, p);
                if (q < 0) {
                    risultato += sostCampiDichIntenti(t, rs, chiave, n);
                    // The remainder has just been written as a block, so it is emptied to keep the
                    // final append from adding it again.
                    t.clear();
                    break;
                }
                // Text outside the blocks is copied once and unfilled: row placeholders and
                // position sections work only inside a block.
                risultato += t.left(p);
                risultato += sostCampiDichIntenti(t.mid(p + RigIni.size(), q - p - RigIni.size()), rs, chiave, n);
                // Dropping the part already handled makes the next search start after this block,
                // so text brought in by field values is never searched for block marks.
                t = t.mid(q + RigFin.size());
            }
            risultato += t;
        }
        rs.ChiudiRs(chiave);
        return risultato;
    } catch (const VbError &e) {
        MsgErrfrm(Variant(e.descrizione()), Variant(int32_t(e.numero())));
        return QString();
    }
}
