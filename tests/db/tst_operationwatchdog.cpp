// The watchdog that cuts a hung server's connection, on plain sockets of the
// test's own: a receive that would wait for ever returns once the bound is
// over, and a descriptor number that now belongs to another socket is left
// alone.
#include "core/db/operationwatchdog.h"

#include <QtTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AttachmentSocket attachmentSocket(int fd)
{
    struct stat st;
    fstat(fd, &st);
    return {fd, st.st_ino};
}

// Both ends closed with the object.
struct SocketPair
{
    int fd[2] = {-1, -1};
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~SocketPair()
    {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
    SocketPair(const SocketPair &) = delete;
    SocketPair &operator=(const SocketPair &) = delete;
};

// Waits for data on fd; 0 once the socket is shut down.
ssize_t receive(int fd)
{
    char c;
    return recv(fd, &c, 1, 0);
}

} // namespace

class TestOperationWatchdog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockedReceiveReturnsOnceTheBoundIsOver()
    {
        SocketPair verbindung;
        QVERIFY(verbindung.fd[0] >= 0);
        OperationWatchdog watchdog;
        watchdog.watch({attachmentSocket(verbindung.fd[0])}, 1);
        QVERIFY(!watchdog.hasCut());
        {
            const OperationWatchdog::Guard guard(watchdog);
            QCOMPARE(receive(verbindung.fd[0]), ssize_t(0));
        }
        QVERIFY(watchdog.hasCut());
        QCOMPARE(watchdog.timeoutSeconds(), 1);
        // A new attachment starts uncut.
        SocketPair neu;
        watchdog.watch({attachmentSocket(neu.fd[0])}, 1);
        QVERIFY(!watchdog.hasCut());
    }

    void reusedDescriptorIsLeftAlone()
    {
        SocketPair alt;
        const AttachmentSocket veraltet = attachmentSocket(alt.fd[0]);
        // The client closed its socket and the number now names another one.
        SocketPair fremd;
        QVERIFY(dup2(fremd.fd[0], veraltet.fd) == veraltet.fd);
        SocketPair beobachtet;
        OperationWatchdog watchdog;
        watchdog.watch({veraltet, attachmentSocket(beobachtet.fd[0])}, 1);
        {
            const OperationWatchdog::Guard guard(watchdog);
            // Returns when the watchdog has cut.
            QCOMPARE(receive(beobachtet.fd[0]), ssize_t(0));
        }
        QVERIFY(watchdog.hasCut());
        // The foreign socket still carries data both ways.
        QCOMPARE(send(fremd.fd[1], "x", 1, MSG_NOSIGNAL), ssize_t(1));
        QCOMPARE(receive(veraltet.fd), ssize_t(1));
        QCOMPARE(send(veraltet.fd, "y", 1, MSG_NOSIGNAL), ssize_t(1));
        QCOMPARE(receive(fremd.fd[1]), ssize_t(1));
    }

    void onlyTcpSocketsOpenedDuringTheCallAreClaimed()
    {
        const int vorher = socket(AF_INET, SOCK_STREAM, 0);
        int tcp = -1;
        int lokal[2] = {-1, -1};
        const std::vector<AttachmentSocket> neu = AttachmentSocket::openedDuring([&] {
            tcp = socket(AF_INET, SOCK_STREAM, 0);
            socketpair(AF_UNIX, SOCK_STREAM, 0, lokal);
        });
        const AttachmentSocket erwartet = attachmentSocket(tcp);
        for (int fd : {vorher, tcp, lokal[0], lokal[1]})
            close(fd);
        QCOMPARE(neu.size(), size_t(1));
        QCOMPARE(neu.front().fd, erwartet.fd);
        QCOMPARE(neu.front().inode, erwartet.inode);
    }
};

QTEST_GUILESS_MAIN(TestOperationWatchdog)
#include "tst_operationwatchdog.moc"
