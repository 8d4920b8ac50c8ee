/*
 * Shows the window's warnings and questions as modal QMessageBox dialogs. ask builds one button
 * per answer and reports the answer chosen as its index in the question's answer list.
 */
#include "window/messageboxsink.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

void MessageBoxSink::warn(const QString &title, const QString &text)
{
    QMessageBox::warning(m_parent, title, text, QMessageBox::Ok);
}

int MessageBoxSink::ask(const Question &question)
{
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton,
                    m_parent);
    std::vector<QAbstractButton *> buttons;
    for (const Question::Answer &answer : question.answers) {
        // Answers with neither the Destructive nor the Reject role get the accept role.
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (answer.role == Question::Role::Destructive)
            role = QMessageBox::DestructiveRole;
        else if (answer.role == Question::Role::Reject)
            role = QMessageBox::RejectRole;
        buttons.push_back(box.addButton(answer.text, role));
    }
    // An index out of range, such as -1, gives no button, so the box keeps its own default or
    // escape button.
    const auto button = [&buttons](int index) -> QAbstractButton * {
        return index >= 0 && static_cast<std::size_t>(index) < buttons.size()
                   ? buttons[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    // setDefaultButton takes a QPushButton, hence the cast.
    if (auto *defaultButton = qobject_cast<QPushButton *>(button(question.defaultAnswer)))
        box.setDefaultButton(defaultButton);
    if (QAbstractButton *escape = button(question.escapeAnswer))
        box.setEscapeButton(escape);
    box.exec();
    // When none of the answer buttons was clicked, the escape answer's index is returned as it
    // stands.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return question.escapeAnswer;
}
