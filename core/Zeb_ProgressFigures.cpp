/*
 * Turns a bar's position, maximum and elapsed seconds into the rate, label, remaining time and
 * completion flag the progress window shows, and formats seconds as a clock text.
 */
#include "core/Zeb_ProgressFigures.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

ProgressFigures ComputeProgress(const QString &name, int position, int maximum, double elapsedSeconds)
{
    ProgressFigures figures;
    // Right after the start no time has passed; a rate then would be a
    // division by zero.
    if (elapsedSeconds > 0)
        figures.rate = position / elapsedSeconds;
    figures.label = QStringLiteral("%1: %2 (%3)").arg(name).arg(position).arg(maximum);
    // A maximum of 100 is taken as a percentage bar and shows no rate.
    if (maximum != 100) {
        const QLocale german(QLocale::German, QLocale::Germany);
        figures.label += QLatin1Char(' ') + german.toString(figures.rate, 'f', 2) + QStringLiteral("/sec");
    }
    // position * 20 >= maximum means 5 % done, in 64 bits so large positions cannot overflow:
    // maximum 1000 shows from position 50.
    figures.showRemaining = maximum > 0 && figures.rate > 0 && position * 20LL >= maximum;
    if (figures.showRemaining)
        figures.remainingSeconds = std::max(0.0, (maximum - position) / figures.rate);
    figures.complete = maximum > 0 && position >= maximum;
    return figures;
}

QString DurationText(double seconds)
{
    // Negative seconds count as 0; 3725.6 rounds to 3726 and shows "01:02:06".
    const long long total = std::llround(std::max(0.0, seconds));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}
