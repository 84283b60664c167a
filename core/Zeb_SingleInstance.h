#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

// The first-instance lock of one station: a lock file in the temporary folder
// and, in the first instance, a local server through which later instances ask
// it to come to the front. A lock left by a killed process is recognised as
// stale and taken over.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` is "PREVINST:" + application title + station text.
    explicit TSingleInstance(const QString &key, QObject *parent = nullptr);
    ~TSingleInstance() override;

    bool IsFirst() const { return first_; }
    QString LockFileName() const;
    QString ServerName() const { return serverName_; }

    // Gives up the lock and stops listening (a restart hands over to the new process).
    void Release();
    // Sends `text` to the first instance; false when it cannot be reached.
    bool SendToFirst(const QString &text, int timeoutMilliseconds) const;

    // Longest text accepted from another instance, in bytes.
    static constexpr int kMaxMessageBytes = 1024;

signals:
    void ActivationRequested(const QString &text);

private:
    void startServer();
    void readRequest(QLocalSocket *socket);

    QLockFile lock_;
    QString serverName_;
    bool first_ = false;
    QLocalServer *server_ = nullptr;
};

// "PREVINST:" + application title + station text, e.g. "PREVINST:Kalvorix33".
QString FirstInstanceKey();
// File-system-safe form of a key (the base of the lock file and server names).
QString InstanceFileBase(const QString &key);

// The process-wide lock, created from the process identity; returns whether
// this process is the first instance of its station.
bool AcquireFirstInstance();
// True when this process holds its station's lock (or no lock was asked for).
bool IsFirstInstance();
TSingleInstance *FirstInstanceLock();
// Gives up and frees the process-wide lock.
void ReleaseFirstInstance();
