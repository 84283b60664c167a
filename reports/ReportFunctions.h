#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Functions a program offers to report expressions and scripts. Each is
// registered with its signature ("Function FRound(Value:Double;Decimals:Integer):Double"),
// a category and a help text; every call goes to one dispatch handler with
// the upper-case name and the arguments.
class ReportFunctions {
public:
    struct Entry {
        QString name; // as written in the signature
        QString signature;
        QString category;
        QString help;
        QStringList parameters;   // parameter names in order
        QList<QVariant> defaults; // default values of trailing parameters (invalid: none)
        bool isFunction = true;   // false: a procedure without result
    };
    using Handler = std::function<QVariant(const QString &upperName, const QVariantList &args)>;

    // False when the signature does not name a function.
    bool add(const QString &signature, const QString &category, const QString &help);
    const Entry *find(const QString &name) const; // case-insensitive
    const QList<Entry> &entries() const { return list; }
    void clear() { list.clear(); }

    // Calls the handler with the arguments given, completed by the defaults
    // of missing trailing parameters. *found false when no such function exists.
    QVariant call(const QString &name, QVariantList args, bool *found) const;
    // True while the handler runs: whatever it starts then (an export) was
    // asked for by a template's script or expression.
    bool running() const { return depth > 0; }

    Handler handler;

private:
    QList<Entry> list;
    mutable int depth = 0;
};

// Parses "Procedure Name(A:String;B,C:Integer=1):Type" into an entry
// (name, parameters, defaults, function or procedure). False when it is not
// a signature.
bool parseFunctionSignature(const QString &signature, ReportFunctions::Entry *entry);
