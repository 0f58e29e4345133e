/*
 * Keeps the user's own settings in one ini file through a single QSettings object, and places
 * top-level windows from them. Recent files are stored as the array group recentFiles of path and
 * family pairs, rewritten whole on each save; window geometry lives under the key geometry/
 * followed by the window's object name. WindowPlaces works as an event filter: it restores a
 * window's geometry on its first Show and writes it back on every Hide. Each write is synced to
 * disk at once.
 */
#include "gui/app/user_settings.h"

#include <QEvent>
#include <QMenu>
#include <QSettings>
#include <QWidget>

#include "gui/services/text_convert.h"

namespace quellon::gui {

namespace {
// Dynamic property set on a window once its first Show has been handled; keep() writes geometry
// only for windows that carry it.
const char* const kPlacedProperty = "quellonPlaced";
}

UserSettings::UserSettings(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

UserSettings::~UserSettings() = default;

QString UserSettings::defaultPath() {
    // A temporary QSettings is built only to learn the path Qt would use for this organisation and
    // application name, in ini format at user scope.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quellon"),
                     QStringLiteral("quellon"))
        .fileName();
}

RecentFiles UserSettings::recentFiles() const {
    std::vector<RecentFile> stored;
    // beginReadArray returns the stored entry count, 0 when the group is absent, which yields an
    // empty list.
    const int count = settings_->beginReadArray(QStringLiteral("recentFiles"));
    for (int i = 0; i < count; ++i) {
        settings_->setArrayIndex(i);
        // An entry without a family reads as 0 through toInt.
        stored.push_back({toPath(settings_->value(QStringLiteral("path")).toString()),
                          settings_->value(QStringLiteral("family")).toInt()});
    }
    settings_->endArray();
    return RecentFiles(stored);
}

void UserSettings::setRecentFiles(const RecentFiles& recent) {
    // The whole group is removed first, so writing 3 entries over 5 stored ones leaves no keys of
    // old entries 4 and 5 behind.
    settings_->remove(QStringLiteral("recentFiles"));
    settings_->beginWriteArray(QStringLiteral("recentFiles"),
                               static_cast<int>(recent.entries().size()));
    int i = 0;
    for (const RecentFile& f : recent.entries()) {
        settings_->setArrayIndex(i++);
        settings_->setValue(QStringLiteral("path"), fromPath(f.path));
        settings_->setValue(QStringLiteral("family"), f.family);
    }
    settings_->endArray();
    settings_->sync();
}

QByteArray UserSettings::windowGeometry(const QString& window) const {
    return settings_->value(QStringLiteral("geometry/") + window).toByteArray();
}

void UserSettings::setWindowGeometry(const QString& window, const QByteArray& geometry) {
    settings_->setValue(QStringLiteral("geometry/") + window, geometry);
    settings_->sync();
}

WindowPlaces::WindowPlaces(UserSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only Show and Hide matter. The filter returns false on every path, so each event still
    // reaches the window.
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    // Menus are top-level widgets as well, but their placement is never stored.
    if (!window || !window->isWindow() || qobject_cast<QMenu*>(window)) return false;
    const QString name = window->objectName();
    // Without an object name there is no key to store under.
    if (name.isEmpty() || name == QLatin1String("PROGRESS")) return false;
    // Geometry is restored only on the first Show, so a window shown again stays where the person
    // left it during this run.
    if (type == QEvent::Show && !window->property(kPlacedProperty).toBool()) {
        window->setProperty(kPlacedProperty, true);
        const QByteArray geometry = settings_.windowGeometry(name);
        // An empty array means nothing is saved yet, and Qt's own placement stands.
        if (!geometry.isEmpty()) window->restoreGeometry(geometry);
    } else if (type == QEvent::Hide) {
        keep(*window);
    }
    return false;
}

void WindowPlaces::keep(QWidget& window) {
    // A window the filter never placed stores nothing, so its default geometry never overwrites a
    // saved one.
    if (window.property(kPlacedProperty).toBool())
        settings_.setWindowGeometry(window.objectName(), window.saveGeometry());
}

}  // namespace quellon::gui
