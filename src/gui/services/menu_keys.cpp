/*
 * Gives menu items Alt-key mnemonics by inserting an "&" before one character of each label that
 * has none. markActions first gathers the mnemonics already present in one menu. It then gives
 * each unmarked item the first free character found by pickPosition's three passes. It recurses
 * into submenus, each with its own fresh set, so uniqueness holds within one menu only. mnemonicOf
 * reads an existing mark, treating "&&" as a literal ampersand.
 */
#include "gui/services/menu_keys.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace quellon::gui {

namespace {

bool usable(QChar c) { return c.isLetterOrNumber(); }

// Index in `label` of the first character that may become the mnemonic, or -1.
qsizetype pickPosition(const QString& label, const QSet<QChar>& taken) {
    // Case is ignored: "S" counts as taken when "s" is in the set.
    auto free = [&](qsizetype i) {
        const QChar c = label.at(i);
        return usable(c) && !taken.contains(c.toLower());
    };
    // Characters that are an "&" or follow one are skipped, so an existing "&&" is never split.
    auto literalAmpersand = [&](qsizetype i) {
        return label.at(i) == QLatin1Char('&') || (i > 0 && label.at(i - 1) == QLatin1Char('&'));
    };
    // Word initials, then capitals, then anything.
    for (qsizetype i = 0; i < label.size(); ++i)
        if (!literalAmpersand(i) && free(i) && (i == 0 || !usable(label.at(i - 1)))) return i;
    // Example: for "Save as" with "s" taken, the first pass rejects S at 0 and returns 5, the
    // initial of "as".
    for (qsizetype i = 0; i < label.size(); ++i)
        if (!literalAmpersand(i) && free(i) && label.at(i).isUpper()) return i;
    for (qsizetype i = 0; i < label.size(); ++i)
        if (!literalAmpersand(i) && free(i)) return i;
    return -1;
}

void markActions(const QList<QAction*>& actions) {
    QSet<QChar> taken;
    for (const QAction* a : actions)
        if (const QChar c = mnemonicOf(a->text()); !c.isNull()) taken.insert(c);
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        const QString label = a->text();
        // Empty labels are left alone, and a label with no free letter or digit keeps no mnemonic.
        if (mnemonicOf(label).isNull() && !label.isEmpty()) {
            const qsizetype at = pickPosition(label, taken);
            if (at >= 0) {
                // Stored in lower case, like mnemonicOf's result, so later picks compare alike.
                taken.insert(label.at(at).toLower());
                QString marked = label;
                marked.insert(at, QLatin1Char('&'));
                a->setText(marked);
            }
        }
        if (QMenu* sub = a->menu()) markActions(sub->actions());
    }
}

}  // namespace

QChar mnemonicOf(const QString& label) {
    // i + 1 < size: an "&" at the very end has no character after it and is ignored.
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label.at(i) != QLatin1Char('&')) continue;
        if (label.at(i + 1) == QLatin1Char('&')) {
            ++i;  // a literal ampersand
            continue;
        }
        return label.at(i + 1).toLower();
    }
    return {};
}

void addMnemonics(QMenuBar& bar) { markActions(bar.actions()); }
void addMnemonics(QMenu& menu) { markActions(menu.actions()); }

}  // namespace quellon::gui
