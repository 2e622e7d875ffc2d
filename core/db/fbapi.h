#pragma once

// Firebird's C++ interface, for the database folder only.
#include <firebird/Interface.h>

#include "core/db/dberror.h"

namespace FbApi {
Firebird::IMaster *master();
Firebird::IUtil *util();
// Converts a Firebird exception into the program's database error.
DbError toDbError(const Firebird::FbException &e);

// The owner of one interface handle: releases it (dispose() for the
// disposable ones: builders, status) when the scope ends, on every error
// path. A call that ends a handle on success (close, commit, rollback, free,
// detach) also releases it: forget() it right after such a call.
template <typename T> class Owned
{
public:
    explicit Owned(T *handle = nullptr) : m_handle(handle) {}
    ~Owned() { reset(); }
    Owned(Owned &&other) noexcept : m_handle(other.forget()) {}
    Owned &operator=(Owned &&other) noexcept
    {
        if (this != &other)
            reset(other.forget());
        return *this;
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

    T *get() const { return m_handle; }
    T *operator->() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Gives the handle up without releasing it.
    T *forget()
    {
        T *handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void reset(T *handle = nullptr)
    {
        T *old = m_handle;
        m_handle = handle;
        if (!old)
            return;
        if constexpr (requires(T *h) { h->release(); })
            old->release();
        else
            old->dispose();
    }

private:
    T *m_handle;
};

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
