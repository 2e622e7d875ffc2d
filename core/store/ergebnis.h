#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why an operation of the store failed.
enum class FehlerArt {
    Datenbank,   // the database refused (its message says why)
    Sperre,      // another user holds the row
    Verbindung,  // the connection was lost; it is rebuilt for the next operation
    KeinRecht,   // the user may not change data (the program or the server refused)
    Geaendert,   // another user changed the row since it was loaded; nothing written
    Geloescht,   // the row is gone (another user deleted it); nothing written
    Abgelehnt,   // the store refused the request itself (the text says why)
};

// A failure as the layers above the store see it: its kind and a German text
// for the user.
struct Fehler
{
    FehlerArt art = FehlerArt::Datenbank;
    QString text;
};

// The text of a result without failure.
inline const QString &keinText()
{
    static const QString leer;
    return leer;
}

// What an operation of the store came to: its value or why it failed. The
// store throws nothing across its border; callers test the result.
template <typename T>
class [[nodiscard]] Ergebnis
{
public:
    Ergebnis(T wert) : m_inhalt(std::in_place_index<0>, std::move(wert)) {}
    Ergebnis(Fehler fehler) : m_inhalt(std::in_place_index<1>, std::move(fehler)) {}

    bool ok() const { return m_inhalt.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on success.
    T &wert() & { return std::get<0>(m_inhalt); }
    const T &wert() const & { return std::get<0>(m_inhalt); }
    T &&wert() && { return std::get<0>(std::move(m_inhalt)); }
    T *operator->() { return &wert(); }
    const T *operator->() const { return &wert(); }
    T &operator*() & { return wert(); }
    const T &operator*() const & { return wert(); }
    T wertOder(T ersatz) const { return ok() ? wert() : std::move(ersatz); }

    // Only on failure.
    const Fehler &fehler() const { return std::get<1>(m_inhalt); }
    FehlerArt art() const { return fehler().art; }
    // The failure's text; empty on success.
    const QString &text() const { return ok() ? keinText() : fehler().text; }

private:
    std::variant<T, Fehler> m_inhalt;
};

template <>
class [[nodiscard]] Ergebnis<void>
{
public:
    Ergebnis() = default;
    Ergebnis(Fehler fehler) : m_fehler(std::move(fehler)) {}

    bool ok() const { return !m_fehler; }
    explicit operator bool() const { return ok(); }

    // Only on failure.
    const Fehler &fehler() const { return *m_fehler; }
    FehlerArt art() const { return m_fehler->art; }
    // The failure's text; empty on success.
    const QString &text() const { return ok() ? keinText() : m_fehler->text; }

private:
    std::optional<Fehler> m_fehler;
};

// Only whether an operation succeeded, and why not.
template <typename T>
Ergebnis<void> ohneWert(const Ergebnis<T> &ergebnis)
{
    if (!ergebnis)
        return ergebnis.fehler();
    return {};
}
