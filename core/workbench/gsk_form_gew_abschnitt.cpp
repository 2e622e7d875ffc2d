/*
 * Holds the station and character checks and the dialog that edits a water body and, when modus is
 * above 1, one of its sections. GewAbschnittDialog fills Tgew_abschnitt_Form from a record, runs
 * it, and reads it back through datensatz. It then checks the result with GewAbschnittPruefen and
 * NamensZeichenPruefen and only then writes into the caller's record. Station fields rewrite their
 * text to a normal form when editing ends. StationLesen turns any text into an int, giving 0 for
 * anything that is not a plain decimal number within int range.
 */
#include "core/workbench/gsk_form_gew_abschnitt.h"

#include "core/platform/cp1252.h"
#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"
#include "core/workbench/auswahlgruppe.h"
#include "core/workbench/gsk_texte.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

namespace {

// The field is right-aligned and takes at most 15 characters. When editing ends it is normalised
// with the default locale; setText runs only when the text actually differs.
QLineEdit *stationsFeld(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaxLength(15);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        const QString normal = StationNormalisieren(edit->text());
        if (normal != edit->text())
            edit->setText(normal);
    });
    return edit;
}

} // namespace

QString StationNormalisieren(const QString &text, const QLocale &locale)
{
    QString t = text;
    // Spaces are removed first, so "1 234" reads as 1234.
    t.remove(QLatin1Char(' '));
    t.remove(locale.groupSeparator());
    // The separator rules depend on the locale: with an English locale the comma is the group
    // separator and is removed, so "12,5" reads as 125.
    t.replace(locale.decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double wert = t.toDouble(&ok);
    // Only plain decimal numbers count: "1e9" or "--5" are not stations.
    static const QRegularExpression zahl(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    // The range holds for the rounded station: 2147483647,4 still is one.
    if (!ok || !zahl.match(t).hasMatch() || std::fabs(std::round(wert)) > 2147483647.0)
        return QStringLiteral("0");
    // llround rounds halves away from zero (2.5 gives 3, -2.5 gives -3). Because of the range
    // check, the result lies between -2147483647 and 2147483647.
    return QString::number(static_cast<long long>(std::llround(wert)));
}

int StationLesen(const QString &text, const QLocale &locale)
{
    // toInt cannot fail here, because the normal form is always either "0" or an integer within
    // int range.
    return StationNormalisieren(text, locale).toInt();
}

// Each code point is checked in order and only the first bad one is reported; an empty result
// means the whole text passed. Walking UCS-4 treats a character outside the BMP as one code point,
// not two surrogates.
QString NamensZeichenPruefen(const QString &feld, const QString &text)
{
    for (const char32_t zeichen : text.toUcs4()) {
        const QString einzeln = QString::fromUcs4(&zeichen, 1);
        // The code is the hex value, padded to at least four digits and upper-cased; a tab (9)
        // gives "U+0009".
        const QString code = QStringLiteral("U+%1").arg(uint(zeichen), 4, 16, QLatin1Char('0')).toUpper();
        // C0, DEL and C1 controls (Windows-1252 has letters at 0x80-0x9F, but
        // as U+20AC etc., never as U+0080-U+009F).
        if (zeichen < 0x20 || (zeichen >= 0x7F && zeichen <= 0x9F))
            return QStringLiteral("%1 enthält das Steuerzeichen %2; es ist dort nicht erlaubt.").arg(feld, code);
        // A character passes only if encoding it to Windows-1252 and decoding it again gives back
        // exactly the same string.
        if (Cp1252::toUnicode(Cp1252::fromUnicode(einzeln)) != einzeln)
            return QStringLiteral("%1 enthält das Zeichen \u201E%2\u201C (%3), das im Zeichensatz Windows-1252 "
                                  "nicht vorkommt und nicht weitergegeben werden kann.")
                .arg(feld, einzeln, code);
    }
    return QString();
}

// Adds one line per broken rule, each ended by '\r', and works out *valid separately from the
// text. Worked example: modus 2, water body 0..1000, section 200..100 gives only the "behind"
// line, and valid is false.
QString GewAbschnittPruefen(int modus, const typGsgkAbschnittStruc &rec, bool *valid)
{
    QString meldung;
    if (rec.GewNr.isEmpty())
        meldung += QStringLiteral("Keine Gewässernummer angegeben\r");
    // Equal stations are an error too: the water body needs a length above zero.
    if (rec.GewVon >= rec.GewBis)
        meldung += QStringLiteral("Von-bis-Stationierung fehlerhaft.\r");
    if (modus > 1 && rec.AbschnittVon < rec.GewVon)
        meldung += QStringLiteral("Von-Station außerhalb des Gewässers.\r");
    if (modus > 1 && rec.AbschnittBis > rec.GewBis)
        meldung += QStringLiteral("Bis-Station außerhalb des Gewässers.\r");
    // A section running backwards has no line of its own in the original texts.
    if (modus > 1 && rec.AbschnittVon > rec.AbschnittBis)
        meldung += QStringLiteral("Von-Station des Abschnitts liegt hinter der Bis-Station.\r");
    // valid may be null when the caller wants only the text.
    if (valid) {
        *valid = !rec.GewNr.isEmpty() && rec.GewVon < rec.GewBis && rec.AbschnittVon <= rec.AbschnittBis
                 && (modus <= 1 || (rec.GewVon <= rec.AbschnittVon && rec.AbschnittBis <= rec.GewBis));
    }
    return meldung;
}

// All groups are built for every modus and hidden or disabled afterwards, so every field exists
// and datensatz can read all of them in any modus.
Tgew_abschnitt_Form::Tgew_abschnitt_Form(int modus, const typGsgkAbschnittStruc &rec, QWidget *parent)
    : QDialog(parent), m_modus(modus)
{
    setWindowTitle(QStringLiteral("Gewässerdaten erfassen"));
    setProperty("helpContext", 101);
    auto *layout = new QVBoxLayout(this);
    HeaderLabel = new QLabel(QStringLiteral("Gewässerdaten") + (modus > 1 ? QStringLiteral(" und Abschnittdetails") : QString()), this);
    HeaderLabel->setStyleSheet(QStringLiteral("QLabel { color: white; font-family: Arial; font-weight: bold; padding: 4px;"
                                              " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0a3d7a, stop:1 #6fa8dc); }"));
    layout->addWidget(HeaderLabel);

    GewaesserGruppe = new QGroupBox(QStringLiteral("Gewässer"), this);
    auto *gl = new QGridLayout(GewaesserGruppe);
    gl->addWidget(new QLabel(QStringLiteral("Nummer"), GewaesserGruppe), 0, 0);
    GewNummerEdit = new QLineEdit(GewaesserGruppe);
    GewNummerEdit->setMaxLength(50);
    // The number is trimmed only when editing ends; datensatz trims it again, so the stored number
    // has no outer spaces in either case.
    connect(GewNummerEdit, &QLineEdit::editingFinished, this, [this] {
        const QString t = GewNummerEdit->text().trimmed();
        if (t != GewNummerEdit->text())
            GewNummerEdit->setText(t);
    });
    gl->addWidget(GewNummerEdit, 0, 1, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("Name"), GewaesserGruppe), 1, 0);
    GewNameEdit = new QLineEdit(GewaesserGruppe);
    GewNameEdit->setMaxLength(100);
    gl->addWidget(GewNameEdit, 1, 1, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("Anfang"), GewaesserGruppe), 2, 0);
    GewVonEdit = stationsFeld(GewaesserGruppe);
    gl->addWidget(GewVonEdit, 2, 1);
    gl->addWidget(new QLabel(QStringLiteral("Station Ende"), GewaesserGruppe), 2, 2);
    GewBisEdit = stationsFeld(GewaesserGruppe);
    gl->addWidget(GewBisEdit, 2, 3);
    layout->addWidget(GewaesserGruppe);

    auto *abschnittTeil = new QWidget(this);
    auto *al = new QGridLayout(abschnittTeil);
    al->setContentsMargins(0, 0, 0, 0);
    AbschnittGruppe = new QGroupBox(QStringLiteral("Abschnitt"), abschnittTeil);
    auto *agl = new QGridLayout(AbschnittGruppe);
    agl->addWidget(new QLabel(QStringLiteral("Anfang"), AbschnittGruppe), 0, 0);
    AbschnVonEdit = stationsFeld(AbschnittGruppe);
    agl->addWidget(AbschnVonEdit, 0, 1);
    agl->addWidget(new QLabel(QStringLiteral("Station Ende"), AbschnittGruppe), 0, 2);
    AbschnBisEdit = stationsFeld(AbschnittGruppe);
    agl->addWidget(AbschnBisEdit, 0, 3);
    al->addWidget(AbschnittGruppe, 0, 0, 1, 2);

    auto *nutzung = new QGroupBox(QStringLiteral("Nutzung"), abschnittTeil);
    auto *nl = new QVBoxLayout(nutzung);
    // Box i takes text i of GskTexte::nutzungen(), so that list must hold at least five entries;
    // the same applies to lagen() with three.
    for (int i = 0; i < 5; ++i) {
        chkBxNutzung[i] = new QCheckBox(GskTexte::nutzungen().at(i), nutzung);
        nl->addWidget(chkBxNutzung[i]);
    }
    al->addWidget(nutzung, 1, 0);
    auto *lage = new QGroupBox(QStringLiteral("Lage"), abschnittTeil);
    auto *ll = new QGridLayout(lage);
    ll->addWidget(new QLabel(QStringLiteral("links"), lage), 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("rechts"), lage), 0, 1);
    for (int i = 0; i < 3; ++i) {
        chkBxLageLinks[i] = new QCheckBox(lage);
        chkBxLageRechts[i] = new QCheckBox(lage);
        ll->addWidget(chkBxLageLinks[i], i + 1, 0);
        ll->addWidget(chkBxLageRechts[i], i + 1, 1);
        ll->addWidget(new QLabel(GskTexte::lagen().at(i), lage), i + 1, 2);
    }
    al->addWidget(lage, 1, 1);
    rgrpGroessenklasse = new AuswahlGruppe(QStringLiteral("Größenklasse"), GskTexte::groessenklassen(), 4, abschnittTeil);
    rgrpGroessenklasse->setObjectName(QStringLiteral("rgrpGroessenklasse"));
    al->addWidget(rgrpGroessenklasse, 2, 0, 1, 2);
    rgrpGewaessertyp = new AuswahlGruppe(QStringLiteral("Gewässertyp"), GskTexte::gewaessertypen(), 2, abschnittTeil);
    rgrpGewaessertyp->setObjectName(QStringLiteral("rgrpGewaessertyp"));
    // Row 4 puts Gewässertyp below the second Abschnitt group, which is added at row 3 further
    // down.
    al->addWidget(rgrpGewaessertyp, 4, 0, 1, 2);
    auto *abschnitt2 = new QGroupBox(QStringLiteral("Abschnitt"), abschnittTeil);
    auto *a2 = new QGridLayout(abschnitt2);
    a2->addWidget(new QLabel(QStringLiteral("Erhebungsdatum"), abschnitt2), 0, 0);
    dtpErhebungsdatum = new QDateEdit(abschnitt2);
    dtpErhebungsdatum->setDisplayFormat(QStringLiteral("dddd, d. MMMM yyyy"));
    dtpErhebungsdatum->setCalendarPopup(true);
    a2->addWidget(dtpErhebungsdatum, 0, 1);
    a2->addWidget(new QLabel(QStringLiteral("TKBlatt Nr."), abschnitt2), 1, 0);
    TkBlattEdit = new QLineEdit(abschnitt2);
    TkBlattEdit->setMaxLength(20);
    a2->addWidget(TkBlattEdit, 1, 1);
    chkBxVerrohrt = new QCheckBox(QStringLiteral("verrohrt"), abschnitt2);
    a2->addWidget(chkBxVerrohrt, 2, 1);
    al->addWidget(abschnitt2, 3, 0, 1, 2);
    layout->addWidget(abschnittTeil);

    auto *knoepfe = new QHBoxLayout();
    btnAbbrechen = new QPushButton(QStringLiteral("abbrechen"), this);
    btnUebernehmen = new QPushButton(QStringLiteral("übernehmen"), this);
    // Here Enter accepts, unlike in the delete dialog.
    btnUebernehmen->setDefault(true);
    knoepfe->addWidget(btnAbbrechen);
    knoepfe->addWidget(btnUebernehmen);
    knoepfe->addStretch(1);
    layout->addLayout(knoepfe);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnUebernehmen, &QPushButton::clicked, this, &QDialog::accept);

    // Fill.
    GewNummerEdit->setText(rec.GewNr);
    GewNameEdit->setText(rec.GewName);
    GewVonEdit->setText(QString::number(rec.GewVon));
    GewBisEdit->setText(QString::number(rec.GewBis));
    AbschnVonEdit->setText(QString::number(rec.AbschnittVon));
    AbschnBisEdit->setText(QString::number(rec.AbschnittBis));
    BitmengeZeigen(chkBxNutzung, 5, rec.Nutzung);
    BitmengeZeigen(chkBxLageLinks, 3, rec.LageLinks);
    BitmengeZeigen(chkBxLageRechts, 3, rec.LageRechts);
    // Stored values outside the range are clamped into the groups: Groessenklasse 7 shows as 3 and
    // -1 as 0. Accepting then stores the clamped value.
    rgrpGroessenklasse->setCurrentIndex(std::clamp(rec.Groessenklasse, 0, 3));
    rgrpGewaessertyp->setCurrentIndex(std::clamp(rec.Gewaessertyp, 0, 9));
    const QDate datum = zahlAlsDatum(rec.Erhebungsdatum);
    // A stored date that is empty or invalid shows today's date, and accepting stores today.
    dtpErhebungsdatum->setDate(datum.isValid() ? datum : QDate::currentDate());
    TkBlattEdit->setText(rec.TkBlatt);
    chkBxVerrohrt->setChecked(rec.Verrohrt);

    if (modus <= 1) {
        // Compact: only the water body.
        abschnittTeil->hide();
        // The number is the key of an existing water body; renumbering is its own command.
        GewNummerEdit->setReadOnly(!rec.GewNr.isEmpty());
    } else {
        // In section mode the water-body fields stay visible but locked; datensatz still reads
        // them and they are still checked.
        GewaesserGruppe->setEnabled(false);
    }
    adjustSize();
    // The size is fixed after hiding, so the compact form keeps no empty space for the section
    // part.
    setFixedSize(sizeHint());
}

