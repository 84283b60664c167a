/*
 * Builds and parses the plain-text station datagrams: instance keys joined by ':', address filters
 * matched field by field against an instance, and messages whose fields are joined by '|'. Each
 * formatter is undone by the parser of the same layout: FormatBroadcast's five fields come back
 * from ParseBroadcast, and FormatPointToPoint's four come back from ParsePointToPoint. In both,
 * the last field takes the rest of the text, so the message text may itself contain '|'. Forwarded
 * trace lines are also read here for the markers of a peer's handler list.
 */
#include "core/Zeb_UDPDatagram.h"

#include "core/Zeb_TextUtils.h"

const QString kUDPAll = QStringLiteral("<ALL>");

namespace {

const QChar kFieldSeparator = QLatin1Char('|');
const QChar kKeySeparator = QLatin1Char(':');

// The first `count` fields and the rest of the text as the last one; nothing
// when fewer than `count` separators are present and the rest is required.
std::optional<QStringList> splitFields(const QString &datagram, int count, bool restOptional)
{
    QStringList fields;
    qsizetype start = 0;
    // Example: "k|t|h|5" with count 4 and restOptional gives k, t, h from the first three
    // separators. The fourth search fails at i == 3 == count-1, so "5" and an empty text are
    // added: five fields. For "k|t|5" the search fails at i == 2, and the result is nothing.
    for (int i = 0; i < count; ++i) {
        const qsizetype end = datagram.indexOf(kFieldSeparator, start);
        if (end < 0) {
            if (i == count - 1 && restOptional) {
                fields << datagram.mid(start) << QString();
                return fields;
            }
            return std::nullopt;
        }
        fields << datagram.mid(start, end - start);
        start = end + 1;
    }
    // The rest after the count-th separator is kept whole, separators included.
    fields << datagram.mid(start);
    return fields;
}

} // namespace

QString TAppIdent::Key() const
{
    return station + kKeySeparator + appType + kKeySeparator + processId + kKeySeparator + user;
}

TAppIdent ParseAppIdentKey(const QString &key)
{
    // A user name containing ':' is split here and joined back below, so a key made by Key()
    // parses into the same four fields.
    const QStringList parts = key.split(kKeySeparator);
    TAppIdent ident;
    ident.station = parts.value(0);
    ident.appType = parts.value(1);
    ident.processId = parts.value(2);
    if (parts.size() > 3)
        ident.user = parts.mid(3).join(kKeySeparator);
    return ident;
}

QString MakeTarget(const QString &stations, const QString &appTypes, const QString &processIds, const QString &users)
{
    return stations + kKeySeparator + appTypes + kKeySeparator + processIds + kKeySeparator + users;
}

bool ListNames(const QString &list, const QString &value)
{
    // The whole list being "<ALL>" matches any value, even an empty one.
    if (list.trimmed().compare(kUDPAll, Qt::CaseInsensitive) == 0)
        return true;
    const QStringList words = list.split(QLatin1Char(','));
    return std::any_of(words.begin(), words.end(), [&value](const QString &word) {
        const QString trimmed = word.trimmed();
        // Empty words never match, so "a,,b" does not name an empty value.
        return !trimmed.isEmpty() && trimmed.compare(value, Qt::CaseInsensitive) == 0;
    });
}

bool TargetMatches(const QString &target, const TAppIdent &self)
{
    // As in ParseAppIdentKey, fields 3 onward are joined again, so a user filter containing ':' is
    // compared whole.
    const QStringList fields = target.split(kKeySeparator);
    if (fields.size() < 4)
        return false;
    return ListNames(fields.at(0), self.station) && ListNames(fields.at(1), self.appType) &&
           ListNames(fields.at(2), self.processId) && ListNames(fields.mid(3).join(kKeySeparator), self.user);
}

int TUDPMessage::Type() const
{
    bool ok = false;
    // Empty or non-numeric text makes toInt fail. The resulting 0 is not a message type, so such a
    // message ends in process's undefined-command branch.
    const int type = typeText.trimmed().toInt(&ok, 10);
    return ok ? type : 0;
}

QString FormatBroadcast(const QString &senderKey, const QString &target, const QString &handler, int type,
                        const QString &text)
{
    return senderKey + kFieldSeparator + target + kFieldSeparator + handler + kFieldSeparator + QString::number(type) +
           kFieldSeparator + text;
}

QString FormatPointToPoint(const QString &senderKey, const QString &handler, int type, const QString &text)
{
    return senderKey + kFieldSeparator + handler + kFieldSeparator + QString::number(type) + kFieldSeparator + text;
}

std::optional<TUDPMessage> ParseBroadcast(const QString &datagram)
{
    const auto fields = splitFields(datagram, 4, true);
    if (!fields)
        return std::nullopt;
    return TUDPMessage{fields->at(0), fields->at(1), fields->at(2), fields->at(3), fields->at(4)};
}

std::optional<TUDPMessage> ParsePointToPoint(const QString &datagram)
{
    const auto fields = splitFields(datagram, 3, true);
    if (!fields)
        return std::nullopt;
    return TUDPMessage{fields->at(0), QString(), fields->at(1), fields->at(2), fields->at(3)};
}

THandlerListUpdate HandlerListUpdateOf(const QString &traceText)
{
    static const QString delims = QStringLiteral(" <>:[]*.=");
    const auto isHandlerWord = [&](int n) {
        return ExtractWord(n, traceText, delims).compare(QLatin1String("HANDLER"), Qt::CaseInsensitive) == 0;
    };
    THandlerListUpdate update;
    // The words are counted with the delimiters above. "HANDLER" as word 8 marks the list's header
    // line; as word 9 it marks an entry whose name is word 7.
    update.clear = isHandlerWord(8);
    if (isHandlerWord(9))
        update.addedName = ExtractWord(7, traceText, delims);
    return update;
}

QString KeepAliveReplyText(const QString &traceLevelText)
{
    return traceLevelText.isEmpty() ? QStringLiteral("-ALL") : traceLevelText;
}
