#pragma once

// Firebird's C++ interface, for the database folder only.
#include <firebird/Interface.h>

#include "core/db/dberror.h"

namespace FbApi {
Firebird::IMaster *master();
Firebird::IUtil *util();
// Converts a Firebird exception into the program's database error.
DbError toDbError(const Firebird::FbException &e);

// One status vector that throws on error, disposed with the object.
class Status : public Firebird::ThrowStatusWrapper
{
public:
    Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
};
}
