/*
 * Declares the QObject wrapper that scripts use to read and change a report object or band during
 * printing. Each Q_PROPERTY maps a capitalised script name to a getter and setter; Name is
 * CONSTANT, so scripts can read it but not assign it.
 */
#pragma once

#include <QObject>
#include <QString>

class ReportObject;
class ReportBand;

// What a script sees of a band or an object: its name and the properties a
// before-print script usually changes.
class ScriptObjectProxy : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name CONSTANT)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(double Left READ left WRITE setLeft)
    Q_PROPERTY(double Top READ top WRITE setTop)
    Q_PROPERTY(double Width READ width WRITE setWidth)
    Q_PROPERTY(double Height READ height WRITE setHeight)
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(QString Color READ color WRITE setColor)
    Q_PROPERTY(QString FontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(bool FontBold READ fontBold WRITE setFontBold)

public:
    explicit ScriptObjectProxy(ReportObject *object);
    explicit ScriptObjectProxy(ReportBand *band);

    QString name() const;
    bool visible() const;
    void setVisible(bool value);
    QString text() const;
    void setText(const QString &value);
    double left() const;
    void setLeft(double value);
    double top() const;
    void setTop(double value);
    double width() const;
    void setWidth(double value);
    double height() const;
    void setHeight(double value);
    int tag() const;
    void setTag(int value);
    QString color() const;
    void setColor(const QString &value);
    QString fontColor() const;
    void setFontColor(const QString &value);
    bool fontBold() const;
    void setFontBold(bool value);

private:
    // Set by the ReportObject constructor; null when the proxy wraps a band.
    ReportObject *object = nullptr;
    // Set by the ReportBand constructor and used only while object is null.
    ReportBand *band = nullptr;
};
