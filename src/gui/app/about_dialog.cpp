/*
 * Builds the About box: a window title and a heading that carry the version text, a word-wrapped
 * paragraph saying what the program reads and evaluates, and one OK button. Clicking OK emits
 * accepted, which runs Close_About; that slot accepts the dialog, so it closes with an Accepted
 * result.
 */
#include "gui/app/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/version.h"

namespace quellon::gui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ABOUT");
    // kVersionText is converted from its data pointer together with its size, so exactly its
    // characters are used. The heading below repeats the same conversion.
    setWindowTitle(QStringLiteral("Quellon ver. %1")
                       .arg(QString::fromLatin1(kVersionText.data(),
                                                static_cast<qsizetype>(kVersionText.size()))));

    auto* name =
        new QLabel(QStringLiteral("<h2>Quellon</h2><p>Version %1</p>")
                       .arg(QString::fromLatin1(kVersionText.data(),
                                                static_cast<qsizetype>(kVersionText.size()))));
    auto* text =
        new QLabel(tr("Quellon reads the data files of corrosion and electrochemistry "
                      "instruments (VantorCorr, KELMOD, Vantor 99 IMP and POL, Vantor 0961 "
                      "and DUNMAR), shows them as tables and graphs and lets you edit the "
                      "measured points.\n\n"
                      "It evaluates polarisation curves (Tafel plot, corrosion rate, "
                      "parameters of corrosion, coulometry), the charge of battery and "
                      "cell cycles, and impedance spectra by equivalent-circuit fitting; "
                      "it computes mean values and summary reports, and writes the data "
                      "in the other instruments' formats, as column exports, text "
                      "reports, pictures and printouts."));
    // Word wrap lets the long paragraph fold to the dialog's width. With setMinimumWidth(440)
    // below, that width is never under 440 pixels.
    text->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    // The accepted signal of the button box comes from its Ok button. Close_About answers it by
    // calling accept().
    connect(buttons, &QDialogButtonBox::accepted, this, &AboutDialog::Close_About);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(text);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}

void AboutDialog::Close_About() { accept(); }

}  // namespace quellon::gui
