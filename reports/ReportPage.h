#pragma once

#include "reports/ReportBand.h"

#include <QString>
#include <memory>
#include <vector>

// One page design of a report. Sizes and margins are millimetres.
class ReportPage {
public:
    enum class Orientation { Portrait, Landscape };

    explicit ReportPage(const QString &name);
    ReportPage(const ReportPage &other); // copies the bands too
    ReportPage &operator=(const ReportPage &) = delete;

    ReportBand *addBand(std::unique_ptr<ReportBand> band);
    std::unique_ptr<ReportBand> takeBand(ReportBand *band);
    ReportBand *findBand(const QString &bandName) const; // case-insensitive
    const std::vector<std::unique_ptr<ReportBand>> &bands() const { return children; }
    // Bands of a kind, ordered by their top.
    std::vector<ReportBand *> bandsOfKind(ReportBand::Kind kind) const;
    ReportBand *firstBandOfKind(ReportBand::Kind kind) const;

    // Swaps width and height when the new orientation needs it.
    void setOrientation(Orientation value);
    Orientation orientation() const { return pageOrientation; }
    void setPaperSize(double widthMm, double heightMm);
    double paperWidth() const { return width; }
    double paperHeight() const { return height; }
    // The printable width between the margins, in pixels.
    double printableWidthPx() const;

    QString name;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    int columns = 1;
    double columnWidth = 0; // millimetres
    bool visible = true;

private:
    double width = 210;
    double height = 297;
    Orientation pageOrientation = Orientation::Portrait;
    std::vector<std::unique_ptr<ReportBand>> children;
};
