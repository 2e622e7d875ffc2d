/*
 * Builds the HTML report of one evaluated section as a list of lines, writes it as Windows-1252
 * with CRLF line ends, and opens it. HtmlBerichtZeigen refreshes the evaluation,
 * HtmlBerichtAufbauen appends the parts in a fixed order, and HtmlBerichtSpeichern tries the
 * directories from HtmlBerichtVerzeichnisse one after another. The table kZeilen drives the
 * parameter part: each entry names its area, its kind and the main parameter or value list that
 * ParameterTabelle reads from the AbschnittAuswertung. Names, chosen characteristics and notes
 * pass through html() before they go into a cell; fixed labels and markup do not.
 */
#include "core/report/htmlbericht.h"

#include "core/assessment/abschnittauswertung.h"
#include "core/assessment/gsk_scale.h"
#include "core/assessment/localenumber.h"
#include "core/platform/cp1252.h"
#include "core/platform/dateioeffnen.h"
#include "core/platform/messageservice.h"
#include "core/platform/platformdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Written twice: right after the BODY tag, and after the table row numbered "1.".
const QString kKommentar = QStringLiteral("<!-- erstellt mit fluv Strukturgütekartierung -->");

// Names, chosen characteristics and notes come from the database or the user;
// they are shown as typed, never read as markup.
QString html(const QString &text)
{
    // Reserves the input length because most characters are copied unchanged; each escaped
    // character only makes the result longer.
    QString out;
    out.reserve(text.size());
    // Only &, <, > and the double quote are replaced, so "A<B" becomes "A&lt;B". Every other
    // character is copied as it is.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Two decimals in the locale format from localeFixed, then the class that int_strgindex gives for
// the same value, joined by " / ".
QString ergebnisText(double x)
{
    return localeFixed(x, 2) + QStringLiteral(" / ") + QString::number(int_strgindex(x));
}

// attribute is appended directly after "<TD", so callers pass it with a leading space. text goes
// in unescaped, so callers run html() on anything that comes from the database or the user.
QString zelle(const QString &text, const QString &attribute = QString())
{
    return QStringLiteral("<TD") + attribute + QLatin1Char('>') + text + QStringLiteral("</TD>");
}

// Yields a class attribute naming the shade that KlassenKuerzel picks for the value. The built-in
// style defines the classes g0 to g7.
QString klasse(double x)
{
    return QStringLiteral(" class=\"") + KlassenKuerzel(x) + QLatin1Char('"');
}

// A style file that opens replaces the built-in style completely. An empty name or a failed open
// falls through to the built-in style below.
void stilEinfuegen(QStringList &z, const QString &stilDatei)
{
    if (!stilDatei.isEmpty()) {
        QFile datei(stilDatei);
        if (datei.open(QIODevice::ReadOnly)) {
            QByteArray inhalt = datei.readAll();
            QList<QByteArray> zeilen = inhalt.split('\n');
            // Content that ends in '\n' splits into a final empty element; dropping it keeps the
            // line count equal to the file's lines.
            if (!zeilen.isEmpty() && zeilen.last().isEmpty())
                zeilen.removeLast();
            for (QByteArray &zeile : zeilen) {
                // Files with CRLF line ends leave a '\r' on every piece after splitting on '\n'.
                if (zeile.endsWith('\r'))
                    zeile.chop(1);
                z << Cp1252::toUnicode(zeile);
            }
            return;
        }
    }
    const QString schrift = QStringLiteral("font-family:Arial,Garamond, Times, \"Gill Sans\", Serif;");
    z << QStringLiteral("<STYLE TYPE=\"text/css\">");
    z << QStringLiteral("body {") << QStringLiteral("margin-top:1cm;") << QStringLiteral("margin-left:2cm;")
      << QStringLiteral("margin-right:1cm;") << QStringLiteral("margin-bottom:1.5cm;") << QStringLiteral("font-size: 14pt;")
      << QStringLiteral("color: rgb(0,0,0);") << schrift << QStringLiteral("font-weight:500;") << QStringLiteral("}");
    z << QStringLiteral(".namen {") << QStringLiteral("word-spacing:12pt;") << QStringLiteral("letter-spacing:14pt")
      << QStringLiteral("font-size: 14pt;") << QStringLiteral("color: rgb(0,0,0);") << schrift
      << QStringLiteral("font-weight:900;") << QStringLiteral("}");
    z << QStringLiteral("td {") << QStringLiteral("font-family : Tahoma, Geneva, Arial, Helvetica, sans-serif;")
      << QStringLiteral("font-size:11pt;") << QStringLiteral("color: #000000;") << QStringLiteral("font-weight : normal;")
      << QStringLiteral("}");
    // Entry k becomes the background of class .gk, so the array needs eight entries for k from 0
    // to 7.
    const char *const farben[] = {"#FFFFFF", "#0000FF", "#06CAF0", "#008000", "#00FF00", "#FFFF00", "#FF8000", "#FF0000"};
    for (int k = 0; k <= 7; ++k) {
        z << QStringLiteral(".g%1 {").arg(k);
        if (k == 3)
            z << QStringLiteral("font-color: rgb(FF,FF,FF);");
        z << QStringLiteral("background-color: ") + QLatin1String(farben[k]) << QStringLiteral("}");
    }
    z << QStringLiteral("</STYLE>");
}

// Name and number are escaped, the stations go out as plain integers, and an invalid survey date
// leaves its cell empty. The first cell of the later rows holds "<br />" to keep the three-column
// layout.
void kopfTabelle(QStringList &z, const BerichtDaten &d)
{
    z << QStringLiteral("<TABLE BORDER=\"1\" width=\"100%\" celpadding=3pt>");
    z << QStringLiteral("<TR>") << zelle(html(d.gewName) + QLatin1Char(' ') + html(d.gewNr), QStringLiteral(" class=\"namen\""))
      << zelle(QStringLiteral("Stationierung:"))
      << zelle(QString::number(d.vonStation) + QStringLiteral(" - ") + QString::number(d.bisStation))
      << QStringLiteral("</TR>");
    z << QStringLiteral("<TR>") << zelle(QStringLiteral("<br />")) << zelle(QStringLiteral("Datum der Erhebung:"))
      << zelle(d.erhebungsdatum.isValid() ? d.erhebungsdatum.toString(QStringLiteral("dd.MM.yyyy")) : QString())
      << QStringLiteral("</TR>");
    z << QStringLiteral("<TR>") << zelle(QStringLiteral("<br />")) << zelle(QStringLiteral("Gewässertyp:"))
      << zelle(html(d.gewaessertyp)) << QStringLiteral("</TR>");
    z << QStringLiteral("</TABLE>");
    z << QStringLiteral("<p></p>");
}

// The area whose total shades the first cell of each row.
enum class Bereich { Sohle, Ufer, Land };
// Main rows show a main parameter's result; single rows show a list's choice and value. Left and
// right rows of a pair fill different value columns.
enum class Art { Haupt, HauptLinks, HauptRechts, Einzel, EinzelLinks, EinzelRechts };
// Content of the unused value column of a left or right row.
enum class Fueller { Keiner, G0, Strich, Leer };
// Liste reads the value from the row's list; the Hp*Dritter sources read the third-part values of
// main parameter 5 or 6 instead.
enum class Quelle { Liste, Hp5Dritter, Hp6Dritter };

// One row of the printed parameter table.
struct Zeile
{
    Bereich bereich;
    // Read down the first column, the letters of each area spell its heading, "Sohle", "Ufer" and
    // "Land"; the other rows hold an empty string.
    const char *buchstabe;
    const char *nummer;
    const char *name;
    Art art;
    int hp;         // Haupt*: the main parameter
    int liste;      // Einzel*: the list of the text and the value
    int ergaenzung; // list of the supplement text, 0 for none
    Fueller fueller;
    Quelle quelle;
};

// The parameter table in the order of the printed form.
const Zeile kZeilen[] = {
    {Bereich::Sohle, "S", "1.", "Laufentwicklung", Art::Haupt, 1, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "o", "1.1", "Laufkrümmung", Art::Einzel, 0, 110, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "h", "1.2", "Krümmungserosion", Art::Einzel, 0, 120, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "l", "1.3", "Längsbänke", Art::Einzel, 0, 130, 131, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "e", "1.4", "Besondere Laufstrukturen", Art::Einzel, 0, 140, 141, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "2.", "Längsprofil", Art::Haupt, 2, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "2.5", "Strömungsdiversität", Art::Einzel, 0, 250, 251, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "2.6", "Tiefenvarianz", Art::Einzel, 0, 260, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "2.4", "Querbänke", Art::Einzel, 0, 240, 241, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "2.1", "Querbauwerke", Art::Einzel, 0, 210, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "2.2", "Rückstau", Art::Einzel, 0, 220, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "2.3", "Verrohrung", Art::Einzel, 0, 230, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "4.", "Sohlenstruktur", Art::Haupt, 4, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "4.1", "Sohlensubstrat", Art::Einzel, 0, 410, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "4.3", "Substratdiversität", Art::Einzel, 0, 430, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "4.4", "Besondere Sohlenstrukturen", Art::Einzel, 0, 440, 441, Fueller::Keiner, Quelle::Liste},
    {Bereich::Sohle, "", "4.2", "Sohlenverbau", Art::Einzel, 0, 420, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "U", "3.", "Querprofil", Art::Haupt, 3, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "f", "3.1", "Profiltyp", Art::Einzel, 0, 310, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "e", "3.2", "Profiltiefe", Art::Einzel, 0, 320, 321, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "r", "3.3", "Breitenerosion", Art::Einzel, 0, 330, 331, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "", "3.4", "Breitenvarianz", Art::Einzel, 0, 340, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "", "3.5", "Durchlässe", Art::Einzel, 0, 350, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "", "5.", "Uferstruktur L", Art::HauptLinks, 5, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "", "5.", "Uferstruktur R", Art::HauptRechts, 5, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "", "5.1", "Ufer- u. Böschungsbewuchs L", Art::EinzelLinks, 0, 510, 0, Fueller::G0, Quelle::Liste},
    {Bereich::Ufer, "", "5.1", "Ufer- u. Böschungsbewuchs R", Art::EinzelRechts, 0, 510, 0, Fueller::G0, Quelle::Liste},
    {Bereich::Ufer, "", "5.3", "Besondere Uferstrukturen", Art::Einzel, 0, 530, 531, Fueller::Keiner, Quelle::Liste},
    {Bereich::Ufer, "", "5.2", "Uferverbau L", Art::EinzelLinks, 0, 520, 0, Fueller::Strich, Quelle::Hp5Dritter},
    {Bereich::Ufer, "", "5.2", "Uferverbau R", Art::EinzelRechts, 0, 520, 0, Fueller::Strich, Quelle::Hp5Dritter},
    {Bereich::Land, "L", "6.", "Gewässerumfeld L", Art::HauptLinks, 6, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Land, "a", "6.", "Gewässerumfeld R", Art::HauptRechts, 6, 0, 0, Fueller::Keiner, Quelle::Liste},
    {Bereich::Land, "n", "6.2", "Gewässernahe Nutzung L", Art::EinzelLinks, 0, 620, 0, Fueller::Leer, Quelle::Liste},
    {Bereich::Land, "d", "6.2", "Gewässernahe Nutzung R", Art::EinzelRechts, 0, 620, 0, Fueller::Leer, Quelle::Liste},
    {Bereich::Land, "", "6.1", "Flächennutzung L", Art::EinzelLinks, 0, 610, 0, Fueller::Leer, Quelle::Liste},
    {Bereich::Land, "", "6.1", "Flächennutzung R", Art::EinzelRechts, 0, 610, 0, Fueller::Leer, Quelle::Liste},
    {Bereich::Land, "", "6.3", "Schädliche Umfeldstrukturen L", Art::EinzelLinks, 0, 630, 0, Fueller::Leer, Quelle::Hp6Dritter},
    {Bereich::Land, "", "6.3", "Schädliche Umfeldstrukturen R", Art::EinzelRechts, 0, 630, 0, Fueller::Leer, Quelle::Hp6Dritter},
};

// G0 gives an empty white-shaded cell and Strich a dash. Keiner and Leer both give a plain empty
// cell.
QString fuellerZelle(Fueller f)
{
    switch (f) {
    case Fueller::G0: return zelle(QString(), QStringLiteral(" class=\"g0\""));
    case Fueller::Strich: return zelle(QStringLiteral("-"));
    default: return zelle(QString());
    }
}

// Writes the parameter table into m_z from the values of m_a. It only keeps references, so both
// must outlive the object; HtmlBerichtAufbauen uses it as a temporary.
class ParameterTabelle
{
public:
    ParameterTabelle(QStringList &z, const AbschnittAuswertung &a) : m_z(z), m_a(a) {}

    // The header defines six columns: area letter, number, parameter, characteristic, and two
    // value columns that the last header cell spans.
    void schreiben()
    {
        m_z << QStringLiteral("<TABLE BORDER=\"1\" width=\"100%\">");
        m_z << QStringLiteral("<TR>") << zelle(QString(), QStringLiteral(" width=\"30\""))
            << zelle(QString(), QStringLiteral(" width=\"50\"")) << zelle(QStringLiteral("Parameter"), QStringLiteral(" width=\"200\""))
            << zelle(QStringLiteral("Ausprägung"), QStringLiteral(" width=\"300\""))
            << zelle(QStringLiteral("Wert/Güte"), QStringLiteral(" width=\"80\" colspan=\"2\"")) << QStringLiteral("</TR>");
        for (const Zeile &zeile : kZeilen) {
            zeileSchreiben(zeile);
            // Exactly one entry of kZeilen has the number "1.", so the marker is written once
            // inside the table.
            if (QLatin1String(zeile.nummer) == QLatin1String("1."))
                m_z << kKommentar;
        }
        // After all parameter rows come the three area totals, then the overall value shaded by
        // its own class across four columns.
        summe(QStringLiteral("Sohle"), m_a.sohleGesamt());
        summe(QStringLiteral("Ufer"), m_a.uferGesamt());
        summe(QStringLiteral("Land"), m_a.landGesamt());
        const double gesamt = m_a.gesamtErgebnis().gesamt;
        m_z << QStringLiteral("<TR>") << zelle(QStringLiteral("Gesamt"), QStringLiteral(" colspan=\"4\" align=\"center\"") + klasse(gesamt))
            << zelle(ergebnisText(gesamt), QStringLiteral(" colspan=\"2\"")) << QStringLiteral("</TR>");
        m_z << QStringLiteral("</TABLE>");
    }

private:
    // Any area other than Sohle and Ufer reads the land total.
    double bereichWert(Bereich b) const
    {
        switch (b) {
        case Bereich::Sohle: return m_a.sohleGesamt();
        case Bereich::Ufer: return m_a.uferGesamt();
        default: return m_a.landGesamt();
        }
    }

    // May return null; every caller checks before using the list.
    const clAbschnWertFooList *liste(int typ) const { return m_a.liste(typ); }

    // zeileSchreiben passes column 0 for whole-section rows, 1 for left and 2 for right rows.
    // Several choices are joined with ';'; a missing list gives an empty text.
    QString auswahl(int typ, int spalte) const
    {
        const clAbschnWertFooList *l = liste(typ);
        return l ? l->AuswahlText(spalte, QLatin1Char(';')) : QString();
    }

    // typ 0 marks a row without a supplement list. The bracketed supplement text is appended to
    // the main choice text.
    QString ergaenzung(int typ) const
    {
        const clAbschnWertFooList *l = typ ? liste(typ) : nullptr;
        return l ? l->AuswahlTextKlammer(0) : QString();
    }

    // links is true only for EinzelLinks, so a third-part source on any other kind reads the right
    // value. A missing list yields 0.
    double wert(const Zeile &zeile) const
    {
        const bool links = zeile.art == Art::EinzelLinks;
        if (zeile.quelle == Quelle::Hp5Dritter || zeile.quelle == Quelle::Hp6Dritter) {
            const typHPErgebnis &hp = m_a.hpErgebnis(zeile.quelle == Quelle::Hp5Dritter ? 5 : 6);
            return links ? hp.dritterLinks : hp.dritterRechts;
        }
        const clAbschnWertFooList *l = liste(zeile.liste);
        if (!l)
            return 0;
        switch (zeile.art) {
        case Art::EinzelLinks: return l->ergebnisLinks();
        case Art::EinzelRechts: return l->ergebnisRechts();
        default: return l->ergebnisMitte();
        }
    }

    // The first cell is shaded by the area total and shows the area letter centred when the row
    // has one.
    void zeileSchreiben(const Zeile &zeile)
    {
        const double bereich = bereichWert(zeile.bereich);
        const QString nummer = QLatin1String(zeile.nummer);
        const QString name = QString::fromUtf8(zeile.name);
        m_z << QStringLiteral("<TR>");
        if (*zeile.buchstabe)
            m_z << zelle(QLatin1String(zeile.buchstabe), klasse(bereich) + QStringLiteral(" align=\"center\""));
        else
            m_z << zelle(QString(), klasse(bereich));

        switch (zeile.art) {
        case Art::Haupt:
        case Art::HauptLinks:
        case Art::HauptRechts: {
            const typHPErgebnis &hp = m_a.hpErgebnis(zeile.hp);
            // HauptLinks takes the left, HauptRechts the right and Haupt the middle result of the
            // main parameter.
            const double w = zeile.art == Art::HauptLinks ? hp.links : (zeile.art == Art::HauptRechts ? hp.rechts : hp.mitte);
            const QString farbe = klasse(w);
            // For a left-and-right pair, the left row shades number and name, and the right row
            // shades only the empty text cell and right-aligns its value. A plain main row shades
            // all three. The value cell always has the g0 background.
            const bool rechts = zeile.art == Art::HauptRechts;
            m_z << zelle(nummer, rechts ? QString() : farbe) << zelle(name, rechts ? QString() : farbe)
                << zelle(QString(), zeile.art == Art::HauptLinks ? QString() : farbe)
                << zelle(ergebnisText(w), QStringLiteral(" class=\"g0\" colspan=\"2\"") + (rechts ? QStringLiteral(" align=\"right\"") : QString()));
            break;
        }
        case Art::Einzel: {
            const double w = wert(zeile);
            // The choice and supplement are joined before escaping, so both parts are escaped. The
            // value spans both value columns.
            m_z << zelle(nummer) << zelle(name) << zelle(html(auswahl(zeile.liste, 0) + ergaenzung(zeile.ergaenzung)))
                << zelle(IndexText(w), klasse(w) + QStringLiteral(" colspan=\"2\""));
            break;
        }
        // The value goes into the left or the right value column and the filler into the other, so
        // L and R rows line up under each other.
        case Art::EinzelLinks:
        case Art::EinzelRechts: {
            const bool links = zeile.art == Art::EinzelLinks;
            const double w = wert(zeile);
            m_z << zelle(nummer) << zelle(name) << zelle(html(auswahl(zeile.liste, links ? 1 : 2)));
            if (links)
                m_z << zelle(IndexText(w), klasse(w)) << fuellerZelle(zeile.fueller);
            else
                m_z << fuellerZelle(zeile.fueller) << zelle(IndexText(w), klasse(w));
            break;
        }
        }
        m_z << QStringLiteral("</TR>");
    }

    // Area label across three columns, shaded by the total's class, then an empty characteristic
    // cell and the value across both value columns.
    void summe(const QString &text, double w)
    {
        m_z << QStringLiteral("<TR>") << zelle(text, QStringLiteral(" colspan=\"3\"") + klasse(w)) << zelle(QString())
            << zelle(ergebnisText(w), QStringLiteral(" colspan=\"2\"")) << QStringLiteral("</TR>");
    }

    QStringList &m_z;
    const AbschnittAuswertung &m_a;
};

// Each line is escaped and ends in "<br />". An empty line gives only the break, so blank lines in
// a memo keep their spacing.
void notizZeilen(QStringList &z, const QStringList &notizen)
{
    for (const QString &zeile : notizen)
        z << html(zeile) + QStringLiteral("<br />");
}

// Starts on a new printed page. The heading is shaded by the class that klasse derives from the
// potential's item index.
void potentialTabelle(QStringList &z, const BerichtDaten &d)
{
    z << QStringLiteral("<TABLE style=\"page-break-before:always\" BORDER=\"1\" width=\"100%\">");
    z << QStringLiteral("<TR>") << zelle(QStringLiteral("<strong>Entwicklungspotential</strong>"), klasse(double(d.potential)))
      << QStringLiteral("</TR>");
    z << QStringLiteral("<TR>") << QStringLiteral("<TD>");
    notizZeilen(z, d.potentialNotizen);
    z << QStringLiteral("</TD>") << QStringLiteral("</TR>");
    z << QStringLiteral("</TABLE>");
}

// Row one shows each class from 1 to 7 on its own background with its index range. Row two shows
// the class names from KlassenName.
void legende(QStringList &z)
{
    static const char *const bereiche[] = {"1,0 - 1,7", "1,8 - 2,6", "2,7 - 3,5", "3,6 - 4,4", "4,5 - 5,3", "5,4 - 6,2", "6,3 - 7,0"};
    z << QStringLiteral("Güteklassen");
    z << QStringLiteral("<TABLE BORDER=\"1\" width=\"100%\">");
    z << QStringLiteral("<TR>");
    for (int k = 1; k <= 7; ++k)
        z << QStringLiteral("<TD class=\"g%1\"> <b>%1</b> (%2) </TD>").arg(k).arg(QLatin1String(bereiche[k - 1]));
    z << QStringLiteral("</TR>");
    z << QStringLiteral("<TR>");
    for (int k = 1; k <= 7; ++k)
        z << zelle(KlassenName(k));
    z << QStringLiteral("</TR>");
    z << QStringLiteral("</TABLE>");
}

void abkuerzungen(QStringList &z)
{
    z << QStringLiteral("<TABLE BORDER=\"1\" width=\"100%\">");
    z << QStringLiteral("<TR>")
      << zelle(QStringLiteral("Abkürzungen: gt=gewässertypisch ngt=nicht gewässertypisch bst=bodenständig nbst=nicht bodenständig"))
      << QStringLiteral("</TR>");
    z << QStringLiteral("</TABLE>");
}

void ergaenzungen(QStringList &z, const QStringList &notizen)
{
    z << QStringLiteral("<TABLE BORDER=\"1\" width=\"100%\">");
    z << QStringLiteral("<TR>") << zelle(QStringLiteral("<strong>Ergänzungen</strong>")) << QStringLiteral("</TR>");
    z << QStringLiteral("<TR>") << QStringLiteral("<TD>");
    notizZeilen(z, notizen);
    z << QStringLiteral("</TD>") << QStringLiteral("</TR>");
    z << QStringLiteral("</TABLE>");
}

// Adds '/' unless the path is empty or already ends in one, so "C:/x" becomes "C:/x/". An empty
// path stays empty, and a file name added to it then stands alone as a relative path.
QString mitSchraegstrich(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace

// Appends to z without clearing it. The style block is written inside BODY, after the marker
// comment.
void HtmlBerichtAufbauen(QStringList &z, const BerichtDaten &daten, const AbschnittAuswertung &auswertung,
                         const QString &stilDatei)
{
    z << QStringLiteral("<HTML>") << QStringLiteral("<HEAD><TITLE>Gütestruktur</TITLE> </HEAD>") << QStringLiteral("<BODY>")
      << kKommentar;
    stilEinfuegen(z, stilDatei);
    kopfTabelle(z, daten);
    ParameterTabelle(z, auswertung).schreiben();
    z << QStringLiteral("<br /> ");
    potentialTabelle(z, daten);
    legende(z);
    z << QStringLiteral("<br /> ");
    abkuerzungen(z);
    // The supplement table appears only when the general memo has at least one line.
    if (!daten.allgemeineNotizen.isEmpty()) {
        z << QStringLiteral("<br /> ");
        ergaenzungen(z, daten.allgemeineNotizen);
    }
    z << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
}

// CRs are removed and one final LF is dropped, so "a\n\nb\n" gives "a", "" and "b". An empty memo
// gives no lines, while a memo of only "\n" gives one empty line, because the second check sees
// the line break in the original.
QStringList NotizZeilen(const QString &memo)
{
    QString text = memo;
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty() && !memo.contains(QLatin1Char('\n')))
        return {};
    return text.split(QLatin1Char('\n'));
}

QString HtmlBerichtStilDatei()
{
    return PlatformDirs::coreLibraryDirectory() + QStringLiteral("ravostrgstyle.css");
}

// The program directory comes first, but only when it is known. Reports go into a "fluv" folder
// under the shared data location; when Qt reports no such location, ~/.local/share is used
// instead.
QStringList HtmlBerichtVerzeichnisse()
{
    QStringList dirs;
    const QString programm = PlatformDirs::programDirectory();
    if (!programm.isEmpty())
        dirs << programm;
    // Not AppDataLocation: its name follows the host program (launcher, GIS host).
    QString daten = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (daten.isEmpty())
        daten = QDir::homePath() + QStringLiteral("/.local/share");
    dirs << mitSchraegstrich(daten) + QStringLiteral("fluv/");
    return dirs;
}

// The content is encoded once and then reused for every directory tried.
QString HtmlBerichtSpeichern(const QStringList &zeilen, const QStringList &verzeichnisse, QString *fehler)
{
    QByteArray inhalt;
    for (const QString &zeile : zeilen)
        inhalt += Cp1252::fromUnicode(zeile) + "\r\n";

    QStringList versucht;
    for (const QString &verzeichnis : verzeichnisse) {
        const QString pfad = mitSchraegstrich(verzeichnis) + QStringLiteral("strgweb.htm");
        // Creates the directory first, so a missing per-user folder does not stop the write.
        QDir().mkpath(verzeichnis);
        // QSaveFile writes to a temporary file and replaces the report only on commit, so a failed
        // attempt leaves an existing report as it was.
        QSaveFile datei(pfad);
        if (datei.open(QIODevice::WriteOnly) && datei.write(inhalt) == inhalt.size() && datei.commit())
            return pfad;
        // Each failed path is recorded with Qt's error text. An empty list of directories ends
        // with no path and a message that lists nothing.
        versucht << pfad + QStringLiteral(" (") + datei.errorString() + QLatin1Char(')');
    }
    if (fehler)
        *fehler = QStringLiteral("Der Bericht kann nicht gespeichert werden: ") + versucht.join(QStringLiteral(", "));
    return QString();
}

// The results are computed before the build because ParameterTabelle reads them from the
// evaluation.
bool HtmlBerichtZeigen(const BerichtDaten &daten, AbschnittAuswertung &auswertung, QWidget *owner)
{
    auswertung.AbschnittErgebnisse();
    QStringList zeilen;
    HtmlBerichtAufbauen(zeilen, daten, auswertung, HtmlBerichtStilDatei());
    QString fehler;
    const QString pfad = HtmlBerichtSpeichern(zeilen, HtmlBerichtVerzeichnisse(), &fehler);
    if (pfad.isEmpty()) {
        Messages::errorOk(fehler);
        return false;
    }
    return DateiOeffnen(owner, pfad);
}
