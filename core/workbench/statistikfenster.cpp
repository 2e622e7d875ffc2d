/*
 * Computes and shows class statistics for the shown water body, all water bodies, or groups read
 * from a file, for a chosen data version and optionally compared with another. berechnen builds
 * StatistikOptionen from the controls and runs Statistik with a progress callback that keeps the
 * window responsive and can stop the run. It keeps the result in m_ergebnis and its title in
 * m_titel. anzeigen then redraws both charts and the table from m_ergebnis. The export buttons,
 * enabled from then on, write that same result as a workbook or the two charts side by side as PNG
 * or SVG.
 */
#include "core/workbench/statistikfenster.h"

#include "core/assessment/gsk_scale.h"
#include "core/platform/messageservice.h"
#include "core/pruefung/statistikexport.h"
#include "core/pruefung/vergleich.h"
#include "core/store/pruefabfragen.h"

#include <QApplication>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QtCharts/QStackedBarSeries>
#include <QtSvg/QSvgGenerator>
#include <QTableWidget>
#include <QtCharts/QValueAxis>
#include <QVBoxLayout>

namespace {

// Order of the classes in charts and table: 1 to 7, then 0, which the distribution chart and table
// label "ohne".
constexpr int kKlassen[] = {1, 2, 3, 4, 5, 6, 7, 0};

// Turns the colour statistikFarbe gives a class into a QColor, so the charts and the table cells
// use the same colours.
QColor farbe(int klasse)
{
    const RgbColor c = statistikFarbe(klasse);
    return QColor(c.red, c.green, c.blue);
}

QString km(long long meter)
{
    return kmText(meter);
}

// One decimal with a comma: 12.345 becomes "12,3".
QString prozent(double p)
{
    return QString::number(p, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Cells are right-aligned by default; text columns pass false.
QTableWidgetItem *zelle(const QString &text, bool rechts = true)
{
    auto *item = new QTableWidgetItem(text);
    if (rechts)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// m_umfang's index is cast to Umfang, so its three items must stay in the enum's order: shown
// water body, all, groups.
StatistikFenster::StatistikFenster(TRAVODB_DataModule &dm, const QString &gewNr, const QList<QPair<int, QString>> &versionen,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window), m_dm(dm), m_gewNr(gewNr)
{
    setWindowTitle(QStringLiteral("Statistik"));
    resize(1200, 720);

    m_umfang = new QComboBox(this);
    m_umfang->addItem(gewNr.isEmpty() ? QStringLiteral("angezeigtes Gewässer") : QStringLiteral("Gewässer ") + gewNr);
    m_umfang->addItem(QStringLiteral("alle Gewässer"));
    m_umfang->addItem(QStringLiteral("Gruppen aus Datei"));
    m_gruppenDatei = new QLineEdit(this);
    m_gruppenDatei->setPlaceholderText(QStringLiteral("Gruppe;GEWNR;von;bis"));
    m_gruppenWaehlen = new QPushButton(QStringLiteral("Datei …"), this);
    m_version = new QComboBox(this);
    m_vergleich = new QComboBox(this);
    // Both version lists begin with key -1, and the loop skips negative keys from versionen so
    // that entry is not listed twice. The comparison list begins with an item without data, which
    // berechnen reads as no comparison.
    m_version->addItem(versionText(-1), -1);
    m_vergleich->addItem(QStringLiteral("kein Vergleich"), QVariant());
    m_vergleich->addItem(versionText(-1), -1);
    for (const auto &[key, text] : versionen) {
        if (key < 0)
            continue;
        m_version->addItem(text, key);
        m_vergleich->addItem(text, key);
    }
    m_aktualitaet = new QCheckBox(QStringLiteral("Aktualität prüfen"), this);
    m_aktualitaet->setChecked(true);
    m_aktualitaet->setToolTip(QStringLiteral("gespeicherte Ergebnisse mit einer Neuberechnung vergleichen und veraltete "
                                             "Abschnitte nennen (dauert bei vielen Abschnitten länger)"));
    m_start = new QPushButton(QStringLiteral("Berechnen"), this);
    m_stopp = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_stopp->setEnabled(false);
    m_fortschritt = new QProgressBar(this);
    // The 0..1 range shows an empty bar until the first progress call sets the real range.
    m_fortschritt->setRange(0, 1);
    m_fortschritt->setValue(0);

    auto *wahl = new QHBoxLayout;
    wahl->addWidget(new QLabel(QStringLiteral("Umfang:"), this));
    wahl->addWidget(m_umfang);
    wahl->addWidget(m_gruppenDatei, 1);
    wahl->addWidget(m_gruppenWaehlen);
    wahl->addWidget(new QLabel(QStringLiteral("Version:"), this));
    wahl->addWidget(m_version);
    wahl->addWidget(new QLabel(QStringLiteral("Vergleich mit:"), this));
    wahl->addWidget(m_vergleich);
    wahl->addWidget(m_aktualitaet);
    wahl->addWidget(m_start);
    auto *lauf = new QHBoxLayout;
    lauf->addWidget(m_fortschritt, 1);
    lauf->addWidget(m_stopp);

    m_hinweis = new QLabel(this);
    m_hinweis->setWordWrap(true);
    m_hinweis->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_anteile = new QChart;
    m_anteile->setTitle(QStringLiteral("Anteile der Klassen an der Länge (Gesamtbewertung)"));
    m_anteile->legend()->setAlignment(Qt::AlignBottom);
    m_verteilung = new QChart;
    m_verteilung->legend()->hide();
    m_anteileAnsicht = new QChartView(m_anteile, this);
    m_anteileAnsicht->setRenderHint(QPainter::Antialiasing);
    m_verteilungAnsicht = new QChartView(m_verteilung, this);
    m_verteilungAnsicht->setRenderHint(QPainter::Antialiasing);

    m_tabelle = new QTableWidget(this);
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->verticalHeader()->hide();
    m_tabelle->setWordWrap(false);

    auto *diagramme = new QSplitter(Qt::Vertical, this);
    diagramme->addWidget(m_anteileAnsicht);
    diagramme->addWidget(m_verteilungAnsicht);
    auto *teilung = new QSplitter(Qt::Horizontal, this);
    teilung->addWidget(diagramme);
    teilung->addWidget(m_tabelle);
    teilung->setChildrenCollapsible(false);
    m_anteileAnsicht->setMinimumSize(360, 220);
    m_verteilungAnsicht->setMinimumSize(360, 180);
    m_tabelle->setMinimumWidth(240);
    // The charts first: the table scrolls, the charts should not.
    teilung->setSizes({560, 640});
    diagramme->setSizes({380, 300});

    m_xlsx = new QPushButton(QStringLiteral("Als Arbeitsmappe (xlsx) …"), this);
    m_bilder = new QPushButton(QStringLiteral("Diagramme als Bild (PNG, SVG) …"), this);
    m_xlsx->setEnabled(false);
    m_bilder->setEnabled(false);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    knoepfe->addWidget(m_xlsx);
    knoepfe->addWidget(m_bilder);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(wahl);
    layout->addLayout(lauf);
    layout->addWidget(m_hinweis);
    layout->addWidget(teilung, 1);
    layout->addLayout(knoepfe);

    // Only the group scope uses the file field and its button; the lambda runs once here to set
    // the starting state.
    const auto umfangGeaendert = [this] {
        const bool gruppen = m_umfang->currentIndex() == int(Umfang::Gruppen);
        m_gruppenDatei->setEnabled(gruppen);
        m_gruppenWaehlen->setEnabled(gruppen);
    };
    connect(m_umfang, &QComboBox::currentIndexChanged, this, umfangGeaendert);
    umfangGeaendert();
    // Without a shown water body the window starts with all water bodies; the index change runs
    // umfangGeaendert again.
    if (gewNr.isEmpty())
        m_umfang->setCurrentIndex(int(Umfang::Alle));
    connect(m_gruppenWaehlen, &QPushButton::clicked, this, &StatistikFenster::gruppenDateiWaehlen);
    connect(m_start, &QPushButton::clicked, this, &StatistikFenster::berechnen);
    connect(m_stopp, &QPushButton::clicked, this, &StatistikFenster::abbrechen);
    connect(m_xlsx, &QPushButton::clicked, this, &StatistikFenster::arbeitsmappeWaehlen);
    connect(m_bilder, &QPushButton::clicked, this, &StatistikFenster::diagrammeWaehlen);
}

void StatistikFenster::setUmfang(Umfang umfang)
{
    m_umfang->setCurrentIndex(int(umfang));
}

void StatistikFenster::setGruppenDatei(const QString &datei)
{
    m_gruppenDatei->setText(datei);
}

// An unknown key leaves the version as it is, while setVergleich falls back to item 0, no
// comparison.
void StatistikFenster::setVersion(int histKey)
{
    const int i = m_version->findData(histKey);
    if (i >= 0)
        m_version->setCurrentIndex(i);
}

void StatistikFenster::setVergleich(int histKey)
{
    const int i = m_vergleich->findData(histKey);
    m_vergleich->setCurrentIndex(i >= 0 ? i : 0);
}

void StatistikFenster::setAktualitaetPruefen(bool pruefen)
{
    m_aktualitaet->setChecked(pruefen);
}

// Built from the controls as they are now; berechnen stores it in m_titel, so exports keep the
// title of the computed result even after the controls change. Example: group scope with the file
// gruppen.csv gives "Statistik: Gruppen aus gruppen.csv, " followed by the version's text.
QString StatistikFenster::titel() const
{
    QString umfang;
    switch (Umfang(m_umfang->currentIndex())) {
    case Umfang::Gewaesser: umfang = QStringLiteral("Gewässer ") + m_gewNr; break;
    case Umfang::Alle: umfang = QStringLiteral("alle Gewässer"); break;
    case Umfang::Gruppen: umfang = QStringLiteral("Gruppen aus ") + QFileInfo(m_gruppenDatei->text()).fileName(); break;
    }
    return QStringLiteral("Statistik: %1, %2").arg(umfang, m_version->currentText());
}

bool StatistikFenster::berechnen()
{
    StatistikOptionen optionen;
    // The version key is always set; vergleichKey only when the chosen comparison item carries
    // data.
    optionen.histKey = m_version->currentData().toInt();
    if (m_vergleich->currentData().isValid())
        optionen.vergleichKey = m_vergleich->currentData().toInt();
    optionen.aktualitaet = m_aktualitaet->isChecked();
    QStringList hinweise;
    // Restores the buttons before showing the error, whether or not the run had already switched
    // them.
    const auto fehlgeschlagen = [this](const Fehler &f) {
        m_start->setEnabled(true);
        m_stopp->setEnabled(false);
        Messages::error(QStringLiteral("Die Statistik ist fehlgeschlagen: ") + f.text);
        return false;
    };
    {
        switch (Umfang(m_umfang->currentIndex())) {
        case Umfang::Gewaesser:
            // Returns before the buttons change, so nothing needs restoring.
            if (m_gewNr.isEmpty()) {
                Messages::information(QStringLiteral("Es ist kein Gewässer angezeigt."));
                return false;
            }
            optionen.gewNrs = {m_gewNr};
            break;
        case Umfang::Alle: break;
        case Umfang::Gruppen: {
            QFile f(m_gruppenDatei->text());
            if (m_gruppenDatei->text().isEmpty() || !f.open(QIODevice::ReadOnly)) {
                Messages::error(QStringLiteral("Die Gruppendatei %1 kann nicht gelesen werden.").arg(m_gruppenDatei->text()));
                return false;
            }
            // The group file is read against every water body in the database, each GEWNR mapped
            // to its von and bis.
            std::map<QString, GruppenDatei::Gewaesser> gewaesser;
            const Ergebnis<std::vector<PruefAbfragen::Gewaesser>> liste = PruefAbfragen(m_dm).gewaesser();
            if (!liste)
                return fehlgeschlagen(liste.fehler());
            for (const PruefAbfragen::Gewaesser &g : *liste)
                gewaesser[g.gewNr] = {g.von, g.bis};
            const GruppenDatei d = GruppenDatei::lesen(f.readAll(), gewaesser);
            if (!d.fehler.isEmpty()) {
                Messages::error(QStringLiteral("Die Gruppendatei %1 ist fehlerhaft:\r%2").arg(m_gruppenDatei->text(), d.fehler));
                return false;
            }
            optionen.gruppen = d.gruppen;
            // Notes from reading the group file come first in the hint label, before the freshness
            // line.
            hinweise = d.hinweise;
            break;
        }
        }

        // The callback below ends the run once m_abgebrochen is set, so the flag is cleared for
        // each new run.
        m_abgebrochen = false;
        m_start->setEnabled(false);
        m_stopp->setEnabled(true);
        m_fortschritt->setValue(0);
        // The callback gets the work done and the total. The range is at least 1, because a 0..0
        // QProgressBar shows a busy indicator, and erledigt is clamped to the total. processEvents
        // lets the Abbrechen click and repaints through during the run, excluding socket
        // notifiers; returning false asks Statistik to stop.
        const Ergebnis<std::optional<StatistikErgebnis>> e =
            Statistik(m_dm).berechnen(optionen, [this](int erledigt, int gesamt) {
                m_fortschritt->setRange(0, std::max(gesamt, 1));
                m_fortschritt->setValue(std::min(erledigt, gesamt));
                Q_EMIT fortgeschritten(erledigt, gesamt);
                QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
                return !m_abgebrochen;
            });
        if (!e)
            return fehlgeschlagen(e.fehler());
        m_start->setEnabled(true);
        m_stopp->setEnabled(false);
        // An empty optional means the run was stopped; the earlier result in m_ergebnis and the
        // display stay as they were.
        if (!*e) {
            m_hinweis->setText(QStringLiteral("Abgebrochen."));
            return false;
        }
        m_fortschritt->setValue(m_fortschritt->maximum());
        m_ergebnis = *e;
    }
    m_titel = titel();
    QStringList text = hinweise;
    // Example: two stale sections give "2 Abschnitte mit veralteten gespeicherten Ergebnissen: "
    // followed by the entries of summe.veraltet joined with commas.
    if (m_ergebnis->aktualitaetGeprueft)
        text << (m_ergebnis->veraltet ? QStringLiteral("%1 Abschnitte mit veralteten gespeicherten Ergebnissen: %2")
                                            .arg(m_ergebnis->veraltet)
                                            .arg(m_ergebnis->summe.veraltet.join(QStringLiteral(", ")))
                                      : QStringLiteral("Alle gespeicherten Ergebnisse sind aktuell."));
    m_hinweis->setText(text.join(QLatin1Char('\n')));
    anzeigen();
    return true;
}

void StatistikFenster::anzeigen()
{
    // The sum row is appended after the group rows, so charts and table show it last.
    const StatistikErgebnis &e = *m_ergebnis;
    std::vector<const StatistikZeile *> zeilen;
    for (const StatistikZeile &z : e.zeilen)
        zeilen.push_back(&z);
    zeilen.push_back(&e.summe);

    // One bar per row, top to bottom as in the table.
    m_anteile->removeAllSeries();
    for (QAbstractAxis *a : m_anteile->axes())
        m_anteile->removeAxis(a);
    // Percent bars scale each row to 100 %, so the km per class become shares of that row's
    // length. The category axis puts its first entry at the bottom, so names and values are added
    // in reverse to put the first group on top.
    auto *anteile = new QHorizontalPercentBarSeries;
    QStringList namen;
    for (auto it = zeilen.rbegin(); it != zeilen.rend(); ++it)
        namen << (*it)->name;
    for (int k : kKlassen) {
        // Short names: eight legend entries beside each other.
        auto *set = new QBarSet(k ? QString::number(k) : statistikKlassenText(k));
        set->setColor(farbe(k));
        set->setBorderColor(QColor(128, 128, 128));
        // groessen[0] is the value the chart title calls the overall rating; metres become km.
        for (auto it = zeilen.rbegin(); it != zeilen.rend(); ++it)
            *set << double((*it)->groessen[0].meter[size_t(k)]) / 1000.0;
        anteile->append(set);
    }
    m_anteile->addSeries(anteile);
    auto *gruppenAchse = new QBarCategoryAxis;
    gruppenAchse->append(namen);
    m_anteile->addAxis(gruppenAchse, Qt::AlignLeft);
    anteile->attachAxis(gruppenAchse);
    auto *prozentAchse = new QValueAxis;
    prozentAchse->setRange(0, 100);
    prozentAchse->setLabelFormat(QStringLiteral("%d %"));
    m_anteile->addAxis(prozentAchse, Qt::AlignBottom);
    anteile->attachAxis(prozentAchse);

    // The class distribution of the whole set: a set per class with its own
    // column only, so that each column takes its class colour.
    m_verteilung->removeAllSeries();
    for (QAbstractAxis *a : m_verteilung->axes())
        m_verteilung->removeAxis(a);
    m_verteilung->setTitle(QStringLiteral("Klassenverteilung: %1 (Gesamtbewertung, km)").arg(e.summe.name));
    // Each class's set holds its length only in its own class column and 0 elsewhere; for class 3
    // that is 0, 0, v, 0, and so on. Stacking then shows one bar per class in that class's colour.
    // hoechste is the longest class length: the axis gets 5 % headroom on it, and runs to 1 when
    // all lengths are 0, so its range is never empty.
    auto *verteilung = new QStackedBarSeries;
    QStringList klassen;
    double hoechste = 0;
    for (int k : kKlassen) {
        klassen << (k ? QString::number(k) : QStringLiteral("ohne"));
        auto *set = new QBarSet(statistikKlassenText(k));
        set->setColor(farbe(k));
        set->setBorderColor(QColor(128, 128, 128));
        for (int j : kKlassen) {
            const double v = j == k ? double(e.summe.groessen[0].meter[size_t(k)]) / 1000.0 : 0.0;
            *set << v;
            hoechste = std::max(hoechste, v);
        }
        verteilung->append(set);
    }
    m_verteilung->addSeries(verteilung);
    auto *klassenAchse = new QBarCategoryAxis;
    klassenAchse->append(klassen);
    m_verteilung->addAxis(klassenAchse, Qt::AlignBottom);
    verteilung->attachAxis(klassenAchse);
    auto *kmAchse = new QValueAxis;
    kmAchse->setRange(0, hoechste > 0 ? hoechste * 1.05 : 1);
    kmAchse->setTitleText(QStringLiteral("km"));
    m_verteilung->addAxis(kmAchse, Qt::AlignLeft);
    verteilung->attachAxis(kmAchse);

    // The table: per row and value the km and % of each class.
    QStringList kopf{QStringLiteral("Gruppe"), QStringLiteral("Wert"), QStringLiteral("Länge km"), QStringLiteral("Abschnitte")};
    // Columns: group, value, length, sections, then km and % for each of the eight classes, then
    // mean index and stale count, 4 + 16 + 2 = 22 in all.
    for (int k : kKlassen)
        kopf << (k ? QStringLiteral("Kl. %1").arg(k) : QStringLiteral("ohne")) + QStringLiteral(" km")
             << (k ? QStringLiteral("Kl. %1").arg(k) : QStringLiteral("ohne")) + QStringLiteral(" %");
    kopf << QStringLiteral("mittlerer Index") << QStringLiteral("veraltet");
    m_tabelle->clear();
    m_tabelle->setColumnCount(int(kopf.size()));
    m_tabelle->setHorizontalHeaderLabels(kopf);
    // Each statistics row takes StatistikGroesse::kAnzahl table rows, one per value; name, length,
    // section count and stale count appear only on the first of them.
    m_tabelle->setRowCount(int(zeilen.size()) * StatistikGroesse::kAnzahl);
    int r = 0;
    for (const StatistikZeile *z : zeilen) {
        for (int g = 0; g < StatistikGroesse::kAnzahl; ++g, ++r) {
            const KlassenVerteilung &v = z->groessen[size_t(g)];
            m_tabelle->setItem(r, 0, zelle(g == 0 ? z->name : QString(), false));
            m_tabelle->setItem(r, 1, zelle(StatistikGroesse::kuerzel(g), false));
            m_tabelle->setItem(r, 2, zelle(g == 0 ? km(z->meter) : QString()));
            m_tabelle->setItem(r, 3, zelle(g == 0 ? QString::number(z->abschnitte) : QString()));
            int s = 4;
            for (int k : kKlassen) {
                m_tabelle->setItem(r, s++, zelle(km(v.meter[size_t(k)])));
                QTableWidgetItem *p = zelle(prozent(v.anteil(k)));
                // A percent cell is filled with its class colour only when that class has length
                // in the row.
                if (v.meter[size_t(k)] > 0)
                    p->setBackground(farbe(k));
                if (k == 1 || k == 3)
                    p->setForeground(Qt::white);
                m_tabelle->setItem(r, s++, p);
            }
            // A mean index of 0 or less is shown as "-", any other with two decimals and a comma:
            // 2.5 becomes "2,50".
            const double mittel = v.mittlererIndex();
            m_tabelle->setItem(r, s++, zelle(mittel > 0 ? QString::number(mittel, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))
                                                        : QStringLiteral("-")));
            m_tabelle->setItem(r, s, zelle(g == 0 ? QString::number(z->veraltet.size()) : QString()));
        }
    }
    // The export buttons are enabled only once a result exists, yet the write methods still check
    // m_ergebnis.
    m_tabelle->resizeColumnsToContents();
    m_xlsx->setEnabled(true);
    m_bilder->setEnabled(true);
}

// Writes m_ergebnis under the title stored when it was computed; false when there is no result or
// on a write error, which is shown.
bool StatistikFenster::arbeitsmappeSchreiben(const QString &datei)
{
    if (!m_ergebnis)
        return false;
    QString fehler;
    if (!StatistikArbeitsmappeSchreiben(datei, m_titel, *m_ergebnis, &fehler)) {
        Messages::error(fehler);
        return false;
    }
    return true;
}

bool StatistikFenster::diagrammeSpeichern(const QString &datei)
{
    if (!m_ergebnis)
        return false;
    // The charts lay out their axes and legend in posted events.
    QCoreApplication::processEvents();
    // Each view is drawn at no less than 640×400 and 480×400 pixels, side by side. Example: views
    // of 500×300 and 700×450 become 640×400 and 700×450, so the picture is 1340×450.
    const QSize links = m_anteileAnsicht->size().expandedTo(QSize(640, 400));
    const QSize rechts = m_verteilungAnsicht->size().expandedTo(QSize(480, 400));
    const QSize gesamt(links.width() + rechts.width(), std::max(links.height(), rechts.height()));
    const auto zeichnen = [&](QPainter &p) {
        // Both targets get a white background, since an ARGB32 QImage starts with undefined
        // pixels.
        p.fillRect(QRect(QPoint(0, 0), gesamt), Qt::white);
        m_anteileAnsicht->render(&p, QRectF(0, 0, links.width(), links.height()));
        m_verteilungAnsicht->render(&p, QRectF(links.width(), 0, rechts.width(), rechts.height()));
    };
    bool ok = false;
    // The format follows the file name: a .svg suffix, in any case, goes to QSvgGenerator;
    // anything else goes to QImage::save, which picks the format from the suffix.
    if (datei.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(datei);
        svg.setSize(gesamt);
        svg.setViewBox(QRect(QPoint(0, 0), gesamt));
        svg.setTitle(m_titel);
        QPainter p;
        ok = p.begin(&svg);
        if (ok) {
            zeichnen(p);
            ok = p.end();
        }
        // The SVG counts as written only when the painter ended well and the file is not empty.
        ok = ok && QFileInfo(datei).size() > 0;
    } else {
        QImage bild(gesamt, QImage::Format_ARGB32);
        QPainter p(&bild);
        zeichnen(p);
        p.end();
        ok = bild.save(datei);
    }
    if (!ok)
        Messages::error(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(datei));
    return ok;
}

void StatistikFenster::gruppenDateiWaehlen()
{
    // The dialog starts at the path in the field; a cancelled dialog returns an empty name and
    // changes nothing.
    const QString datei = QFileDialog::getOpenFileName(this, QStringLiteral("Gruppendatei"), m_gruppenDatei->text(),
                                                       QStringLiteral("Tabelle mit Semikolons (*.csv *.txt);;Alle Dateien (*)"));
    if (!datei.isEmpty())
        m_gruppenDatei->setText(datei);
}

void StatistikFenster::arbeitsmappeWaehlen()
{
    const QString datei = QFileDialog::getSaveFileName(this, QStringLiteral("Statistik als Arbeitsmappe"),
                                                       QStringLiteral("statistik.xlsx"),
                                                       QStringLiteral("Arbeitsmappe (*.xlsx)"));
    // Write errors are shown inside arbeitsmappeSchreiben, so only success is announced here.
    if (!datei.isEmpty() && arbeitsmappeSchreiben(datei))
        Messages::information(QStringLiteral("Statistik geschrieben: ") + datei);
}

void StatistikFenster::diagrammeWaehlen()
{
    const QString datei = QFileDialog::getSaveFileName(this, QStringLiteral("Diagramme als Bild"),
                                                       QStringLiteral("statistik.png"),
                                                       QStringLiteral("PNG-Bild (*.png);;SVG-Grafik (*.svg)"));
    // Success is silent; a failed write is reported by diagrammeSpeichern.
    if (!datei.isEmpty())
        diagrammeSpeichern(datei);
}
