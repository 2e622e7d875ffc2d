#pragma once

#include <QString>

#include <optional>

class Anmeldedaten;

// What fluvdb tells its caller: results line by line on stdout, failures on
// stderr after everything written so far, so that both read in order.
namespace FluvdbAusgabe {

void zeile(const QString &text);
void fehler(const QString &text);

// A command's way to fail: the text on stderr, the command's exit code back.
class Fehler
{
public:
    explicit constexpr Fehler(int exitCode) : m_exitCode(exitCode) {}
    int operator()(const QString &text) const
    {
        fehler(text);
        return m_exitCode;
    }

private:
    int m_exitCode;
};

// After a command's line was read (gelesen): the exit code to end with, the
// command's usage for a wrong line or the login's reason for a wrong login;
// none when the line was read and the login is complete for ort.
std::optional<int> abbruch(bool gelesen, Anmeldedaten &anmeldung, const QString &ort, const Fehler &fehler,
                           int (*aufruf)());

}
