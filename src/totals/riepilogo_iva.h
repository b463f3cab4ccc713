// The VAT summary of a document footer: per VAT key (scIva), per account within the key
// (scControP) and per cost-centre/competence component within the account (scControPCDCComp),
// each level carrying the same eighteen amounts. Collections keep the order in which keys were
// added and compare keys without regard to case; reading an absent key or adding a present one
// raises, which ends the footer run that asked.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "platform/variant.h"

// The key under which charges still to be spread over the goods' VAT keys wait; never stored.
inline const QString ChiaveDaRipartire = QStringLiteral("~§~Ç");

// The eighteen amounts every level of the summary carries.
struct ImportiIva {
    Currency odImpon, odImpos, odMerce, odTotImpoImpos, odIvaOmaggioT, odImpOmaggioT;
    Currency odSVal, odSValPerSco, odScoPagam;
    Currency odSValOmaggio, odSValOmaggioPerSco, odScoPagamOmaggio, odSValOmaggioT;
    Currency odSValSpese, odSValSpesePerSco, odScoPagamSpese;
    Currency odSValIvSpese, odSValIvSpesePerSco;
};
using ImportoIva = Currency ImportiIva::*;

// A keyed collection in order of addition; keys compared by Unicode case folding.
template <class T>
class CollChiavi {
public:
    bool esiste(const QString &chiave) const { return m_indice.contains(chiave.toCaseFolded()); }
    T &operator()(const QString &chiave) const
    {
        auto it = m_indice.constFind(chiave.toCaseFolded());
        if (it == m_indice.cend())
            throw VbError(ErrNum::InvalidProcedureCall,
                          QStringLiteral("Chiave \"%1\" non presente nel riepilogo IVA").arg(chiave),
                          QStringLiteral("scIve"));
        return *m_elementi[size_t(*it)];
    }
    T &aggiungi(const QString &chiave, std::unique_ptr<T> elemento)
    {
        const QString k = chiave.toCaseFolded();
        if (m_indice.contains(k))
            throw VbError(457, QStringLiteral("Chiave \"%1\" già presente nel riepilogo IVA").arg(chiave),
                          QStringLiteral("scIve"));
        m_indice.insert(k, qsizetype(m_elementi.size()));
        m_elementi.push_back(std::move(elemento));
        return *m_elementi.back();
    }
    void rimuovi(const QString &chiave)
    {
        auto it = m_indice.find(chiave.toCaseFolded());
        if (it == m_indice.end())
            return;
        const qsizetype pos = *it;
        m_elementi.erase(m_elementi.begin() + pos);
        m_indice.erase(it);
        for (auto &v : m_indice)
            if (v > pos)
                --v;
    }
    void svuota()
    {
        m_elementi.clear();
        m_indice.clear();
    }
    int conta() const { return int(m_elementi.size()); }
    bool vuota() const { return m_elementi.empty(); }
    T &elemento(int i) const { return *m_elementi[size_t(i)]; }

    // Walks in the order of addition.
    struct Iter {
        typename std::vector<std::unique_ptr<T>>::const_iterator it;
        T &operator*() const { return **it; }
        Iter &operator++() { ++it; return *this; }
        bool operator!=(const Iter &o) const { return it != o.it; }
    };
    Iter begin() const { return Iter{m_elementi.cbegin()}; }
    Iter end() const { return Iter{m_elementi.cend()}; }

private:
    std::vector<std::unique_ptr<T>> m_elementi;
    QHash<QString, qsizetype> m_indice;
};

class scControPCDCComp : public ImportiIva {
public:
    QString osKey;
    QString osCentroDiCosto;
    QString osCompetenza;
};

class scControP : public ImportiIva {
public:
    QString osConto;
    CollChiavi<scControPCDCComp> ocCdcCompetenza;

