#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// The program's message boxes. Texts and captions are shown exactly as given.
//
// A box fits the work area of its screen, frame included: a text too long for it wraps (at a
// word, or anywhere in a word longer than a line) and scrolls, so that its buttons stay on the
// screen. A box is at least as wide as its caption needs in a title bar beside the window
// manager's buttons. Lists of texts from outside are shortened by their builders
// (platform/listedtext.h).
namespace Messages {

// The caption of plain and exclamation messages: the application's name.
QString AppCaption();
// The caption of confirmations: a blank before the two characters.
inline const QString kConfirmCaption = QStringLiteral(" 提示");

// OK button, no icon, the application's name as caption.
void ShowMessage(const QString &text, QWidget *parent = nullptr);
// OK button, the exclamation icon, the application's name as caption.
void ShowExclamation(const QString &text, QWidget *parent = nullptr);
// Yes and No under " 提示"; true only for Yes.
bool Ask(const QString &text, QWidget *parent = nullptr);

// Runs one user command. A DatabaseError escaping it ends the command and is shown to the user
// as a plain message: its Advice (what happened and what to do, in Chinese) with the engine's
// text as the detail, or the engine's text alone when there is no advice. What the command
// wrote before stays written. Returns false when the command ended that way.
bool RunCommand(const std::function<void()> &command, QWidget *parent = nullptr);

enum class Kind { Plain, Exclamation, Question };

struct Shown
{
    Kind kind;
    QString caption;
    QString text;
    QString detail; // shown below the text, paler; empty for most messages
};

// Stands in for the user while it exists: records every message instead of showing it and
// answers questions from its queue (Yes when the queue is empty).
class Recorder
{
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    void QueueAnswer(bool yes) { m_answers.push_back(yes); }
    // Called after a message is recorded, before the answer is given (a test may inspect the
    // program's state while "the box is open").
    void SetOnShown(std::function<void(const Shown &)> hook) { m_onShown = std::move(hook); }

    const std::vector<Shown> &Messages() const { return m_shown; }
    QStringList Texts() const;
    void Clear() { m_shown.clear(); }

    bool Record(Kind kind, const QString &caption, const QString &text,
                const QString &detail = QString());

private:
    std::vector<Shown> m_shown;
    std::vector<bool> m_answers;
    std::function<void(const Shown &)> m_onShown;
    Recorder *m_previous = nullptr;
};

} // namespace Messages
