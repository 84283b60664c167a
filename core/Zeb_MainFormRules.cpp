/*
 * Parses the parameters of an ENABLEACTIONS command into a tag list and a boolean, decides from
 * that request whether one action is enabled, disabled or left alone, and builds the main window
 * caption and the version line for the log. The functions share no state; ParseEnableActions
 * produces the request that EnableActionsEffect then reads.
 */
#include "core/Zeb_MainFormRules.h"

#include "core/Zeb_TextUtils.h"

EnableActionsRequest ParseEnableActions(const QString &params)
{
    EnableActionsRequest request;
    // Only the text before the first ";" holds tags; a word that is not a number becomes -1 and is
    // dropped, as are tags above 255.
    const QString tags = ExtractWord(1, params, QStringLiteral(";"));
    for (const QString &word : WordList(tags, QStringLiteral(", "))) {
        const int tag = TextToInt(word, -1);
        if (tag >= 0 && tag <= 255)
            request.tags << tag;
    }
    // A missing second word gives true; "5,7;FALSE" gives tags {5,7} and enable false.
    request.enable = BoolOfWord(2, params, true, QStringLiteral(";"));
    return request;
}

ActionSwitch EnableActionsEffect(bool hasExecuteHandler, int tag, const EnableActionsRequest &request)
{
    if (!hasExecuteHandler || tag < 0)
        return ActionSwitch::Disable;
    // Tag 0 and tags 200 and up are never switched by the request.
    if (tag < 1 || tag > 199)
        return ActionSwitch::Unchanged;
    // Example with tags {5,7} and enable false: tag 5 is listed, true differs from false, so
    // Disable; tag 6 is not listed, false equals false, so Enable.
    return request.tags.contains(tag) == request.enable ? ActionSwitch::Enable : ActionSwitch::Disable;
}

QString MainCaptionText(const QString &prefix, const QString &productName, const QString &version,
                        const QString &stationText, const QString &userName, const QString &serverName)
{
    QString caption = (prefix.isEmpty() ? productName : prefix) + QStringLiteral(" (V") + version +
                      QStringLiteral(")     Station: ") + stationText + QStringLiteral("    User: ") + userName;
    if (!serverName.isEmpty())
        caption += QStringLiteral("     Server: ") + serverName;
    return caption;
}

QString VersionLogLine(const QString &caption, qint64 freeBytes)
{
    return QStringLiteral("***** <Version>: ") + caption +
           QString::asprintf("   DiskFree: %0.3f MByte", double(freeBytes) / 1000000.0);
}
