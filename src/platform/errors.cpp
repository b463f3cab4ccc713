/*
 * Builds the exception that carries a run-time error and supplies the Italian text that goes with
 * its number. Code with its own wording constructs VbError directly, while sollevaErrore looks the
 * text up through descrizioneErrore and throws. The number is the part to compare against ErrNum;
 * the text is for reading only.
 */
#include "platform/errors.h"

VbError::VbError(long numero, QString descrizione, QString origine)
    : m_numero(numero), m_descrizione(std::move(descrizione)), m_origine(std::move(origine))
{
    // Composed here because what() hands out a pointer into m_what, which must live as long as the
    // exception. The members are read, not the parameters, whose strings have been moved from. The
    // number goes in first, so a "%1" inside the description stays as written. Number 13 with its
    // standard text gives "Errore 13: Tipo di dato non corrispondente".
    m_what = QStringLiteral("Errore %1: %2").arg(m_numero).arg(m_descrizione).toStdString();
}

QString descrizioneErrore(long numero)
{
    // The user reads these in the message window, so they are in the users' language.
    switch (numero) {
    case ErrNum::InvalidProcedureCall: return QStringLiteral("Chiamata o argomento non validi");
    case ErrNum::Overflow: return QStringLiteral("Valore fuori dai limiti (overflow)");
    case ErrNum::SubscriptOutOfRange: return QStringLiteral("Indice fuori dall'intervallo");
    case ErrNum::DivisionByZero: return QStringLiteral("Divisione per zero");
    case ErrNum::TypeMismatch: return QStringLiteral("Tipo di dato non corrispondente");
    case ErrNum::FileNotFound: return QStringLiteral("File non trovato");
    case ErrNum::InvalidUseOfNull: return QStringLiteral("Uso non valido di un valore nullo");
    case ErrNum::ObjectRequired: return QStringLiteral("Oggetto richiesto");
    case ErrNum::NoCurrentRecord: return QStringLiteral("Nessun record corrente");
    case ErrNum::DuplicateKey: return QStringLiteral("Il record non è stato salvato: la sua chiave esiste già");
    case ErrNum::WrongPassword: return QStringLiteral("Password non valida");
    case ErrNum::Cancelled: return QStringLiteral("Operazione annullata dall'utente");
    case ErrNum::ServerCallFailed: return QStringLiteral("Chiamata al server del database non riuscita");
    case ErrNum::RowChanged: return QStringLiteral("Il record è stato modificato da un altro utente");
    case ErrNum::RowLocked: return QStringLiteral("Il record è bloccato da un altro utente");
    case ErrNum::ItemNotFound: return QStringLiteral("Elemento non trovato");
    case ErrNum::RelatedRecordRequired: return QStringLiteral("Il record non è stato salvato: manca il record collegato");
    case ErrNum::RequiredField: return QStringLiteral("Il record non è stato salvato: un campo obbligatorio è vuoto");
    case ErrNum::ValidationRule: return QStringLiteral("Il record non è stato salvato: un valore non rispetta una regola");
    case ErrNum::UnrecognisedFormat: return QStringLiteral("Formato del database non riconosciuto");
    // A number without a case above still gets a readable text, so sollevaErrore never throws with
    // an empty description.
    default: return QStringLiteral("Errore definito dall'applicazione");
    }
}

void sollevaErrore(long numero, const QString &origine)
{
    throw VbError(numero, descrizioneErrore(numero), origine);
}
