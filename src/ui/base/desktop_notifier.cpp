/*
 * Sends a message to the notification service over D-Bus, or hands it to the fallback when the
 * service is absent or the send fails. Availability is checked on every Notify, so a service that
 * starts or stops later is noticed.
 */
#include "ui/base/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace tarvik::ui {

DesktopNotifier::DesktopNotifier(Fallback fallback, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_fallback(std::move(fallback)), m_bus(bus)
{ }

QString DesktopNotifier::MissingServiceText()
{
    return QStringLiteral("desktop notifications are not available here; buddy news shows in the status line");
}

bool DesktopNotifier::ServiceAvailable() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // A failed query yields false, the same as a service that is not registered.
    return m_bus.interface()->isServiceRegistered(QString::fromLatin1(ServiceName())).value();
}

bool DesktopNotifier::Notify(const QString& summary, const QString& body)
{
    if (ServiceAvailable()) {
        // The argument types form the call's signature, hence the unsigned 0, which replaces no
        // earlier notification; -1 leaves the display time to the service.
        QDBusMessage call =
            QDBusMessage::createMethodCall(QString::fromLatin1(ServiceName()), QString::fromLatin1(ObjectPath()),
                                           QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
        call << QStringLiteral("Tarvik") << 0u << QStringLiteral("tarvik") << summary << body << QStringList()
             << QVariantMap() << -1;
        // Not waited for: a slow notification daemon must not hold the window.
        if (m_bus.send(call))
            return true;
    }
    if (m_fallback) {
        // The fallback takes a single text, so the summary is used only when there is no body.
        QString text = body.isEmpty() ? summary : body;
        if (!m_toldMissing) {
            m_toldMissing = true;
            text += QStringLiteral("  (") + MissingServiceText() + QLatin1Char(')');
        }
        m_fallback(text);
    }
    return false;
}

} // namespace tarvik::ui
