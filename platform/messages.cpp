#include "platform/messages.h"

#include "platform/database.h"
#include "platform/x11window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace Messages {

namespace {

Recorder *g_recorder = nullptr;

QMessageBox::StandardButton Show(Kind kind, const QString &caption, const QString &text,
                                 QWidget *parent)
{
    if (g_recorder)
        return g_recorder->Record(kind, caption, text) ? QMessageBox::Yes : QMessageBox::No;

    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    switch (kind) {
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Exclamation:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Question:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        break;
    }
    if (kind != Kind::Question)
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    // Without a parent the box would hide behind always-on-top popups or sit under the desk.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, parent == nullptr);
    // Modal to its parent only, so that the reminder popups stay answerable while it is open.
    box.setWindowModality(Qt::WindowModal);
    PrepareDialogWindow(&box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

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
    return Show(Kind::Question, kConfirmCaption, text, parent) == QMessageBox::Yes;
}

bool RunCommand(const std::function<void()> &command, QWidget *parent)
{
    try {
        command();
        return true;
    } catch (const DatabaseError &error) {
        ShowMessage(error.Message(), parent);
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

bool Recorder::Record(Kind kind, const QString &caption, const QString &text)
{
    m_shown.push_back({kind, caption, text});
    if (m_onShown)
        m_onShown(m_shown.back());
    if (kind != Kind::Question)
        return true;
    if (m_answers.empty())
        return m_defaultAnswer;
    const bool answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    return answer;
}

} // namespace Messages
