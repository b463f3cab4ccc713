// Errors of the program: one exception type with number, description and source, and the
// "errors ignored" helper for the stretches where a failing step must not stop the next one.
#pragma once

#include <QString>
#include <exception>
#include <string>

// Run-time error numbers the program raises itself or compares against.
namespace ErrNum {
constexpr long Overflow = 6;
constexpr long DivisionByZero = 11;
constexpr long TypeMismatch = 13;
constexpr long InvalidProcedureCall = 5;
constexpr long SubscriptOutOfRange = 9;
constexpr long InvalidUseOfNull = 94;
constexpr long FileNotFound = 53;
constexpr long ObjectRequired = 424;
constexpr long DuplicateKey = 3022;
constexpr long WrongPassword = 3031;
constexpr long Cancelled = 3059;
constexpr long ServerCallFailed = 3146;
constexpr long RowChanged = 3197;
constexpr long RowLocked = 3260;
constexpr long UnrecognisedFormat = 3343;
constexpr long NoCurrentRecord = 3021;
constexpr long ItemNotFound = 3265;
constexpr long AmbiguousField = 3079;
constexpr long RelatedRecordRequired = 3201;
constexpr long RequiredField = 3314;
constexpr long ValidationRule = 3317;
}  // namespace ErrNum

class VbError : public std::exception {
public:
    VbError(long numero, QString descrizione, QString origine = {});

    long numero() const { return m_numero; }
    const QString &descrizione() const { return m_descrizione; }
    const QString &origine() const { return m_origine; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    long m_numero;
    QString m_descrizione;
    QString m_origine;
    std::string m_what;
};

// Standard description of a run-time error number, in Italian for the message window.
QString descrizioneErrore(long numero);

// Raises the error with its standard description.
[[noreturn]] void sollevaErrore(long numero, const QString &origine = {});

// The error state of an "errors ignored" stretch. Each step runs through run(); a step that
// raises leaves its error here and the next step still runs. A later test sees the last error
// since clear() was called, as the program's routines expect.
class ErroriIgnorati {
public:
    template <class F>
    bool run(F &&step)
    {
        try {
            step();
            return true;
        } catch (const VbError &e) {
            m_numero = e.numero();
            m_descrizione = e.descrizione();
            m_origine = e.origine();
        } catch (const std::exception &e) {
            m_numero = 440;  // an error from outside the program's own numbering
            m_descrizione = QString::fromUtf8(e.what());
            m_origine.clear();
        }
        return false;
    }
    template <class F>
    bool operator()(F &&step) { return run(static_cast<F &&>(step)); }

    bool pending() const { return m_numero != 0; }
    long numero() const { return m_numero; }
    const QString &descrizione() const { return m_descrizione; }
    const QString &origine() const { return m_origine; }
    void clear()
    {
        m_numero = 0;
        m_descrizione.clear();
        m_origine.clear();
    }
    // Raises the pending error again (a stretch that ends by reporting what went wrong).
    void rethrow() const
    {
        if (m_numero != 0)
            throw VbError(m_numero, m_descrizione, m_origine);
    }

private:
    long m_numero = 0;
    QString m_descrizione;
    QString m_origine;
};
