/*
 * Builds the object dialog in code. It has a header band, the fields (a disabled water-body
 * number, station, file with a browse button, and date), a hidden hint label, five direction radio
 * buttons, remarks, and the two buttons. setModus switches between insert and edit and sets the
 * station range that StationVerlassen keeps typed values in. In insert mode, naming an existing
 * file runs the Vorschlagen callback, and the values from before the first proposal are kept so
 * that each further file starts from them. done asks before an insert dialog is closed without an
 * existing file.
 */
#include "core/workbench/objinsertdlgform.h"

#include "core/platform/dialogausfuehrung.h"
#include "core/platform/messageservice.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TObjInsertDlgForm::TObjInsertDlgForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ObjInsertDlgForm"));
    setWindowTitle(QStringLiteral("Objektverwaltung"));
    // The window is fixed-size, with only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    // The dialog follows the layout's size hint, so showing or hiding lblBilddaten grows or
    // shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    HeaderBand = new QLabel(QStringLiteral("Objekt einfügen"), this);
    QFont kopf = HeaderBand->font();
    kopf.setBold(true);
    kopf.setPointSizeF(kopf.pointSizeF() * 1.3);
    HeaderBand->setFont(kopf);
    HeaderBand->setAutoFillBackground(true);
    HeaderBand->setStyleSheet(QStringLiteral("background-color: #1f3d7a; color: white; padding: 6px;"));
    layout->addWidget(HeaderBand);

    auto *felder = new QGridLayout;
    int zeile = 0;
    edtGewNr = new QLineEdit(this);
    edtGewNr->setEnabled(false);
    felder->addWidget(new QLabel(QStringLiteral("Gewässernummer"), this), zeile, 0);
    felder->addWidget(edtGewNr, zeile++, 1, 1, 2);

    edtStation = new QLineEdit(this);
    felder->addWidget(new QLabel(QStringLiteral("Station"), this), zeile, 0);
    felder->addWidget(edtStation, zeile++, 1, 1, 2);

    lblDateiname = new QLabel(QStringLiteral("Dateiname"), this);
    edtDateiname = new QLineEdit(this);
    edtDateiname->setMinimumWidth(300);
    btnDatei = new QPushButton(QStringLiteral("..."), this);
    // The button is as wide as its text plus 20 px.
    btnDatei->setFixedWidth(btnDatei->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    felder->addWidget(lblDateiname, zeile, 0);
    felder->addWidget(edtDateiname, zeile, 1);
    felder->addWidget(btnDatei, zeile++, 2);

    dtpAufnahmedatum = new QDateEdit(QDate::currentDate(), this);
    dtpAufnahmedatum->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    dtpAufnahmedatum->setCalendarPopup(true);
    felder->addWidget(new QLabel(QStringLiteral("Aufnahmedatum"), this), zeile, 0);
    felder->addWidget(dtpAufnahmedatum, zeile++, 1, 1, 2);
    layout->addLayout(felder);

    lblBilddaten = new QLabel(this);
    lblBilddaten->setObjectName(QStringLiteral("lblBilddaten"));
    lblBilddaten->setWordWrap(true);
    lblBilddaten->setMaximumWidth(420);
    lblBilddaten->setStyleSheet(QStringLiteral("color: #1f3d7a; font-style: italic;"));
    // The label is shown only when a proposal produced hints.
    lblBilddaten->hide();
    layout->addWidget(lblBilddaten);

    auto *richtungBox = new QGroupBox(QStringLiteral("Blickrichtung"), this);
    auto *richtungLayout = new QGridLayout(richtungBox);
    rgrpBlickrichtung = new QButtonGroup(this);
    const char *const richtungen[] = {"Flußaufwärts", "Flußabwärts", "seitwärts", "nach links", "nach rechts"};
    // Three columns, filled column by column.
    for (int i = 0; i < 5; ++i) {
        rbRichtung[i] = new QRadioButton(QString::fromUtf8(richtungen[i]), richtungBox);
        // The button id equals its index, which is what richtung() returns and setRichtung()
        // takes.
        rgrpBlickrichtung->addButton(rbRichtung[i], i);
        // Row i % 2 and column i / 2 place 0 and 1 in column 0, 2 and 3 in column 1, and 4 alone
        // in column 2.
        richtungLayout->addWidget(rbRichtung[i], i % 2, i / 2);
    }
    layout->addWidget(richtungBox);

    layout->addWidget(new QLabel(QStringLiteral("Bemerkungen"), this));
    memoBemerkungen = new QPlainTextEdit(this);
    memoBemerkungen->setFixedHeight(100);
    layout->addWidget(memoBemerkungen);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnAbbrechen = new QPushButton(QStringLiteral("abbrechen"), this);
    btnUebernehmen = new QPushButton(QStringLiteral("übernehmen"), this);
    btnUebernehmen->setDefault(true);
    knoepfe->addWidget(btnAbbrechen);
    knoepfe->addWidget(btnUebernehmen);
    layout->addLayout(knoepfe);

    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnUebernehmen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnDatei, &QPushButton::clicked, this, &TObjInsertDlgForm::DateiWaehlen);
    connect(edtStation, &QLineEdit::editingFinished, this, &TObjInsertDlgForm::StationVerlassen);
    connect(edtDateiname, &QLineEdit::textChanged, this, &TObjInsertDlgForm::dateinameGeaendert);
    // The first direction is checked until a caller sets another one.
    setRichtung(0);
}