    const QString &osIndex() const { return osConto; }
    bool obCdcCompEsiste(const QString &psCentroDiCosto, const QString &psCompetenza) const;
    void AddCdcComp(const QString &psCentroDiCosto, const QString &psCompetenza);
    scControPCDCComp &ogCdcComp(const QString &psCentroDiCosto, const QString &psCompetenza) const;
};

class scIva : public ImportiIva {
public:
    QString osIva;
    QString osDescrizione, osDescrMemo, osDescrLunga, osTipoIva;
    bool obIvaEsente = false;
    Currency odAliquota;
    bool obForzato = false;
    Currency odBaseScoPagam, odTotScoPagam;
    QString osApplBolloEse;
    Currency odIncid;
    Currency odValIvScorp;
    Currency odSpeseRipart;
    CollChiavi<scControP> ocCollControPte;
    int16_t oiNumSconti = 0;
    Currency odSpeseAccRiga;
    bool obIvaBolli = false;

    const QString &osIndex() const { return osIva; }
    void setOsIndex(const QString &v) { osIva = v; }

    // An amount of an account (pbConto true) or of that account's component (false).
    Currency &odCP(const QString &psConto, bool pbConto, const QString &psCentroDiCosto,
                   const QString &psCompetenza, ImportoIva importo) const;
    // Adds to the account's amount and to its component's.
    void aggiungiCP(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza,
                    ImportoIva importo, Currency valore) const;

    bool obCPEsiste(const QString &psConto) const { return ocCollControPte.esiste(psConto); }
    bool obCdcCompEsiste(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza) const
    {
        return ocCollControPte(psConto).obCdcCompEsiste(psCentroDiCosto, psCompetenza);
    }
    void CPClear() { ocCollControPte.svuota(); }
    void AddControP(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza);
    void AddCdcComp(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza)
    {
        ocCollControPte(psConto).AddCdcComp(psCentroDiCosto, psCompetenza);
    }
    // Makes sure the account and its component exist (the way every posting step begins).
    void assicuraControP(const QString &psConto, const QString &psCentroDiCosto, const QString &psCompetenza);
    scControP &ogControp(const QString &psControP) const { return ocCollControPte(psControP); }
    scControPCDCComp &ogCdcComp(const QString &psControP, const QString &psCentroDiCosto,
                                const QString &psCompetenza) const
    {
        return ocCollControPte(psControP).ogCdcComp(psCentroDiCosto, psCompetenza);
    }

    // Goods after each discount step of the key (indices 1..oiNumSconti).
    void PrepMerceSco(int16_t piIndSconto);
    double odMerceSco(int16_t piIndSconto) const;
    void setOdMerceSco(int16_t piIndSconto, double pdImpScontato);

private:
    std::vector<double> madMerceSco = std::vector<double>(1, 0.0);
};

class scIve {
public:
    CollChiavi<scIva> ocCollIva;

    bool obEsiste(const QString &psIva) const { return ocCollIva.esiste(psIva); }
    void Clear() { ocCollIva.svuota(); }
    scIva &AddIva(const QString &psIva);
    scIva &ogIva(const QString &psIva) const { return ocCollIva(psIva); }
    // The key's amount, read and written in place (the forwarding properties).
    Currency &importo(const QString &psIva, ImportoIva i) const { return ocCollIva(psIva).*i; }

    int16_t oiNumSconti(const QString &psIva) const { return ocCollIva(psIva).oiNumSconti; }
    double odMerceSco(const QString &psIva, int16_t piIndSconto) const
    {
        return ocCollIva(psIva).odMerceSco(piIndSconto);
    }
    void setOdMerceSco(const QString &psIva, int16_t piIndSconto, double pdImpScontato) const
    {
        ocCollIva(psIva).setOdMerceSco(piIndSconto, pdImpScontato);
    }
    void PrepMerceSco(const QString &psIva, int16_t piIndSconto) const { ocCollIva(psIva).PrepMerceSco(piIndSconto); }
};