// Every field is read, including those in hidden groups; GewAbschnittDialog decides which parts
// are kept. AbschnittId is left at its default.
typGsgkAbschnittStruc Tgew_abschnitt_Form::datensatz() const
{
    typGsgkAbschnittStruc rec;
    rec.GewNr = GewNummerEdit->text().trimmed();
    rec.GewName = GewNameEdit->text();
    rec.GewVon = StationLesen(GewVonEdit->text());
    rec.GewBis = StationLesen(GewBisEdit->text());
    rec.AbschnittVon = StationLesen(AbschnVonEdit->text());
    rec.AbschnittBis = StationLesen(AbschnBisEdit->text());
    rec.Nutzung = Bitmenge(chkBxNutzung, 5);
    rec.LageLinks = Bitmenge(chkBxLageLinks, 3);
    rec.LageRechts = Bitmenge(chkBxLageRechts, 3);
    // max stores a negative index as 0.
    rec.Groessenklasse = std::max(0, rgrpGroessenklasse->currentIndex());
    rec.Gewaessertyp = std::max(0, rgrpGewaessertyp->currentIndex());
    rec.Erhebungsdatum = datumAlsZahl(dtpErhebungsdatum->date());
    rec.TkBlatt = TkBlattEdit->text();
    rec.Verrohrt = chkBxVerrohrt->isChecked();
    return rec;
}

