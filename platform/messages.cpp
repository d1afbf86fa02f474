#include "platform/messages.h"

#include "platform/database.h"
#include "platform/x11window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace Messages;

Recorder *g_recorder = nullptr;

// Room for the window manager's frame around the box: borders, and a title bar above.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
// Text lines wrap at this width at most, or at two thirds of the work area's width on a
// narrower screen.
constexpr int kMaxTextWidth = 1000;

// A message box: the text (in a read-only text area that wraps and, when the box would not fit
// the work area, scrolls), an optional paler detail below it, and OK or Yes and No.
class MessageBox final : public QDialog
{
public:
    MessageBox(Kind kind, const QString &caption, const QString &text, const QString &detail,
               QWidget *parent);

    bool Yes() const { return m_yes; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The box's size for the work area of the screen it shows on.
    void Fit(const QRect &workArea);
    // What a title bar needs to show the caption whole beside the window manager's buttons.
    int CaptionWidth() const;

    Kind m_kind;
    QString m_plain; // what Ctrl+C copies
    QGridLayout *m_grid;
    QLabel *m_icon = nullptr;
    QTextEdit *m_text;
    QDialogButtonBox *m_buttons;
    bool m_yes = false;
};

MessageBox::MessageBox(Kind kind, const QString &caption, const QString &text,
                       const QString &detail, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_grid(new QGridLayout(this)), m_text(new QTextEdit(this)),
      m_buttons(new QDialogButtonBox(Qt::Horizontal, this))
{
    setWindowTitle(caption);
    m_plain = detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail;

    int textColumn = 0;
    if (kind == Kind::Exclamation) {
        m_icon = new QLabel(this);
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        m_icon->setPixmap(style()
                              ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                              .pixmap(QSize(extent, extent), devicePixelRatio()));
        m_grid->addWidget(m_icon, 0, 0, Qt::AlignTop);
        textColumn = 1;
    }

    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reached by a click, not by Tab: Enter and Escape stay with the buttons.
    m_text->setFocusPolicy(Qt::ClickFocus);
    // Reads as the box's own text, not as a field to type in.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_text->setPalette(palette);
    m_text->document()->setDocumentMargin(0);
    QTextCursor cursor(m_text->document());
    cursor.insertText(text);
    if (!detail.isEmpty()) {
        cursor.insertBlock();
        cursor.insertBlock();
        QTextCharFormat pale;
        pale.setForeground(palette.color(QPalette::PlaceholderText));
        cursor.insertText(detail, pale);
    }
    m_text->moveCursor(QTextCursor::Start);
    m_grid->addWidget(m_text, 0, textColumn);

    QPushButton *defaultButton = nullptr;
    if (kind == Kind::Question) {
        QPushButton *yes = m_buttons->addButton(QDialogButtonBox::Yes);
        QPushButton *no = m_buttons->addButton(QDialogButtonBox::No);
        yes->setText(QStringLiteral("是(&Y)"));
        no->setText(QStringLiteral("否(&N)"));
        connect(yes, &QPushButton::clicked, this, [this] {
            m_yes = true;
            accept();
        });
        // Escape and the close box answer No, as the No button does.
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        defaultButton = yes;
    } else {
        QPushButton *ok = m_buttons->addButton(QDialogButtonBox::Ok);
        ok->setText(QStringLiteral("确定"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        defaultButton = ok;
    }
    m_buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    m_grid->addWidget(m_buttons, 1, 0, 1, textColumn + 1);
    defaultButton->setDefault(true);
    defaultButton->setFocus(Qt::OtherFocusReason);

    // Without a parent the box would hide behind always-on-top popups or sit under the desk.
    setWindowFlag(Qt::WindowStaysOnTopHint, parent == nullptr);
    // Modal to its parent only, so that the reminder popups stay answerable while it is open.
    setWindowModality(Qt::WindowModal);
    PrepareDialogWindow(this);

    // The screen QDialog centres the box on.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        Fit(screen->availableGeometry());
}

int MessageBox::CaptionWidth() const
{
    // Title bars commonly set the caption in a bold face of the desktop's size. The window
    // manager's icon and its three buttons take about a title bar's height each, and the
    // caption wants about as much again for the space around it.
    QFont title = font();
    title.setBold(true);
    const QFontMetrics metrics(title);
    const int bar = metrics.height() + 10;
    return metrics.horizontalAdvance(windowTitle()) + 6 * bar;
}

void MessageBox::Fit(const QRect &workArea)
{
    const QMargins margins = m_grid->contentsMargins();
    const int iconWidth = m_icon ? m_icon->sizeHint().width() + m_grid->horizontalSpacing() : 0;
    const int besideText = margins.left() + margins.right() + iconWidth;
    const int maxBoxWidth = std::max(workArea.width() - kFrameWidth, 1);
    const int maxBoxHeight = std::max(workArea.height() - kFrameHeight, 1);

    // Measured on a copy: the text area lays its own document out at its current width.
    const std::unique_ptr<QTextDocument> document(m_text->document()->clone());
    document->setDefaultFont(m_text->document()->defaultFont());
    document->setDefaultTextOption(m_text->document()->defaultTextOption());
    document->setDocumentMargin(m_text->document()->documentMargin());
    document->setTextWidth(-1);
    const int ideal = int(std::ceil(document->idealWidth()));
    const int textLimit = std::max(
        std::min({kMaxTextWidth, workArea.width() * 2 / 3, maxBoxWidth - besideText}), 1);
    const int boxWidth = std::min(
        std::max({std::min(ideal, textLimit) + besideText, CaptionWidth(),
                  m_buttons->sizeHint().width() + margins.left() + margins.right()}),
        maxBoxWidth);
    const int textWidth = std::max(boxWidth - besideText, 1);

    document->setTextWidth(textWidth);
    int textHeight = int(std::ceil(document->size().height()));
    const int iconHeight = m_icon ? m_icon->sizeHint().height() : 0;
    const int besideTextHeight = margins.top() + margins.bottom() + m_grid->verticalSpacing()
        + m_buttons->sizeHint().height();
    if (besideTextHeight + textHeight > maxBoxHeight) {
        // The text scrolls; the buttons stay on the screen.
        textHeight = std::max(maxBoxHeight - besideTextHeight, iconHeight);
        m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    m_text->setFixedSize(textWidth, std::max(textHeight, 1));
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(m_plain);
        return;
    }
    // A button's underlined letter answers without Alt too (Y for 是(&Y)), as message boxes do.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        for (QAbstractButton *button : m_buttons->buttons()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            if (!mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(event->key())) {
                button->animateClick();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void MessageBox::showEvent(QShowEvent *event)
{
    if (m_kind == Kind::Exclamation) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    QDialog::showEvent(event);
}

bool Show(Kind kind, const QString &caption, const QString &text, QWidget *parent,
          const QString &detail = QString())
{
    if (g_recorder)
        return g_recorder->Record(kind, caption, text, detail);
    MessageBox box(kind, caption, text, detail, parent);
    box.exec();
    return box.Yes();
}

} // namespace

namespace Messages {

QString AppCaption()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("quandel") : name;
}

void ShowMessage(const QString &text, QWidget *parent)
{
    Show(Kind::Plain, AppCaption(), text, parent);
}

void ShowExclamation(const QString &text, QWidget *parent)
{
    Show(Kind::Exclamation, AppCaption(), text, parent);
}

bool Ask(const QString &text, QWidget *parent)
{
    return Show(Kind::Question, kConfirmCaption, text, parent);
}

bool RunCommand(const std::function<void()> &command, QWidget *parent)
{
    try {
        command();
        return true;
    } catch (const DatabaseError &error) {
        const QString advice = error.Advice();
        if (advice.isEmpty())
            Show(Kind::Plain, AppCaption(), error.Message(), parent);
        else
            Show(Kind::Plain, AppCaption(), advice, parent, error.Message());
        return false;
    }
}

Recorder::Recorder() : m_previous(g_recorder)
{
    g_recorder = this;
}

Recorder::~Recorder()
{
    g_recorder = m_previous;
}

QStringList Recorder::Texts() const
{
    QStringList texts;
    for (const Shown &shown : m_shown)
        texts.append(shown.text);
    return texts;
}

bool Recorder::Record(Kind kind, const QString &caption, const QString &text,
                      const QString &detail)
{
    m_shown.push_back({kind, caption, text, detail});
    if (m_onShown)
        m_onShown(m_shown.back());
    if (kind != Kind::Question)
        return true;
    if (m_answers.empty())
        return true;
    const bool answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    return answer;
}

} // namespace Messages
