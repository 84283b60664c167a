#pragma once

// Report units: positions and sizes of bands and objects are pixels at 96 per
// inch; page sizes and margins are millimetres.
namespace ReportUnits {
constexpr double PixelsPerInch = 96.0;
constexpr double PixelsPerMm = 3.77953;
constexpr double PointsPerInch = 72.0;

constexpr double mmToPx(double mm)
{
    return mm * PixelsPerMm;
}
constexpr double pxToMm(double px)
{
    return px / PixelsPerMm;
}
constexpr double cmToPx(double cm)
{
    return cm * 10.0 * PixelsPerMm;
}
} // namespace ReportUnits