void TObjInsertDlgForm::setModus(int modus, int vonStation, int bisStation)
{
    // Any value other than Bearbeiten is taken as insert mode.
    m_modus = modus == Bearbeiten ? Bearbeiten : Einfuegen;
    m_vonStation = vonStation;
    m_bisStation = bisStation;
    const bool einfuegen = m_modus == Einfuegen;
    HeaderBand->setText(einfuegen ? QStringLiteral("Objekt einfügen") : QStringLiteral("Objekt bearbeiten"));
    lblDateiname->setEnabled(einfuegen);
    edtDateiname->setEnabled(einfuegen);
    btnDatei->setEnabled(einfuegen);
    // Clearing the field fires textChanged, but dateinameGeaendert returns early because the mode
    // is no longer Einfuegen.
    if (!einfuegen)
        edtDateiname->clear();
}

int TObjInsertDlgForm::richtung() const
{
    const int id = rgrpBlickrichtung->checkedId();
    // checkedId is -1 when no button is checked, and that case is reported as 0.
    return id < 0 ? 0 : id;
}

void TObjInsertDlgForm::setRichtung(int richtung)
{
    if (richtung >= 0 && richtung < 5) {
        rbRichtung[richtung]->setChecked(true);
        return;
    }
    // A stored direction without option: none is checked.
    rgrpBlickrichtung->setExclusive(false);
    for (QRadioButton *rb : rbRichtung)
        rb->setChecked(false);
    rgrpBlickrichtung->setExclusive(true);
}

int TObjInsertDlgForm::station() const
{
    return StationLesen(edtStation->text());
}

int TObjInsertDlgForm::StationLesen(const QString &text)
{
    QString s = text;
    // Removing the locale's group separator and all whitespace turns "1.250" (German locale) or "1
    // 250" into "1250". Text such as "12a" fails toInt and gives 0.
    s.remove(QLocale().groupSeparator());
    QString ohneBlanks;
    for (const QChar c : s)
        if (!c.isSpace())
            ohneBlanks.append(c);
    bool ok = false;
    const int wert = ohneBlanks.toInt(&ok);
    return ok ? wert : 0;
}

void TObjInsertDlgForm::StationVerlassen()
{
    const int wert = StationLesen(edtStation->text());
    // A value outside the range, including the 0 returned for unreadable text when the range
    // starts above 0, falls back to vonStation: with range 100..900, typing 950 shows 100.
    const int gezeigt = (wert >= m_vonStation && wert <= m_bisStation) ? wert : m_vonStation;
    edtStation->setText(QString::number(gezeigt));
}

