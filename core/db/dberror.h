#pragma once

#include <QString>
#include <stdexcept>

// A database failure, carrying the database's own message (and its SQL error
// code where there is one).
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, int sqlCode = 0, long gdsCode = 0, bool connectionLost = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_gdsCode(gdsCode),
          m_connectionLost(connectionLost)
    {
    }

    const QString &message() const { return m_message; }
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
    int m_sqlCode;
    long m_gdsCode;
    bool m_connectionLost;
};
