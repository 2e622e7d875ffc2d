#pragma once

#include <functional>
#include <sys/types.h>
#include <vector>

// A TCP socket that the Firebird client opened for one attachment. The client
// does not hand its sockets out, so they are found by comparing the process's
// open sockets before and after the attach; the inode tells the socket apart
// from a later one that reuses the descriptor number.
struct AttachmentSocket
{
    int fd = -1;
    ino_t inode = 0;

    // The TCP sockets that came into being while call ran. Attaches of all
    // connections run one at a time here, so that none claims another's socket.
    static std::vector<AttachmentSocket> openedDuring(const std::function<void()> &call);

    // Shuts both directions down, so that a call blocked on the socket returns.
    // Does nothing (false) when the descriptor is no longer this socket.
    bool shutDown() const;
};