void TObjInsertDlgForm::DateiWaehlen()
{
    QFileDialog dlg(this, QStringLiteral("Objekt einfügen: Fotos, Dokumente..."));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilter(QStringLiteral("Alle Dateien (*)"));
    dlg.setSizeGripEnabled(true);
    // Preselects the current name so the file dialog opens at it.
    if (!edtDateiname->text().trimmed().isEmpty())
        dlg.selectFile(edtDateiname->text().trimmed());
    if (DialogAusfuehren(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        edtDateiname->setText(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()));
}

void TObjInsertDlgForm::setVorschlagen(Vorschlagen vorschlagen)
{
    m_vorschlagen = std::move(vorschlagen);
    // Evaluates the current name at once, so a file entered before the callback was set is read
    // too.
    dateinameGeaendert();
}

void TObjInsertDlgForm::dateinameGeaendert()
{
    // Proposals are made only in insert mode and only with a callback set.
    if (m_modus != Einfuegen || !m_vorschlagen)
        return;
    const QString name = edtDateiname->text().trimmed();
    // Typing passes through many names: only an existing file is read, once.
    const bool datei = QFileInfo(name).isFile();
    // Nothing happens when this file has already been read, or when the name is not a file and no
    // proposal has to be undone. Partial names typed on the way to a file therefore leave the
    // fields untouched.
    if (name == m_vorschlagDatei || (!datei && m_vorschlagDatei.isEmpty()))
        return;
    // The snapshot is taken only once, before the first proposal, and every later file restores
    // these same values.
    if (!m_ohneVorschlag)
        m_ohneVorschlag = Werte{dtpAufnahmedatum->date(), edtStation->text(), richtung()};
    // The previous file's proposal is undone before anything new is filled in.
    dtpAufnahmedatum->setDate(m_ohneVorschlag->datum);
    edtStation->setText(m_ohneVorschlag->station);
    setRichtung(m_ohneVorschlag->richtung);
    lblBilddaten->clear();
    lblBilddaten->hide();
    m_vorschlagDatei.clear();
    // A name that is not an existing file leaves the restored values and no hint.
    if (!datei)
        return;

    // The name is remembered before reading, so the same name is not read again.
    m_vorschlagDatei = name;
    const FotoStandort::Vorschlag v = m_vorschlagen(name);
    QStringList hinweise = v.hinweise;
    if (v.datum)
        dtpAufnahmedatum->setDate(*v.datum);
    // A station outside the range is not taken over. It is only listed among the hints.
    if (v.station) {
        if (*v.station >= m_vonStation && *v.station <= m_bisStation)
            edtStation->setText(QString::number(*v.station));
        else
            hinweise << QStringLiteral("Station %1 liegt nicht im Gewässer (%2 bis %3)")
                            .arg(*v.station).arg(m_vonStation).arg(m_bisStation);
    }
    if (v.richtung)
        setRichtung(*v.richtung);
    // Without hints the label stays hidden, even when values were filled in.
    if (hinweise.isEmpty())
        return;
    // The "aus den Bilddaten" prefix is used only if at least one value was actually taken over.
    const bool vorgeschlagen = v.datum || v.richtung || (v.station && *v.station >= m_vonStation && *v.station <= m_bisStation);
    lblBilddaten->setText((vorgeschlagen ? QStringLiteral("aus den Bilddaten: ") : QStringLiteral("Bilddaten: "))
                          + hinweise.join(QStringLiteral("; ")));
    lblBilddaten->show();
}

void TObjInsertDlgForm::done(int r)
{
    if (m_modus == Einfuegen) {
        const QString name = edtDateiname->text().trimmed();
        // Closing without a question needs a non-empty name, and either a cancel or an existing
        // file. OK with a missing file, or any close with an empty name, asks first.
        const bool ohneFrage = (r != QDialog::Accepted || QFileInfo(name).isFile()) && !name.isEmpty();
        if (!ohneFrage
            && !Messages::question(QStringLiteral("Keine Datei angegeben oder  Datei existiert nicht.\r\nTrotzdem beenden?")))
            return;
    }
    QDialog::done(r);
}
