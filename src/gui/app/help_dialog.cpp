/*
 * Provides the help window: a combo box with two topics and a read-only, unwrapped monospace text
 * box showing the chosen topic's text. The texts come from Qt resources compiled into the library.
 * They are registered on first use through a function-local static. topicText loads the file for a
 * topic number, and Select_help_topic refreshes the text box when the selection changes and once
 * during construction.
 */
#include "gui/app/help_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// The help texts are compiled into the static library; register them once
// (a function-local static is initialised exactly once, thread-safely).
static bool registerHelpResources() {
    // Q_INIT_RESOURCE has to be used outside any namespace, which is why these two helpers come
    // before namespace quellon::gui.
    Q_INIT_RESOURCE(quellon);
    return true;
}

static void initHelpResources() {
    [[maybe_unused]] static const bool registered = registerHelpResources();
}

namespace quellon::gui {

namespace {
constexpr int kTextColumns = 68;
}

QString HelpDialog::topicText(int topic) {
    // Registration runs before the file is opened, so topicText also works when called with no
    // dialog in existence.
    initHelpResources();
    // Only topic 2 selects the mean-value text. Topic 1, and any other number, falls back to the
    // impedance text.
    QFile file(topic == 2 ? QStringLiteral(":/help/mean_value.txt")
                          : QStringLiteral(":/help/impedance_quantities.txt"));
    // A resource that cannot be opened gives an empty string, and the text box is then blank.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("HELP");
    setWindowTitle(tr("Help"));

    topic_ = new QComboBox;
    topic_->setObjectName("SELECT_TOPIC");
    topic_->addItem(tr("Impedance quantities"), 1);
    topic_->addItem(tr("Mean value and summary report"), 2);
    connect(topic_, &QComboBox::currentIndexChanged, this, &HelpDialog::Select_help_topic);

    text_ = new QPlainTextEdit;
    text_->setObjectName("TEXTBOX");
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    text_->setFont(mono);
    const QFontMetrics fm(mono);
    // Minimum width is the advance of kTextColumns + 2 = 70 'M' characters, plus the vertical
    // scroll bar's width, plus 8 pixels. A 68-column line therefore fits without horizontal
    // scrolling. Minimum height is 40 lines.
    text_->setMinimumSize(fm.horizontalAdvance(QString(kTextColumns + 2, QLatin1Char('M'))) +
                              text_->verticalScrollBar()->sizeHint().width() + 8,
                          fm.lineSpacing() * 40);

    auto* exit = new QPushButton(tr("Exit"));
    exit->setObjectName("EXIT");
    connect(exit, &QPushButton::clicked, this, &HelpDialog::Close_help);

    auto* top = new QHBoxLayout;
    auto* label = new QLabel(tr("Topic:"));
    label->setBuddy(topic_);
    top->addWidget(label);
    top->addWidget(topic_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(text_, 1);
    layout->addLayout(bottom);

    // The items were added before the signal was connected, so no signal filled the first topic.
    // This call shows topic 1.
    Select_help_topic();
}

void HelpDialog::Select_help_topic() {
    // The topic number stored as item data (1 or 2), not the row, chooses the text.
    text_->setPlainText(topicText(topic_->currentData().toInt()));
}

void HelpDialog::Close_help() { accept(); }

}  // namespace quellon::gui
