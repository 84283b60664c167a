#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// A program class offered to report scripts. Scripts create instances with
// `new Name(args)` or `Name.Create(args)`; every method call and property
// read goes to the handler with the instance number (from 1, given at
// creation), the upper-case member name and the arguments. The constructor
// reaches the handler as "CREATE", Free() as "FREE".
struct ScriptClass {
    QString name;
    QString parentName;
    QStringList methods;    // signatures: "function ReadString(Section:String;...):String"
    QStringList properties; // read-only properties, "FileName:String"
    std::function<QVariant(int instance, const QString &upperMember, const QVariantList &args)> handler;
};
