#pragma once

#include "core/assessment/gsk_scale.h"

#include <QString>

// What one result panel shows: the class colour of a value and its value
// text "%0.3f -> %d" (value and class, locale decimal separator).
struct PanelContent
{
    double wert = 0;
    int klasse = 0;
    RgbColor farbe;
    QString text;
};

// The panels of main parameter nummer (1 … 6):
// - tab bar Panel_<n> (Panel_5_Ufer, Panel_6_Umfeld): colour and text of mitte;
// - bar PanelBar<n>: colour of mitte;
// - summary panel Panel_<n>_1: colour of mitte, text summaryText ("1) " …);
// - HP5 / HP6 only (hatSeiten): the left and right tab panels (PanelUferLinks /
//   PanelUferRechts, Panel_6_UmfeldLinks / Panel_6_UmfeldRechts) get colour
//   and text of links / rechts, the left one half its container's width; the
//   summary side panels (Panel_5_links / _rechts, Panel_6_links / _rechts)
//   get the colours of links / rechts, no text.
struct MainParameterDisplay
{
    int nummer = 0;
    bool hatSeiten = false;
    PanelContent mitte;
    PanelContent links;
    PanelContent rechts;
    QString summaryText;
};

// The overall panels: Panel_7_1 colour and summaryText ("GESAMT " + value
// text), PanelBarSumme the same colour; PanelGesamtLinks and
// PanelGesamtRechts the colours of links and rechts, no text.
struct OverallDisplay
{
    PanelContent gesamt;
    PanelContent links;
    PanelContent rechts;
    QString summaryText;
};

// Told by the section evaluation what each panel shows, after every
// evaluation with display.
class EvaluationObserver
{
public:
    virtual ~EvaluationObserver() = default;
    virtual void mainParameterShown(const MainParameterDisplay &display) = 0;
    virtual void overallShown(const OverallDisplay &display) = 0;
};
