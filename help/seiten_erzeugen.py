#!/usr/bin/env python3
"""Writes the help pages of the program (German HTML, one per help context).

Run from anywhere: python3 help/seiten_erzeugen.py. The pages are kept in the
repository; the build only copies them.
"""
import csv
import html
import os

HIER = os.path.dirname(os.path.abspath(__file__))
DB = os.path.join(HIER, "..", "db")

HP_NAMEN = {1: "Laufentwicklung", 2: "Längsprofil", 3: "Querprofil", 4: "Sohlenstruktur",
            5: "Uferstruktur", 6: "Gewässerumfeld"}
LISTEN = [110, 120, 130, 140, 131, 141, 210, 220, 230, 240, 241, 250, 251, 260, 310, 320, 321, 330, 331,
          340, 350, 410, 420, 430, 440, 441, 510, 520, 530, 531, 610, 620, 630]
ZAEHLLISTEN = {131, 141, 241, 251, 441, 531}

STIL = """body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; margin: 8px; }
h1 { font-size: 14pt; color: #003366; }
h2 { font-size: 11pt; color: #003366; margin-top: 14px; }
td, th { font-size: 10pt; padding: 2px 6px; vertical-align: top; }
th { background: #d4d0c8; text-align: left; }
.fuss { margin-top: 18px; font-size: 9pt; color: #555555; }
"""


