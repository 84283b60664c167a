#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The text of station datagrams: who sent them (the instance identity), whom a
// broadcast is for (the address filter) and the message fields. Plain text,
// fields separated by "|":
//   broadcast       sender key | target | handler | type | text
//   point to point  sender key | handler | type | text
// The text is everything after the type field and may itself contain "|".

// The value of a filter field that matches every instance.
extern const QString kUDPAll; // "<ALL>"

// The message types of the station network.
enum TUDPMessageType : int {
    UDP_KEEPALIVE = 1,
    UDP_SUBSCRIBE_TRACE = 2,
    UDP_UNSUBSCRIBE_TRACE = 3,
    UDP_SET_TRACELEVEL = 4,
    UDP_TRACE_LINE = 5,
    UDP_REMOTE_COMMAND = 6,
    UDP_CONNECT_REQUEST = 7,
    UDP_CONNECT_ACCEPTED = 8,
    UDP_CONNECT_REFUSED = 9,
    UDP_DISCONNECT = 10,
};

// The instance identity ("AppIdentKey"): station : application type : process id : user.
struct TAppIdent {
    QString station;
    QString appType;
    QString processId;
    QString user; // as the system gives it, blanks kept

    QString Key() const;
};

// The four fields of a key; the user field takes the rest of the text.
// Missing fields are empty.
TAppIdent ParseAppIdentKey(const QString &key);

// The address filter "stations : types : process ids : users" (each a comma
// list or "<ALL>") for the given lists.
QString MakeTarget(const QString &stations, const QString &appTypes, const QString &processIds = kUDPAll,
                   const QString &users = kUDPAll);

// True when every one of the four filter fields matches the instance: the
// field is "<ALL>" or one of its comma-separated words equals the instance's
// value (letter case ignored, blanks around a word ignored). A filter with
// fewer than four fields matches nothing.
bool TargetMatches(const QString &target, const TAppIdent &self);

// True when `list` is "<ALL>" or names `value` as one of its comma-separated words.
bool ListNames(const QString &list, const QString &value);

// One received message, whichever way it came.
struct TUDPMessage {
    QString senderKey;
    QString target; // broadcasts only
    QString handler;
    QString typeText;
    QString text;

    // The message type, or 0 when the type field is not a decimal number.
    int Type() const;
};

QString FormatBroadcast(const QString &senderKey, const QString &target, const QString &handler, int type,
                        const QString &text);
QString FormatPointToPoint(const QString &senderKey, const QString &handler, int type, const QString &text);

// Nothing when the datagram has too few fields (the text field may be missing
// and is then empty).
std::optional<TUDPMessage> ParseBroadcast(const QString &datagram);
std::optional<TUDPMessage> ParsePointToPoint(const QString &datagram);

// What a forwarded trace line says about the peer's handler list: the lines of
// the handler list are recognised by the word "HANDLER" at a fixed place.
struct THandlerListUpdate {
    bool clear = false; // the list's header line: the peer's list starts anew
    QString addedName;  // one handler name of the list, else empty
};
THandlerListUpdate HandlerListUpdateOf(const QString &traceText);

// The trace-level text a keep-alive reply carries. A reply must never be empty,
// because an empty keep-alive is a request: two stations without any trace
// category would answer each other's answers without end. An empty set is
// therefore written as "-ALL", which means the same when applied.
QString KeepAliveReplyText(const QString &traceLevelText);
