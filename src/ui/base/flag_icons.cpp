#include "ui/base/flag_icons.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cctype>

namespace tarvik::ui {

FlagIcons::FlagIcons(QString folder) : m_folder(std::move(folder))
{ }

QString FlagIcons::DefaultFolder()
{
    return QStringLiteral("/usr/share/iso-flags-svg/country-4x3");
}

FlagIcons& FlagIcons::Shared()
{
    static FlagIcons flags;
    return flags;
}

bool FlagIcons::Available() const
{
    return QFile::exists(m_folder + QStringLiteral("/se.svg"));
}

QIcon FlagIcons::Icon(const std::string& code)
{
    // Only two letters name a picture: the code comes from a database file,
    // and must never become a path of its own.
    if (code.size() != 2 || !std::isalpha(static_cast<unsigned char>(code[0]))
        || !std::isalpha(static_cast<unsigned char>(code[1])))
        return {};
    const QString key = QString::fromLatin1(code.data(), 2).toLower();
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return *cached;

    QIcon icon;
    QSvgRenderer renderer(m_folder + QLatin1Char('/') + key + QStringLiteral(".svg"));
    if (renderer.isValid()) {
        // One pixmap per common density; QIcon picks the nearest.
        for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            QPixmap pixmap(QSize(int(kWidth * ratio), int(kHeight * ratio)));
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            pixmap.setDevicePixelRatio(ratio);
            icon.addPixmap(pixmap);
        }
    }
    m_cache.insert(key, icon);
    return icon;
}

} // namespace tarvik::ui
