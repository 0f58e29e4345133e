// The person's own settings of the desktop program: the recent files and
// where each window stood. An ini file in the user's configuration folder,
// apart from config.ini (which holds the laboratory's models and lists).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "core/config/recent_files.h"

class QSettings;

namespace quellon::gui {

class UserSettings {
  public:
    explicit UserSettings(const QString& path);
    ~UserSettings();

    // "<user config>/Quellon/quellon.ini".
    static QString defaultPath();

    RecentFiles recentFiles() const;
    void setRecentFiles(const RecentFiles& recent);

    // The saved size and place of a window by its object name (empty: none).
    QByteArray windowGeometry(const QString& window) const;
    void setWindowGeometry(const QString& window, const QByteArray& geometry);

  private:
    std::unique_ptr<QSettings> settings_;
};

// Watches every top-level window with an object name: on its first showing it
// takes the size and place it had when it was last hidden, and on hiding it
// leaves them in the settings. Progress windows are left alone.
class WindowPlaces : public QObject {
    Q_OBJECT
  public:
    WindowPlaces(UserSettings& settings, QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Leaves the window's size and place in the settings now (a window that
    // is destroyed while shown, as at quitting, is never hidden).
    void keep(QWidget& window);

  private:
    UserSettings& settings_;
};

}  // namespace quellon::gui
