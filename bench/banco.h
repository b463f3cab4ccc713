// What the timed programs share: the clock, the transactions of a fixed number of rows and the
// options "--name value" on the command line (banco_azienda.h adds the company databases).
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <vector>

namespace banco {

using Orologio = std::chrono::steady_clock;

inline double secondiDa(Orologio::time_point inizio)
{
    return std::chrono::duration<double>(Orologio::now() - inizio).count();
}

// The middle value of a series of measures (the mean of the two middle ones for an even count).
inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class F>
double secondi(F &&f)
{
    const auto inizio = Orologio::now();
    f();
    return secondiDa(inizio);
}

// riga(i) for i from 0 to n - 1, in transactions of `lotto` rows (the last may be shorter), each
// opened by inizia() and closed by conferma().
template <class I, class C, class R>
void aLotti(long n, long lotto, I &&inizia, C &&conferma, R &&riga)
{
    for (long i = 0; i < n; ++i) {
        if (i % lotto == 0)
            inizia();
        riga(i);
        if (i % lotto == lotto - 1 || i == n - 1)
            conferma();
    }
}

// The whole-number options "--name N" and "--motore name" (argument 0 is the program).
struct OpzioneIntera {
    const char *nome;
    int *valore;
};
inline void leggiOpzioni(const QStringList &a, std::initializer_list<OpzioneIntera> interi, QString &motore)
{
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--motore")) {
            motore = a[i + 1];
            continue;
        }
        for (const OpzioneIntera &o : interi)
            if (a[i] == QLatin1String(o.nome))
                *o.valore = a[i + 1].toInt();
    }
}

}  // namespace banco