def seite(datei, titel, inhalt, zurueck=None):
    fuss = ['<a href="index.html">Inhalt</a>']
    if zurueck:
        fuss.append('<a href="%s.html">%s</a>' % zurueck)
    text = ("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>%s</title>\n<link rel=\"stylesheet\" href=\"hilfe.css\">\n</head>\n<body>\n"
            "<h1>%s</h1>\n%s\n<p class=\"fuss\">%s</p>\n</body>\n</html>\n"
            % (html.escape(titel), html.escape(titel), inhalt.strip(), " | ".join(fuss)))
    with open(os.path.join(HIER, datei), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def typen():
    with open(os.path.join(DB, "gskglobalid.csv"), encoding="utf-8") as f:
        return {int(r["ID"]): r for r in csv.DictReader(f)}


def optionen():
    result = {}
    with open(os.path.join(DB, "gsktemplate.csv"), encoding="utf-8") as f:
        for r in csv.DictReader(f):
            if r["GESPERRT"] == "1":
                continue
            result.setdefault(int(r["TYPID"]), []).append(r)
    for liste in result.values():
        liste.sort(key=lambda r: int(r["ID"]))
    return result


def parameter_nummer(typ):
    return "%d.%d" % (typ // 100, (typ // 10) % 10)


def gitterseite(typ, t, opts):
    hp = typ // 100
    name = t["KURZTEXT"]
    prozent = t["ART"] == "1"
    seiten = t["LMR"] == "2"
    anz = int(t["ANZ"] or 0)
    zaehl = typ in ZAEHLLISTEN
    zusatz = typ % 10 == 1
    nummer = parameter_nummer(typ)
    if zusatz:
        titel = "Zusatzliste %s (zu Parameter %s): %s" % (typ, nummer, name)
    else:
        titel = "Parameter %s: %s" % (nummer, name)

    teile = ["<p>Liste auf der Seite <b>%d - %s</b> des Hauptfensters. Jede Zeile ist ein Merkmal aus dem "
             "Kartierkatalog; hier wird festgehalten, was im aktuellen Abschnitt vorgefunden wurde.</p>"
             % (hp, html.escape(HP_NAMEN[hp]))]
    if zaehl:
        teile.append("<p>Die Liste zählt, <b>wie oft</b> ein Strukturmerkmal im Abschnitt vorkommt. "
                     "Sie ergänzt den Parameter %s.</p>" % parameter_nummer(typ - 1))
    elif zusatz:
        teile.append("<p>Ergänzende Angabe zum Parameter %s.</p>" % parameter_nummer(typ - 1))

    teile.append("<h2>Werte eingeben</h2>")
    if zaehl:
        teile.append("<table border=\"1\" cellspacing=\"0\"><tr><th>Spalte</th><th>Bedeutung</th></tr>"
                     "<tr><td>Anzahl</td><td>wie oft das Merkmal vorkommt</td></tr></table>"
                     "<ul><li><b>Ziffern</b> tippen die Anzahl in die Zeile; die Zeile wird gespeichert, "
                     "sobald Sie sie verlassen.</li>"
                     "<li><b>Entf</b> leert die Zelle, <b>Rücktaste</b> die Zeile.</li>"
                     "<li>Mehrere Merkmale dürfen gleichzeitig gezählt werden.</li></ul>")
    elif prozent:
        teile.append("<table border=\"1\" cellspacing=\"0\"><tr><th>Spalte</th><th>Bedeutung</th></tr>"
                     "<tr><td>% li.</td><td>Anteil am linken Ufer bzw. Umfeld in Prozent</td></tr>"
                     "<tr><td>% re.</td><td>Anteil am rechten Ufer bzw. Umfeld in Prozent</td></tr>"
                     "<tr><td>V</td><td>Punkte des Merkmals (1 = naturnah … 7 = vollständig verändert)</td></tr>"
                     "</table>"
                     "<ul><li>Geben Sie für <b>jede Seite getrennt</b> an, welchen Anteil ein Merkmal einnimmt: "
                     "<b>Ziffern</b> tippen den Prozentwert.</li>"
                     "<li>Je Seite dürfen es zusammen höchstens <b>100 %</b> sein. Wird die Summe "
                     "überschritten, leert das Programm den zuletzt eingegebenen Wert und meldet "
                     "„100% links überschritten“ bzw. „100% rechts überschritten“.</li>"
                     "<li>Die Leertaste hat in dieser Liste keine Wirkung.</li>"
                     "<li><b>Entf</b> leert die Zelle, <b>Rücktaste</b> beide Seiten der Zeile.</li></ul>"
                     "<p>Das Ergebnis je Seite ist der nach Anteilen gewichtete Mittelwert der Punkte.</p>")
    else:
        if seiten:
            spalten = ("<tr><td>links</td><td>Punkte für die linke Seite</td></tr>"
                       "<tr><td>rechts</td><td>Punkte für die rechte Seite</td></tr>")
        else:
            spalten = "<tr><td>Wert</td><td>Punkte des Merkmals im Abschnitt</td></tr>"
        teile.append("<table border=\"1\" cellspacing=\"0\"><tr><th>Spalte</th><th>Bedeutung</th></tr>%s"
                     "<tr><td>V</td><td>Vorgabepunkte des Merkmals (1 = naturnah … 7 = vollständig verändert)"
                     "</td></tr></table>" % spalten)
        teile.append("<ul><li><b>Leertaste</b> trägt die Vorgabepunkte (Spalte V) ein; ein zweiter Druck "
                     "leert den Wert wieder.</li>"
                     "<li><b>Ziffern</b> tippen einen eigenen Punktwert, wenn das Merkmal abweichend "
                     "bewertet werden soll; die Eingabe wird übernommen, sobald Sie die Zeile verlassen.</li>"
                     "<li><b>Entf</b> leert die Zelle, <b>Rücktaste</b> alle Werte der Zeile.</li></ul>")
        if anz == 1:
            teile.append("<p>Es darf nur <b>ein</b> Merkmal gewählt werden; ein zweites wird sofort wieder "
                         "geleert.</p>")
        elif anz > 1:
            teile.append("<p>Es dürfen höchstens <b>%d</b> Merkmale gewählt werden.</p>" % anz)
        if typ % 2 == 0:
            teile.append("<p>Weicht ein eingetragener Wert von den Vorgabepunkten ab, wird die Zeile rot "
                         "und fett dargestellt.</p>")
    teile.append("<p>Zeilen mit einem Wert sind gelb hinterlegt. Unter der Liste steht eine Zusammenfassung "
                 "der Eingaben (blau: Werte vorhanden, rot: keine Werte).</p>")

    if opts:
        if zaehl:
            zeilen = "".join("<tr><td>%s</td></tr>" % html.escape(o["BESCHREIBUNG"]) for o in opts)
            kopf = "<tr><th>Merkmal</th></tr>"
        else:
            zeilen = "".join("<tr><td>%s</td><td>%s</td></tr>" % (html.escape(o["BESCHREIBUNG"]),
                                                                   html.escape(o["VORGABE"])) for o in opts)
            kopf = "<tr><th>Merkmal</th><th>V</th></tr>"
        teile.append("<h2>Merkmale des Standardkatalogs</h2><table border=\"1\" cellspacing=\"0\">%s%s</table>"
                     % (kopf, zeilen))
    teile.append("<p>Geänderte Werte werden mit <a href=\"3070.html\">speichern</a> in die Datenbank "
                 "geschrieben; <a href=\"3060.html\">berechnen</a> zeigt die Ergebnisse vorher an.</p>")
    seite("%d.html" % typ, titel, "\n".join(teile), ("%d00" % hp, "Seite %d - %s" % (hp, HP_NAMEN[hp])))


def hauptseite(hp, t):
    listen = [typ for typ in LISTEN if typ // 100 == hp]
    punkte = "".join("<li><a href=\"%d.html\">%s %s</a></li>"
                     % (typ, parameter_nummer(typ) if typ % 10 == 0 else "Zusatz %d" % typ,
                        html.escape(t[typ]["KURZTEXT"])) for typ in listen)
    seitlich = ""
    if hp in (5, 6):
        seitlich = ("<p>Darüber zeigt ein geteilter Balken die Ergebnisse für die <b>linke</b> und die "
                    "<b>rechte</b> Seite getrennt; der untere Balken zeigt den Mittelwert beider Seiten.</p>")
    extra = ""
    if hp == 6:
        extra = ("<h2>Die Seiten des Hauptfensters</h2><p>Die Karteireiter oben wechseln zwischen "
                 "<b>Gewässer</b> (Auswahl von Gewässer und Abschnitt), den sechs Hauptparametern in der "
                 "Reihenfolge 1, 2, 4, 3, 5, 6, den <a href=\"1000.html\">Fotos</a> und dem "
                 "<a href=\"2000.html\">Ergänzungsblatt</a>.</p>")
    inhalt = ("<p>Auf dieser Seite werden die Einzelparameter des Hauptparameters <b>%d %s</b> für den "
              "aktuellen Abschnitt erfasst:</p><ul>%s</ul>"
              "<h2>Ergebnisbalken</h2><p>Der Balken am unteren Rand zeigt den Indexwert des Hauptparameters "
              "(1 = unverändert … 7 = vollständig verändert) mit der Strukturgüteklasse und ist in der Farbe "
              "der Klasse eingefärbt. Er wird nach jeder Änderung einer Liste neu berechnet.</p>%s%s"
              % (hp, html.escape(HP_NAMEN[hp]), punkte, seitlich, extra))
    seite("%d00.html" % hp, "Seite %d - %s" % (hp, HP_NAMEN[hp]), inhalt, ("5", "Hauptfenster"))


FESTE_SEITEN = {
    5: ("Hauptfenster: Strukturgütekartierung", """
<p>Im Hauptfenster werden Gewässer und ihre Abschnitte ausgewählt, die Einzelparameter eines Abschnitts
erfasst und die Strukturgüte berechnet.</p>
<h2>So arbeiten Sie</h2>
<ol>
<li>Wählen Sie auf der Seite <b>Gewässer</b> ein Gewässer (<a href="3000.html">Gewässerliste</a>) und auf
der Seite <a href="3020.html">Abschnitte</a> einen Abschnitt.</li>
<li>Erfassen Sie auf den Seiten <a href="100.html">1 - Laufentwicklung</a>, <a href="200.html">2 -
Längsprofil</a>, <a href="400.html">4 - Sohlenstruktur</a>, <a href="300.html">3 - Querprofil</a>,
<a href="500.html">5 - Uferstruktur</a> und <a href="600.html">6 - Gewässerumfeld</a> die vorgefundenen
Merkmale.</li>
<li>Mit <a href="3070.html">speichern</a> werden Werte und Ergebnisse geschrieben.</li>
</ol>
<h2>Oben im Fenster</h2>
<p>Die sieben farbigen Felder zeigen die Klassen der Hauptparameter 1, 2, 4, 3, 5, 6 und der
Gesamtbewertung. Rechts daneben wählt die <b>Archivliste</b> die Version der Daten: „aktuelle Daten“
oder ein Archiv.</p>
<h2>Menüs</h2>
<ul>
<li><b>System</b>: Dialog anpassen, Einstellungen speichern oder <a href="101.html">verwerfen</a>,
Programm beenden.</li>
<li><b>Archiv</b> → verwalten: Archive anlegen, beschreiben und löschen.</li>
<li><b>Info</b>: Hilfe (diese Seite) und <a href="5000.html">über</a>.</li>
</ul>
<p>F1 öffnet die Hilfe zum Element, auf dem der Fokus steht.</p>
"""),
    10: ("Eingabe prüfen: Gewässer und Abschnitt", """
<p>Beim Übernehmen des Dialogs für Gewässer bzw. Abschnitt werden die Eingaben geprüft. Ist etwas
nicht in Ordnung, erscheint eine Fehlermeldung und <b>nichts wird gespeichert</b>:</p>
<ul>
<li>„Keine Gewässernummer angegeben“ – die Gewässernummer darf nicht leer sein.</li>
<li>„Von-bis-Stationierung fehlerhaft.“ – die Von-Station des Gewässers muss kleiner als die
Bis-Station sein.</li>
<li>„Von-Station außerhalb des Gewässers.“ / „Bis-Station außerhalb des Gewässers.“ – ein Abschnitt muss
innerhalb der Stationierung des Gewässers liegen.</li>
</ul>
<p>Öffnen Sie den Dialog erneut und geben Sie die Werte richtig ein.</p>
"""),
    101: ("Einstellungen löschen", """
<p>Der Dialog entfernt Ihre persönlichen Layout-Einstellungen, damit das Programm wieder mit der
Grundeinstellung startet.</p>
<ul>
<li><b>Einstellungen Designer</b> – die angepasste Anordnung des Hauptfensters (strgdlg.ini).</li>
<li><b>Gewässerübersicht</b> – die Spalten der Gewässerliste (gewgrid.ixi).</li>
<li><b>Anzeige der Abschnitte</b> – die Spalten der Abschnittsliste (abschngrid.ixi).</li>
</ul>
<p>Haken Sie an, was gelöscht werden soll, und klicken Sie <b>löschen</b>. <b>abbrechen</b> (auch
Eingabe- oder Esc-Taste) lässt alles unverändert.</p>
"""),
    1000: ("Fotos: Liste der Fotos und Objekte", """
<p>Die Liste zeigt die Fotos und anderen Dateien, die an Stationen des Gewässers abgelegt sind:
Gewässernummer, Station, Blickrichtung (als Symbol) und Aufnahmedatum.</p>
<ul>
<li>Ein <b>Doppelklick</b> öffnet die Datei mit dem zugehörigen Programm.</li>
<li>Das <b>Kontextmenü</b> (rechte Maustaste) bietet „Eintrag bearbeiten“, „Eintrag hinzufügen“ und
„Eintrag löschen“.</li>
</ul>
<p>Welche Einträge erscheinen, bestimmen die <a href="1001.html">Filter</a> rechts daneben.</p>
"""),
    1001: ("Fotos: Filter", """
<p>Die Filter schränken die <a href="1000.html">Fotoliste</a> ein:</p>
<ul>
<li><b>Fotostrecke</b>: „komplettes Gewässer“ oder nur „aktueller Abschnitt“ (Stationen innerhalb des
gewählten Abschnitts).</li>
<li><b>Blickrichtung</b>: Flußaufwärts, Flußabwärts, seitwärts, links, rechts oder alle.</li>
<li><b>Zeitraum der Erfassung</b>: nach dem Anhaken von „aktiv“ nur Aufnahmen zwischen den beiden
Daten.</li>
</ul>
<p>Unter den Filtern steht die Dateiart des gewählten Eintrags.</p>
"""),
    1002: ("Fotos: Bemerkungen und Bildinformation", """
<p>Unter der Fotoliste zeigen zwei Seiten den gewählten Eintrag:</p>
<ul>
<li><b>Bemerkungen</b>: der Text, der zum Eintrag erfasst wurde.</li>
<li><b>Bildinformation</b>: das Bild selbst, passend verkleinert. Ein Doppelklick öffnet die Datei
im zugehörigen Programm.</li>
</ul>
"""),
    2000: ("Ergänzungsblatt des Gewässers", """
<p>Das Ergänzungsblatt gilt für das <b>ganze Gewässer</b>, nicht für einen einzelnen Abschnitt.</p>
<ul>
<li><b>allgemeine Ergänzungen (Gesamtgewässer)</b>: freier Text zu Besonderheiten des Gewässers.</li>
<li><b>Entwicklungspotential Gesamtgewässer</b>: Wählen Sie eine Stufe von 0 bis 7 und beschreiben Sie das
Potential im Textfeld darunter.</li>
</ul>
<p>Die Angaben werden mit <a href="3070.html">speichern</a> übernommen.</p>
"""),
    3000: ("Gewässerliste", """
<p>Die Liste zeigt alle Gewässer mit Nummer, Name, Von- und Bis-Station und Länge. Das gewählte
Gewässer bestimmt, welche Abschnitte in <a href="3010.html">Übersicht</a> und
<a href="3020.html">Abschnitte</a> erscheinen.</p>
<h2>Kontextmenü (rechte Maustaste)</h2>
<ul>
<li><b>Gewässer bearbeiten</b> (auch Doppelklick): Name und Stationierung ändern.</li>
<li><b>Gewässernummer ändern</b>: neue Nummer eingeben (höchstens 50 Zeichen); Gewässer, Abschnitte
und Fotos erhalten sie gemeinsam.</li>
<li><b>Gewässer neu anlegen</b> und <b>Gewässer löschen</b> (nur ohne Abschnitte).</li>
<li><b>Gewässerdaten aus Archiv löschen</b>: entfernt die Abschnitte des Gewässers aus dem in der
Archivliste gewählten Archiv.</li>
</ul>
"""),
    3010: ("Übersicht der Abschnitte", """
<p>Die Übersicht zeigt für jeden Abschnitt des Gewässers die Stationen, die Gesamtbewertung, die
Mittelwerte links und rechts, die Bereiche Sohle, Ufer und Land sowie die Hauptparameter 1, 2, 4, 3, 5
und 6. Die Zellen sind in der Farbe ihrer Strukturgüteklasse hinterlegt.</p>
<p>Über das Kontextmenü lässt sich die Übersicht <b>nach Excel exportieren</b>.</p>
"""),
    3020: ("Abschnitte", """
<p>Links steht die Liste der Abschnitte des Gewässers in der gewählten Version; der gewählte Abschnitt
wird auf den Parameterseiten bearbeitet. In der Mitte stehen seine Ergebnisse je Hauptparameter, rechts
seine Kopfdaten (Nutzung, Lage, Größenklasse, Gewässertyp, Erhebungsdatum, TK-Blatt, verrohrt).</p>
<h2>Kontextmenü (rechte Maustaste)</h2>
<ul>
<li><b>Abschnitt bearbeiten</b> (auch Doppelklick), <b>neuen Abschnitt anlegen</b>, <b>Abschnitt
löschen</b>.</li>
<li><b>Abschnitt Parameter merken</b> / <b>einfügen</b>: Einzelwerte eines Abschnitts auf einen anderen
übertragen; <b>Abschnitt klonen</b>: Kopie mit allen Werten.</li>
<li><b>alle Abschnitte neu rechnen und speichern</b>.</li>
<li>Archiv: Abschnitt(e) in ein Archiv kopieren oder verschieben, oder zurück in die aktuellen
Daten.</li>
</ul>
"""),
    3030: ("Ergänzungen, Potential des Abschnitts", """
<p>Hier werden Bemerkungen zum gewählten Abschnitt und sein Entwicklungspotential (Stufe 0 bis 7)
erfasst. Die Überschrift nennt Gewässer und Abschnitt. Die Angaben werden mit
<a href="3070.html">speichern</a> übernommen.</p>
"""),
    3040: ("HTML anzeigen", """
<p>Berechnet den gewählten Abschnitt neu und öffnet einen Bericht mit allen Eingaben und Ergebnissen
als HTML-Seite im Browser. Der Bericht kann von dort gedruckt werden.</p>
"""),
    3050: ("verwerfen", """
<p>Verwirft die noch nicht gespeicherten Änderungen in den Parameterlisten: die gespeicherten Werte des
Abschnitts werden neu geladen und der Abschnitt neu berechnet. Potential und Ergänzungen des Gewässers
werden ebenfalls neu aus der Datenbank gelesen.</p>
"""),
    3060: ("berechnen", """
<p>Berechnet die Hauptparameter, die Bereiche Sohle, Ufer und Land und die Gesamtbewertung des
Abschnitts aus den aktuellen Eingaben und zeigt sie in den farbigen Balken an. Es wird nichts
gespeichert.</p>
"""),
    3070: ("speichern", """
<p>Schreibt die Kopfdaten des Gewässers, alle geänderten Parameterlisten und die neu berechneten
Ergebnisse des Abschnitts in die Datenbank. Schlägt das Speichern einer Liste fehl, bleiben deren
gespeicherte Werte unverändert und die Liste bleibt als geändert markiert; speichern Sie dann
erneut.</p>
"""),
    3100: ("Prüfen, vergleichen, planen", """
<p>Drei Werkzeuge helfen, eine gelieferte Kartierung abzunehmen, zwei Kartierungen zu vergleichen und
Maßnahmen zu planen. Sie stehen im Programm und als Befehle von <b>fluvdb</b> zur Verfügung.</p>
<h2>Prüfung vor der Abnahme</h2>
<p>Die Prüfung rechnet jeden Abschnitt eines Gewässers (oder aller Gewässer) in der gewählten Version neu
und listet die <b>Befunde</b>, jeweils mit den Stationen des Abschnitts, dem Parameter (wie er über seiner
Liste steht, z. B. „3,10 Profiltyp“) und einer Erläuterung:</p>
<ul>
<li>ein Einzelparameter ohne Eintrag, der nicht als „nicht bewerten“ markiert ist (6.3 Schädliche
Umfeldstrukturen darf leer bleiben);</li>
<li>ein Hauptparameter oder die Gesamtbewertung ohne Ergebnis;</li>
<li>eine Prozentliste, deren Seite nicht 100 % erreicht oder mehr als 100 % hat;</li>
<li>mehr Einträge, als eine Liste zulässt;</li>
<li>Abschnitte, die sich überlappen, eine Lücke lassen, rückwärts laufen, außerhalb der Stationierung des
Gewässers liegen oder dieselben Stationen wie ein anderer Abschnitt haben;</li>
<li>gespeicherte Ergebnisse, die von der Neuberechnung abweichen (veraltet);</li>
<li>Abschnitte ohne Erhebungsdatum und, auf Wunsch, ohne Fotos.</li>
</ul>
<p>Ein <b>Doppelklick</b> auf einen Befund zeigt den Abschnitt und die Seite des Parameters.
<b>nach Excel exportieren</b> schreibt die Liste als Arbeitsmappe. Für die Abnahme per Skript:</p>
<pre>fluvdb pruefen daten.fdb --gewnr 4711 [--archiv 2024] [--ohne-fotos-melden] [--xlsx befunde.xlsx]</pre>
<p>Rückgabewert 0: keine Befunde, 1: Befunde, 2: Fehler (z. B. unbekanntes Gewässer).</p>
<h2>Vergleich zweier Versionen</h2>
<p>Der Vergleich stellt die aktuellen Daten einem Archiv gegenüber (oder zwei Archive einander). Abschnitte
gehören zusammen, wenn ihre Stationen gleich sind oder sie sich um mehr als die Hälfte des kürzeren
Abschnitts überlappen. So findet ein geteilter Abschnitt beide Teile, zwei zusammengelegte Abschnitte
finden den neuen. Jede Zeile zeigt Gesamtklasse und Hauptparameter vorher und nachher und die Differenz des
Index; bei mehreren Vorgängern zählt deren Mittel, gewichtet nach der Überlappung.</p>
<p>Grün hinterlegt ist, was besser geworden ist, rot, was schlechter geworden ist; je kräftiger die Farbe,
desto mehr Klassen. Grau stehen Abschnitte ohne Gegenstück am Ende der Liste.</p>
<pre>fluvdb vergleichen daten.fdb --gewnr 4711 --von -1 --nach 2024 [--xlsx vergleich.xlsx]</pre>
<p>Der Schlüssel -1 steht für die aktuellen Daten.</p>
<h2>Planung: der Weg einer Maßnahme</h2>
<ol>
<li><b>Szenario anlegen</b>: Die aktuellen Abschnitte des Gewässers werden mit allen Einzelwerten unter einem
neuen Archivschlüssel kopiert, in einem Schritt – entweder vollständig oder gar nicht. Die aktuellen Daten
bleiben unverändert. Im Programm legen Sie dazu im Fenster „Archiv verwalten“ mit „Datensatz einfügen“ eine
Zeile für das Szenario an (oder wählen ein noch leeres Archiv) und schließen mit „übernehmen“; danach zeigt
das Hauptfenster das Szenario.
<pre>fluvdb szenario daten.fdb --gewnr 4711 --archiv 2031 --beschreibung "Rückbau Wehr Mühle"</pre></li>
<li><b>Als Archivversion bearbeiten</b>: Wählen Sie in der Archivliste des Hauptfensters das Szenario und
ändern Sie die Einträge der Abschnitte, die die Maßnahme betrifft. Die geänderten Einträge sind die
geplante Maßnahme; <a href="3070.html">speichern</a> rechnet die Abschnitte neu.</li>
<li><b>Vergleichen</b>: Vergleichen Sie die aktuellen Daten mit dem Szenario. Die grünen Zeilen zeigen, wo
die Maßnahme die Strukturgüte verbessert und um wie viele Klassen.</li>
</ol>
<p>Ein Szenario ist ein gewöhnliches Archiv: Unter <b>Archiv</b> → verwalten lässt es sich beschreiben
oder wieder löschen.</p>
"""),
    5000: ("Versions-Info", """
<p>Der Dialog zeigt für Rückfragen beim Support:</p>
<ul>
<li><b>copyright Information</b>: Firma, Dateibeschreibung, Dateiversion, Copyright, Produktversion und
Sprache der Programmbibliothek.</li>
<li><b>SystemInfo</b>: Pfad der Datei, Betriebssystem, Computername, lokale IP-Adresse, Anwender,
Konfigurationsverzeichnis (SysDir) und Verzeichnis für temporäre Dateien (TmpDir).</li>
</ul>
<p>Die Spalten lassen sich mit der Maus verbreitern. <b>schließen</b> beendet den Dialog.</p>
"""),
    12000: ("Anlegen einer Gewässerstruktur", """
<p>Der Dialog der GIS-Erweiterung legt fest, welche Strukturgütewerte als farbige <b>Bänder</b> entlang
des Gewässers gezeichnet werden, in welcher Reihenfolge quer zur Fließrichtung, wie breit ein Band ist
und wie lang die Pfeilspitze der Fließrichtung.</p>
<ol>
<li>Wählen Sie unter <a href="12010.html">Art der Band-Erzeugung</a> eine Vorgabe.</li>
<li>Bei der benutzerdefinierten Auswahl stellen Sie die Bänder in den <a href="12020.html">Listen</a>
zusammen.</li>
<li>Legen Sie unter <a href="12030.html">GIS-Darstellung</a> Breite und Pfeilspitze fest.</li>
<li><b>Ok</b> übernimmt die Auswahl, <b>Abbruch</b> (oder Esc) lässt die bisherige Einstellung
bestehen.</li>
</ol>
<p>Die <a href="12040.html">Ansicht</a> zeigt die Anordnung der Bänder.</p>
<p>Der Dialog beginnt jedes Mal mit der Vorgabe 1, einer Bandbreite von 10 m und einer Pfeilspitze von
30 m. Die bestätigte Auswahl gilt für alle Gewässer, deren Bänder danach gezeichnet werden.</p>
<p><b>Hilfe</b> öffnet diese Seite. F1 zeigt die Hilfe zu dem Element, das gerade den Fokus hat;
nach Umschalt+F1 (oder „?“ in der Titelleiste) zeigt ein Klick die Hilfe zu dem angeklickten
Element.</p>
"""),
    12010: ("Art der Band-Erzeugung", """
<p>Die Vorgabe bestimmt, welche Bänder gezeichnet werden, vom linken zum rechten Ufer gelesen:</p>
<table>
<tr><th>Vorgabe</th><th>Bänder</th></tr>
<tr><td>1</td><td>ein Band: Mittelwert gesamt aus allen Gütewerten</td></tr>
<tr><td>2</td><td>Mittelwert links und Mittelwert rechts, jeweils mit der Sohle</td></tr>
<tr><td>3</td><td>Land und Ufer links, Sohle, Land und Ufer rechts</td></tr>
<tr><td>4</td><td>Sohle, Ufer (links und rechts gemittelt), Land (links und rechts gemittelt)</td></tr>
<tr><td>5</td><td>Land links, Ufer links, Sohle, Ufer rechts, Land rechts</td></tr>
<tr><td>6</td><td>die Hauptparameter 1 bis 6, Ufer und Umfeld jeweils links und rechts gemittelt</td></tr>
<tr><td>7</td><td>acht Bänder: die Hauptparameter 1 bis 4 und Ufer und Umfeld je Seite getrennt</td></tr>
<tr><td>8</td><td>benutzerdefiniert aus den Bereichen und Hauptparametern</td></tr>
</table>
<p>Bei den Vorgaben 1 bis 7 sind die <a href="12020.html">Listen</a> gesperrt. „8: Benutzerdefinierte
Auswahl“ gibt sie frei: dort stellen Sie die Bänder und ihre Reihenfolge selbst zusammen.</p>
"""),
    12020: ("Vorhandene und zeichnende Bänder", """
<p>Nur bei der benutzerdefinierten Auswahl:</p>
<ul>
<li><b>Vorhandene Bänder</b> (links): alle wählbaren Werte.</li>
<li><b>Zeichnende Bänder</b> (rechts): die Bänder, die gezeichnet werden, von oben nach unten vom
linken zum rechten Rand des Gewässers. Die Überschrift nennt ihre Anzahl.</li>
<li>Der Pfeil nach rechts (oder ein Doppelklick links) trägt das markierte Band in die rechte Liste
ein, der Pfeil nach links (oder ein Doppelklick rechts) nimmt es wieder heraus; es kommt ans Ende der
linken Liste.</li>
<li>Die Pfeile nach oben und unten verschieben das markierte Band der rechten Liste um eine
Position.</li>
<li>Es sind höchstens 30 Bänder möglich; <b>Ok</b> verlangt mindestens eines.</li>
</ul>
<p>Mit <a href="12025.html">Reset Liste</a> beginnen Sie von vorn.</p>
"""),
    12025: ("Reset Liste", """
<p>Stellt bei der benutzerdefinierten Auswahl alle Werte wieder in die linke Liste und leert die Liste
der zeichnenden Bänder. Bei den festen Vorgaben hat die Schaltfläche keine Wirkung.</p>
"""),
    12030: ("GIS-Darstellung", """
<ul>
<li><b>Breite eines Bandes [m]</b>: 10 bis 200 Meter.</li>
<li><b>Länge der Pfeilspitze [m]</b>: 10 bis 200 Meter; die Pfeilspitze zeigt die Fließrichtung.</li>
</ul>
"""),
    12040: ("Ansicht", """
<p>Die Ansicht zeigt schematisch, wie die gewählten Bänder quer zum Gewässer liegen: oben die linke,
unten die rechte Seite, die Fließrichtung von links nach rechts (blauer Pfeil).</p>
"""),
}


def index(t):
    gruppen = [
        ("Hauptfenster", [5, 3000, 3010, 3020, 3030, 3040, 3050, 3060, 3070, 10, 101]),
        ("Parameterseiten", [100, 200, 400, 300, 500, 600]),
        ("Fotos und Ergänzungen", [1000, 1001, 1002, 2000]),
        ("Prüfung und Planung", [3100]),
        ("Info", [5000]),
        ("GIS-Erweiterung", [12000, 12010, 12020, 12025, 12030, 12040]),
    ]
    titel = {k: v[0] for k, v in FESTE_SEITEN.items()}
    for hp in range(1, 7):
        titel[hp * 100] = "Seite %d - %s" % (hp, HP_NAMEN[hp])
    teile = []
    for name, kontexte in gruppen:
        teile.append("<h2>%s</h2><ul>%s</ul>" % (name, "".join(
            "<li><a href=\"%d.html\">%s</a></li>" % (k, html.escape(titel[k])) for k in kontexte)))
    teile.append("<h2>Einzelparameter</h2><ul>%s</ul>" % "".join(
        "<li><a href=\"%d.html\">%s %s</a></li>" % (typ, typ, html.escape(t[typ]["KURZTEXT"])) for typ in LISTEN))
    seite("index.html", "Hilfe zur Strukturgütekartierung", "\n".join(teile))


def main():
    with open(os.path.join(HIER, "hilfe.css"), "w", encoding="utf-8", newline="\n") as f:
        f.write(STIL)
    t = typen()
    o = optionen()
    for typ in LISTEN:
        gitterseite(typ, t[typ], o.get(typ, []))
    for hp in range(1, 7):
        hauptseite(hp, t)
    for k, (titel, inhalt) in FESTE_SEITEN.items():
        seite("%d.html" % k, titel, inhalt, None if k in (5, 12000) else (("12000", "Anlegen einer Gewässerstruktur")
              if k >= 12000 else ("5", "Hauptfenster")))
    index(t)


if __name__ == "__main__":
    main()
