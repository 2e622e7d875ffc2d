/*
 * Implements the exported data functions. Each one fetches the session's data module and returns a
 * failure value when there is none. It then runs a query or the archive dialog and feeds the
 * results to the caller's callback, with texts converted to Windows-1252 and cut to 255 bytes.
 * Every function catches all exceptions and turns them into 0 or -1, so none reaches the caller.
 */
#include "core/exports/gsk_dataexports.h"

#include "core/platform/cp1252.h"
#include "core/session/sitzung.h"
#include "core/store/abschnittliste.h"
#include "core/store/exportqueries.h"
#include "core/workbench/historydefform.h"
#include "core/store/ravodb_datamodule.h"

#include <QApplication>

namespace {

// Texts are cut to 255 bytes. Windows-1252 uses one byte per character, so the cut never splits a
// character.
constexpr int kMaxTextLaenge = 255;

TRAVODB_DataModule *sitzungsModul()
{
    return sitzung().dataModule.get();
}

QByteArray exportText(const QString &text)
{
    QByteArray bytes = Cp1252::fromUnicode(text);
    if (bytes.size() > kMaxTextLaenge)
        bytes.truncate(kMaxTextLaenge);
    return bytes;
}

} // namespace

// A null proc still runs the query and returns 1. A missing module or a failed query gives 0.
FLUV_EXPORT FluvBool FLUV_STDCALL strgHoleGewaesser(TStrgGewaesserProc proc)
{
    try {
        TRAVODB_DataModule *dm = sitzungsModul();
        if (!dm)
            return 0;
        const Ergebnis<std::vector<ExportQueries::Gewaesser>> gewaesser = ExportQueries(*dm).gewaesserMitAnzahl();
        if (!gewaesser)
            return 0;
        for (const ExportQueries::Gewaesser &g : *gewaesser) {
            // The converted texts live until the end of this iteration, so the pointers handed to
            // proc stay valid for the whole call.
            const QByteArray nummer = exportText(g.gewNr);
            const QByteArray name = exportText(g.name);
            if (proc)
                proc(nummer.constData(), name.constData(), g.von, g.bis, g.abschnitte);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

FLUV_EXPORT std::int32_t FLUV_STDCALL strgHoleArchivListe(TStrgArchivProc proc)
{
    try {
        TRAVODB_DataModule *dm = sitzungsModul();
        if (!dm)
            return 0;
        const Ergebnis<Tabelle> archive = dm->ArchivSchluesselLesen();
        if (!archive)
            return 0;
        const Tabelle &liste = *archive;
        const int cKey = liste.fieldIndex(QStringLiteral("HISTKEY"));
        const int cText = liste.fieldIndex(QStringLiteral("BESCHREIBUNG"));
        for (const Tabelle::Zeile &row : liste.rows()) {
            const QVariant key = row[size_t(cKey)];
            // A NULL or zero key stands for the current data: 0 gives -1, while 7 stays 7.
            const int histKey = key.isNull() || key.toInt() == 0 ? -1 : key.toInt();
            const QByteArray text = exportText(row[size_t(cText)].toString());
            if (proc)
                proc(histKey, text.constData());
        }
        // An empty list calls nothing and reports 0.
        return liste.isEmpty() ? 0 : 1;
    } catch (...) {
        return 0;
    }
}

FLUV_EXPORT std::int32_t FLUV_STDCALL strgHoleAbschnitte(const char *gewNr, std::int32_t histKey,
                                                         TStrgAbschnittProc proc)
{
    try {
        // Keys below -2 are rejected before the session is even looked up.
        if (histKey < -2)
            return 0;
        TRAVODB_DataModule *dm = sitzungsModul();
        if (!dm)
            return 0;
        if (histKey == -2) {
            histKey = strgArchivVersionenVerwalten();
            // A negative result from the dialog (cancelled, or no widget application) ends the
            // call with 0.
            if (histKey < 0)
                return 0;
        }
        // A null number is treated as empty text, and the bytes are read as Windows-1252.
        return AbschnitteAuflisten(*dm, Cp1252::toUnicode(QByteArray(gewNr ? gewNr : "")), histKey, proc) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

FLUV_EXPORT std::int32_t FLUV_STDCALL strgArchivVersionenVerwalten()
{
    try {
        TRAVODB_DataModule *dm = sitzungsModul();
        // The dialog needs the widget application that strgstart provides.
        if (!dm || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return -1;
        return THistoryDefForm::ArchivWaehlen(*dm, QApplication::activeWindow());
    } catch (...) {
        return -1;
    }
}
