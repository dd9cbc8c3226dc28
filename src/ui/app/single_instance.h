#pragma once
// One running Tarvik per user: a lock file in the runtime folder (a lock
// left by a crashed instance is taken over, as QLockFile finds its owner
// gone) and a local socket through which a second start asks the first to
// come to the front and open the clan file it was given.

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tarvik::ui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the instance name (lock file and socket); "tarvik" normally.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock within 50 ms; true: this process is the first one and
    // now listens for later starts.
    bool Acquire();
    void Release();

    // From a later start: whether a first instance answered; it is asked to
    // come to the front and to open path (when not empty).
    bool NotifyRunning(const QString& path) const;

    QString LockPath() const;
    QString ServerName() const;

signals:
    // A later start asked this one to come forward and open path (empty for
    // none).
    void activationRequested(const QString& path);

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace tarvik::ui
