#include "platform/errors.h"

VbError::VbError(long numero, QString descrizione, QString origine)
    : m_numero(numero), m_descrizione(std::move(descrizione)), m_origine(std::move(origine))
{
    m_what = QStringLiteral("Errore %1: %2").arg(m_numero).arg(m_descrizione).toStdString();
}

QString descrizioneErrore(long numero)
{
    switch (numero) {
    case ErrNum::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case ErrNum::Overflow: return QStringLiteral("Overflow");
    case ErrNum::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case ErrNum::DivisionByZero: return QStringLiteral("Division by zero");
    case ErrNum::TypeMismatch: return QStringLiteral("Type mismatch");
    case ErrNum::FileNotFound: return QStringLiteral("File not found");
    case ErrNum::InvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case ErrNum::ObjectRequired: return QStringLiteral("Object required");
    case ErrNum::NoCurrentRecord: return QStringLiteral("No current record.");
    case ErrNum::DuplicateKey: return QStringLiteral("The changes you requested to the table were not successful because they would create duplicate values in the index, primary key, or relationship.");
    case ErrNum::WrongPassword: return QStringLiteral("Not a valid password.");
    case ErrNum::Cancelled: return QStringLiteral("Operation canceled by user.");
    case ErrNum::ServerCallFailed: return QStringLiteral("ODBC--call failed.");
    case ErrNum::RowChanged: return QStringLiteral("The database engine stopped the process because you and another user are attempting to change the same data at the same time.");
    case ErrNum::RowLocked: return QStringLiteral("Couldn't update; currently locked.");
    case ErrNum::ItemNotFound: return QStringLiteral("Item not found in this collection.");
    case ErrNum::RelatedRecordRequired: return QStringLiteral("You cannot add or change a record because a related record is required.");
    case ErrNum::RequiredField: return QStringLiteral("Field cannot contain a Null value.");
    case ErrNum::ValidationRule: return QStringLiteral("The value violates a validation rule of the table.");
    case ErrNum::UnrecognisedFormat: return QStringLiteral("Unrecognized database format.");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void sollevaErrore(long numero, const QString &origine)
{
    throw VbError(numero, descrizioneErrore(numero), origine);
}
