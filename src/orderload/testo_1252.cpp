/*
 * Converts Windows-1252 bytes to text and back, and cuts decoded text into lines. FileRighe holds
 * the whole file in memory: apri decodes and splits it, and leggiRiga then only moves m_pos along
 * the stored lines. Both directions share kAlti, so decoding a byte and encoding the result gives
 * the same byte again.
 */
#include "orderload/testo_1252.h"

#include <QFile>

namespace {

// 0x80 to 0x9F: where Windows-1252 differs from Latin-1. 0 marks the undefined bytes.
constexpr char16_t kAlti[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

QString Decodifica1252(const QByteArray &dati)
{
    QString r;
    r.resize(dati.size());
    QChar *out = r.data();
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const auto b = static_cast<unsigned char>(dati[i]);
        char16_t c = b;
        if (b >= 0x80 && b <= 0x9F && kAlti[b - 0x80] != 0)
            c = kAlti[b - 0x80];
        out[i] = QChar(c);
    }
    return r;
}

QByteArray Codifica1252(const QString &testo)
{
    QByteArray r;
    r.reserve(testo.size());
    for (QChar ch : testo) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            r.append(static_cast<char>(c));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i) {
            // A zero entry matches only the control character of its own number, so U+0081 goes
            // back to byte 0x81. U+0080 finds 0x20AC in its slot, matches nothing and stays "?".
            if ((kAlti[i] != 0 && kAlti[i] == c) || (kAlti[i] == 0 && c == 0x80 + i)) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        }
        r.append(byte);
    }
    return r;
}

QStringList DividiRighe(const QString &testo, FineRiga fine)
{
    QStringList righe;
    qsizetype inizio = 0;
    const qsizetype n = testo.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool lf = testo[i] == QLatin1Char('\n');
        if (testo[i] != QLatin1Char('\r') && !(lf && fine == FineRiga::Qualunque))
            continue;
        // CR LF is one line end, so its LF is stepped over below: "A", CR, LF, "B" gives two lines
        // under either rule, with no empty one between.
        const bool crlf = !lf && i + 1 < n && testo[i + 1] == QLatin1Char('\n');
        righe << testo.mid(inizio, i - inizio);
        if (crlf)
            ++i;
        inizio = i + 1;
    }
    if (inizio < n)
        righe << testo.mid(inizio);
    return righe;
}

bool FileRighe::apri(const QString &percorso, FineRiga fine)
{
    // Done before the open, so that a failed open leaves no lines of the previous file to be read.
    chiudi();
    m_percorso = percorso;
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    m_righe = DividiRighe(Decodifica1252(f.readAll()), fine);
    return true;
}

QString FileRighe::leggiRiga()
{
    return fine() ? QString() : m_righe[m_pos++];
}

void FileRighe::chiudi()
{
    m_righe.clear();
    m_pos = 0;
}
