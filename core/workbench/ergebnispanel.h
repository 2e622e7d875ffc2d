#pragma once

#include "core/assessment/gsk_scale.h"

#include <QString>

class QLabel;
class QWidget;

// A result panel: a sunken, centred label that shows a class colour. The
// window finds every panel by its name (ErgebnisFaerbung).
QLabel *ergebnisPanelAnlegen(const QString &name, const QString &text, QWidget *parent);
bool istErgebnisPanel(const QLabel *label);

// Fills a panel with a class colour and a readable text colour on it; with
// mitText the panel also shows text.
void ergebnisPanelFaerben(QLabel *panel, const RgbColor &farbe, const QString &text, bool mitText);

// The bar under the page of main parameter hp (1 … 6).
QString hauptParameterPanelName(int hp);
