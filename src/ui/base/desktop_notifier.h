#pragma once
// Desktop notifications through the freedesktop notification service on the
// session bus. Where no such service runs, each message goes to the fallback
// (the status line) instead, and the first one says once why.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace tarvik::ui {

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using Fallback = std::function<void(const QString&)>;
    // bus: the session bus unless a test hands in its own.
    explicit DesktopNotifier(Fallback fallback, const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    // Whether the notification service answers on the session bus now.
    bool ServiceAvailable() const;

    // Shows summary and body; true when the service took it.
    bool Notify(const QString& summary, const QString& body);

    static const char* ServiceName() { return "org.freedesktop.Notifications"; }
    static const char* ObjectPath() { return "/org/freedesktop/Notifications"; }
    static QString MissingServiceText();

private:
    Fallback m_fallback;
    QDBusConnection m_bus;
    bool m_toldMissing = false;
};

} // namespace tarvik::ui
