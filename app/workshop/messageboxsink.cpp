/*
 * Builds and runs the window's modal boxes. Each box comes from makeMessageBox with its text taken
 * as plain text, and is then run through runBox, which copes with the box's parent being destroyed
 * while the box is open. The standard-button helpers turn the clicked button into a
 * StandardButton. MessageBoxSink::ask adds the question's own buttons in order and returns the
 * index of the one clicked.
 */
#include "workshop/messageboxsink.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace {

// Runs a modal box; the box is gone, with nothing clicked, when its parent went meanwhile.
QAbstractButton *runBox(std::unique_ptr<QMessageBox> &box)
{
    // exec() runs events, so the parent can be deleted meanwhile; Qt then deletes the box as its
    // child and this pointer turns null.
    const QPointer<QMessageBox> alive(box.get());
    box->exec();
    // The box is released rather than reset, so the unique_ptr does not delete it a second time.
    if (!alive) {
        (void)box.release(); // deleted with its parent
        return nullptr;
    }
    return box->clickedButton();
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString &title,
                                            const QString &text,
                                            QMessageBox::StandardButtons buttons, QWidget *parent)
{
    // The text is set only after the plain-text format, so it is never taken as rich text.
    auto box = std::make_unique<QMessageBox>(icon, title, QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

void showWarning(QWidget *parent, const QString &title, const QString &text)
{
    auto box = makeMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    runBox(box);
}

void showInformation(QWidget *parent, const QString &title, const QString &text)
{
    auto box = makeMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    runBox(box);
}

QMessageBox::StandardButton askQuestion(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    auto box = makeMessageBox(QMessageBox::Question, title, text, buttons, parent);
    box->setDefaultButton(defaultButton);
    QAbstractButton *clicked = runBox(box);
    // A null button, from a box that went with its parent, gives NoButton.
    return clicked ? box->standardButton(clicked) : QMessageBox::NoButton;
}

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    // Only an explicit Yes gives true; Enter, and a box gone with its parent, give false.
    return askQuestion(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void MessageBoxSink::warn(const QString &title, const QString &text)
{
    showWarning(m_parent, title, text);
}

int MessageBoxSink::ask(const Question &question)
{
    auto box = makeMessageBox(QMessageBox::Question, question.title, question.text, {}, m_parent);
    std::vector<QAbstractButton *> buttons;
    for (const Question::Answer &answer : question.answers) {
        // Destructive and Reject map to Qt's roles; any other role is accepted.
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (answer.role == Question::Role::Destructive)
            role = QMessageBox::DestructiveRole;
        else if (answer.role == Question::Role::Reject)
            role = QMessageBox::RejectRole;
        buttons.push_back(box->addButton(answer.text, role));
    }
    // Out-of-range indices give null. With 3 answers, an escapeAnswer of -1 or 3 sets no escape
    // button.
    const auto button = [&buttons](int index) -> QAbstractButton * {
        return index >= 0 && static_cast<std::size_t>(index) < buttons.size()
                   ? buttons[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    // setDefaultButton takes a QPushButton, hence the cast.
    if (auto *defaultButton = qobject_cast<QPushButton *>(button(question.defaultAnswer)))
        box->setDefaultButton(defaultButton);
    if (QAbstractButton *escape = button(question.escapeAnswer))
        box->setEscapeButton(escape);
    QAbstractButton *clicked = runBox(box);
    for (std::size_t i = 0; clicked && i < buttons.size(); ++i)
        if (clicked == buttons[i])
            return static_cast<int>(i);
    // Reached when no listed button was clicked or the box is gone.
    return question.escapeAnswer;
}
