// Keyboard access to menus: a mnemonic for every menu and item (Alt+letter,
// unique within its menu) and the platform's usual shortcuts.
#pragma once

#include <QChar>
#include <QKeySequence>
#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

namespace quellon::gui {

// The mnemonic of a label, lower case: the character after a single "&"
// ("&&" shows an ampersand); a null QChar when there is none.
QChar mnemonicOf(const QString& label);

// Gives every item of the menu bar (or menu), and of their submenus, that has
// no mnemonic yet one that no other item of the same menu uses: the first free
// initial of a word, else a free capital, else any free letter or digit. The
// labels keep their text; only the "&" is added.
void addMnemonics(QMenuBar& bar);
void addMnemonics(QMenu& menu);

// The shortcuts shared by every window.
inline const QKeySequence kOpenKey{Qt::CTRL | Qt::Key_O};
inline const QKeySequence kSaveKey{Qt::CTRL | Qt::Key_S};
inline const QKeySequence kSaveAsKey{Qt::CTRL | Qt::SHIFT | Qt::Key_S};
inline const QKeySequence kCloseKey{Qt::CTRL | Qt::Key_W};
inline const QKeySequence kPrintKey{Qt::CTRL | Qt::Key_P};
inline const QKeySequence kQuitKey{Qt::CTRL | Qt::Key_Q};
inline const QKeySequence kHelpKey{Qt::Key_F1};

}  // namespace quellon::gui
