/*
 * Finds the TCP sockets that a call opened by listing the process's socket descriptors before and
 * after it. Each socket is identified by its descriptor number and inode. shutDown later acts only
 * if the descriptor still has that inode.
 */
#include "core/db/attachmentsocket.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// Only stream sockets of the IPv4 or IPv6 family count; Unix-domain and datagram sockets are left
// out.
bool isTcp(int fd)
{
    int type = 0;
    int domain = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    length = sizeof domain;
    return getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 && (domain == AF_INET || domain == AF_INET6);
}

// Without /proc the list is empty and the connection goes unwatched.
std::vector<AttachmentSocket> openTcpSockets()
{
    std::vector<AttachmentSocket> sockets;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return sockets;
    const int own = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not plain numbers, such as "." and "..", and the descriptor that
        // opendir itself holds open.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat st;
        if (fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode) && isTcp(static_cast<int>(fd)))
            sockets.push_back({static_cast<int>(fd), st.st_ino});
    }
    closedir(dir);
    return sockets;
}

bool same(const AttachmentSocket &a, const AttachmentSocket &b)
{
    return a.fd == b.fd && a.inode == b.inode;
}

} // namespace

std::vector<AttachmentSocket> AttachmentSocket::openedDuring(const std::function<void()> &call)
{
    static std::mutex attaching;
    // Serialised, so that two concurrent calls cannot each see the other's new sockets as their
    // own.
    const std::lock_guard<std::mutex> lock(attaching);
    const std::vector<AttachmentSocket> before = openTcpSockets();
    call();
    std::vector<AttachmentSocket> added = openTcpSockets();
    // A socket stays in the result only if no socket in the first listing had both the same
    // descriptor and the same inode.
    std::erase_if(added, [&](const AttachmentSocket &s) {
        return std::any_of(before.begin(), before.end(), [&](const AttachmentSocket &b) { return same(s, b); });
    });
    return added;
}

bool AttachmentSocket::shutDown() const
{
    struct stat st;
    // A closed descriptor, or one reused by another file or socket, has a different inode or fails
    // fstat, so it is left untouched.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_ino != inode)
        return false;
    return shutdown(fd, SHUT_RDWR) == 0;
}
