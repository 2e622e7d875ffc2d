#pragma once

#include <QString>
#include <vector>

// What the engine reported, reduced to what decides the German text: the
// engine's codes in the order of its status vector, the operating system's
// error numbers it passed on (errno) and its own formatted text.
struct EngineFehler
{
    std::vector<long> codes;
    std::vector<long> systemCodes;
    QString text;
};

// The German text for the failures users meet (lock conflict, connection
// lost or refused, timeout, file held by another engine, missing rights, disk
// full, database not found, login refused); empty for anything else, whose
// engine text (trigger exceptions, constraint names) is the better message.
QString FehlertextDeutsch(const EngineFehler &fehler);

// The message a DbError carries: the German text with the engine's own text
// as "Technische Angabe: …", or the engine's text alone when there is no
// German one.
QString FehlermeldungFuer(const EngineFehler &fehler);

// Appends the engine's text to a German message.
QString MitTechnischerAngabe(const QString &deutsch, const QString &technisch);
