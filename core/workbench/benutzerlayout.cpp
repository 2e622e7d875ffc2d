/*
 * Ties the user's layout files to the main window: two SpaltenLayout objects for the grids'
 * columns and a LayoutDesigner for the form, all reading and writing files in one settings folder.
 * anwenden loads all three and gathers their messages. speichern writes them while showing
 * progress in the window caption. verwerfen deletes the files the user chose.
 */
#include "core/workbench/benutzerlayout.h"

#include "core/workbench/gsk_einstelldelformunit.h"

#include <QDir>
#include <QStandardPaths>
#include <QWidget>

namespace {

void titelZeigen(QWidget *form, const QString &titel)
{
    form->setWindowTitle(titel);
    // repaint paints the form immediately instead of waiting for the event loop, which the saves
    // that follow do not return to.
    form->repaint();
}

} // namespace

BenutzerLayout::BenutzerLayout(QWidget *form, const QList<QWidget *> &editierbar, QTableView *gewGrid,
                               QTableView *abschnGrid)
    : m_form(form), m_verzeichnis(einstellungsVerzeichnis()), m_designer(form)
{
    m_designer.setRaster(1);
    m_designer.setEditierbar(editierbar);
    m_designer.setIniDatei(designerDatei());
    m_gewSpalten = std::make_unique<SpaltenLayout>(gewGrid, gewGridDatei());
    m_abschnSpalten = std::make_unique<SpaltenLayout>(abschnGrid, abschnGridDatei());
}

BenutzerLayout::~BenutzerLayout() = default;

QString BenutzerLayout::einstellungsVerzeichnis()
{
    // cleanPath would drop a trailing separator, so the separator is appended after cleaning.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           + QStringLiteral("/tamix/ravo/strg"))
        + QLatin1Char('/');
}

QString BenutzerLayout::gewGridDatei() const
{
    return m_verzeichnis + QStringLiteral("gewgrid.ixi");
}

QString BenutzerLayout::abschnGridDatei() const
{
    return m_verzeichnis + QStringLiteral("abschngrid.ixi");
}

QString BenutzerLayout::designerDatei() const
{
    return m_verzeichnis + QStringLiteral("strgdlg.ini");
}

QString BenutzerLayout::anwenden()
{
    QDir().mkpath(m_verzeichnis);
    QStringList meldungen;
    // All three loads run even when an earlier one reports a problem; empty messages are dropped
    // and the rest are joined with spaces.
    for (const QString &m : {m_gewSpalten->laden(), m_abschnSpalten->laden(), m_designer.laden()})
        if (!m.isEmpty())
            meldungen.append(m);
    return meldungen.join(QLatin1Char(' '));
}

void BenutzerLayout::spaltenAnwenden()
{
    m_gewSpalten->anwenden();
    m_abschnSpalten->anwenden();
}

void BenutzerLayout::dialogAnpassen(bool aktiv)
{
    m_designer.setAktiv(aktiv);
    // m_form is a QPointer and becomes null once the window is destroyed, so the caption is set
    // only while the window exists.
    if (m_form)
        m_form->setWindowTitle(QStringLiteral("Strukturgütekartierung * "));
}

bool BenutzerLayout::speichern()
{
    if (!m_form)
        return false;
    const QString titel = m_form->windowTitle();
    titelZeigen(m_form, QStringLiteral("speichere Einstellungen Gewässer, Abschnittsgrids..."));
    QDir().mkpath(m_verzeichnis);
    // Each save runs even if an earlier one failed, because its call comes before && ok; ok ends
    // false if any of them failed.
    bool ok = m_gewSpalten->speichern();
    ok = m_abschnSpalten->speichern() && ok;
    titelZeigen(m_form, QStringLiteral("speichere Einstellungen Designer..."));
    ok = m_designer.speichern() && ok;
    titelZeigen(m_form, titel);
    return ok;
}

void BenutzerLayout::verwerfen()
{
    bool designer = false, gewaesser = false, abschnitte = false;
    // Nothing is deleted when the dialog is cancelled or no file is chosen.
    if (!EinstellungenLoeschenDialog(designer, gewaesser, abschnitte, m_form))
        return;
    if (!designer && !gewaesser && !abschnitte)
        return;
    EinstellungenLoeschen(m_verzeichnis, designer, gewaesser, abschnitte);
}
