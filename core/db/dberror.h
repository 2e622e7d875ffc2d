#pragma once

#include <QString>
#include <stdexcept>

// A database failure: the message for the user (German for the failures users
// meet, with the engine's text appended as "Technische Angabe"), the engine's
// own text and its SQL error code where there is one.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, int sqlCode = 0, long gdsCode = 0, bool connectionLost = false,
                     const QString &engineText = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_engineText(engineText), m_sqlCode(sqlCode),
          m_gdsCode(gdsCode), m_connectionLost(connectionLost)
    {
    }

    const QString &message() const { return m_message; }
    // The engine's own text (English), empty for the program's own messages.
    const QString &engineText() const { return m_engineText; }
    int sqlCode() const { return m_sqlCode; }
    // Firebird's primary error code (isc_...), 0 when unknown.
    long gdsCode() const { return m_gdsCode; }

    bool isLockConflict() const;
    // The server refused the statement for want of a privilege.
    bool isPermissionDenied() const;
    // The server cannot be reached or the attachment died (network error,
    // server stopped, connection shut down). Also recognised from the message
    // alone, since some layers pass errors on as text.
    bool isConnectionLost() const;

private:
    QString m_message;
    QString m_engineText;
    int m_sqlCode;
    long m_gdsCode;
    bool m_connectionLost;
};
