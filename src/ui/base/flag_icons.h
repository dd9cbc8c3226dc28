#pragma once
// Country flags for the "Location" column, drawn from Debian's iso-flags-svg
// pictures (/usr/share/iso-flags-svg/country-4x3/<code>.svg) with QtSvg at
// the screen's density, so they stay sharp when the desktop scales. A code
// without a picture, or a machine without the package, gives no flag.

#include <QHash>
#include <QIcon>
#include <QString>

#include <string>

namespace tarvik::ui {

class FlagIcons {
public:
    static constexpr int kWidth = 20; // device-independent pixels
    static constexpr int kHeight = 15;

    explicit FlagIcons(QString folder = DefaultFolder());

    static QString DefaultFolder();
    // The flags the program shows (one set for the whole program).
    static FlagIcons& Shared();

    // Whether the folder holds flag pictures at all.
    bool Available() const;
    // The flag of an ISO 3166 code such as "SE" (any case); a null icon for
    // anything else.
    QIcon Icon(const std::string& code);

private:
    QString m_folder;
    QHash<QString, QIcon> m_cache;
};

} // namespace tarvik::ui
