#pragma once

#include "core/db/dberror.h"
#include "core/store/ergebnis.h"

#include <type_traits>
#include <utility>

// Inside the store only (layers above include no core/db header): how a
// database failure reaches the layers above. The text stays the database
// layer's German message.
Fehler fehlerAus(const DbError &e);

namespace detail {
template <typename T>
struct AlsErgebnis
{
    using Typ = Ergebnis<T>;
};
template <typename T>
struct AlsErgebnis<Ergebnis<T>>
{
    using Typ = Ergebnis<T>;
};
} // namespace detail

// Runs the work of one store operation and hands its value, or the failure
// it threw, on as a result: nothing thrown leaves the store. Work that
// refuses by itself returns an Ergebnis, which is passed on as it is.
template <typename Arbeit>
auto abfangen(Arbeit &&arbeit) -> typename detail::AlsErgebnis<std::invoke_result_t<Arbeit>>::Typ
{
    using T = std::invoke_result_t<Arbeit>;
    try {
        if constexpr (std::is_void_v<T>) {
            std::forward<Arbeit>(arbeit)();
            return {};
        } else {
            return std::forward<Arbeit>(arbeit)();
        }
    } catch (const DbError &e) {
        return fehlerAus(e);
    }
}

// A refusal of the store itself, with its reason.
inline Fehler abgelehnt(const QString &text)
{
    return Fehler{FehlerArt::Abgelehnt, text};
}

// For the store's composite work that calls another store operation inside
// its own transaction: the value, or the failure thrown again so that the
// enclosing work rolls back and reports it.
template <typename T>
T wertOderWerfen(Ergebnis<T> ergebnis)
{
    if (!ergebnis)
        throw DbError(ergebnis.text(), 0, 0, ergebnis.art() == FehlerArt::Verbindung);
    return std::move(ergebnis).wert();
}

inline void wertOderWerfen(const Ergebnis<void> &ergebnis)
{
    if (!ergebnis)
        throw DbError(ergebnis.text(), 0, 0, ergebnis.art() == FehlerArt::Verbindung);
}