// rec is both input and output. It changes only after a confirmed and valid dialog; every false
// return leaves it exactly as it was.
bool GewAbschnittDialog(int modus, typGsgkAbschnittStruc &rec, QWidget *owner)
{
    Tgew_abschnitt_Form form(modus, rec, owner);
    if (DialogAusfuehren(form) != QDialog::Accepted)
        return false;
    typGsgkAbschnittStruc neu = form.datensatz();
    // datensatz does not set the ID, so it is copied from the input record before the checks.
    neu.AbschnittId = rec.AbschnittId;
    bool gueltig = false;
    QString meldung = GewAbschnittPruefen(modus, neu, &gueltig);
    // Only what was typed now: an older record keeps what it has.
    for (const auto &[feld, vorher, jetzt] :
         {std::tuple{QStringLiteral("Die Gewässernummer"), rec.GewNr, neu.GewNr},
          std::tuple{QStringLiteral("Der Gewässername"), rec.GewName, neu.GewName}}) {
        // Worked example: an old name holding a character outside Windows-1252 passes while it is
        // left unchanged; changing one letter makes the whole name checked and rejected.
        const QString zeichen = vorher == jetzt ? QString() : NamensZeichenPruefen(feld, jetzt);
        if (!zeichen.isEmpty()) {
            meldung += zeichen + QLatin1Char('\r');
            gueltig = false;
        }
    }
    if (!gueltig) {
        // All collected lines go into one error box with only an Abbrechen button; the dialog is
        // not opened again.
        MessageRequest request;
        request.kind = MsgKind::Fehler;
        request.text = meldung;
        request.buttons = {MsgButton::Abbrechen};
        request.helpContext = 10;
        MessageService::current().show(request);
        return false;
    }
    // Without the section groups the record keeps its section part.
    if (modus <= 1) {
        // AbschnittId and every section field of rec keep their input values.
        rec.GewNr = neu.GewNr;
        rec.GewName = neu.GewName;
        rec.GewVon = neu.GewVon;
        rec.GewBis = neu.GewBis;
    } else {
        rec = neu;
    }
    return true;
}
