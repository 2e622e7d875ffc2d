#include "core/db/fbapi.h"

#include <QByteArray>

namespace FbApi {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

DbError toDbError(const Firebird::FbException &e)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, e.getStatus());
    const intptr_t *errors = e.getStatus()->getErrors();
    long gds = 0;
    if (errors && errors[0] == isc_arg_gds)
        gds = static_cast<long>(errors[1]);
    int sqlCode = 0;
    if (errors)
        sqlCode = isc_sqlcode(errors);
    return DbError(QString::fromUtf8(buffer).trimmed(), sqlCode, gds);
}

} // namespace FbApi

bool DbError::isLockConflict() const
{
    return m_gdsCode == isc_lock_conflict || m_gdsCode == isc_update_conflict || m_gdsCode == isc_deadlock
        || m_message.contains(QLatin1String("lock conflict"));
}

bool DbError::isConnectionLost() const
{
    return m_gdsCode == isc_network_error || m_gdsCode == isc_net_read_err || m_gdsCode == isc_net_write_err
        || m_gdsCode == isc_lost_db_connection || m_gdsCode == isc_conn_lost || m_gdsCode == isc_shutdown
        || m_gdsCode == isc_att_shutdown;
}
