/*
 * Holds the state of a poll form and turns it into a draft on request. Edits are cut to length as
 * they come in, while trimming and validation wait for draft(), so the fields keep spaces still
 * being typed. Setters signal only real changes; submit() either hands the draft out through
 * accepted or shows the first problem found.
 */
#include "screens/chat/poll_dialog_state.h"

namespace tamiro {

PollDialogState::PollDialogState(QObject *parent)
    : QObject(parent)
{
}

void PollDialogState::setQuestion(const QString &question)
{
    // Compared after the cut: at 200 characters, one more at the end gives the same text and no
    // signal.
    const QString limited = question.left(maxQuestionLength);
    if (limited == m_question)
        return;
    m_question = limited;
    emit questionChanged();
}

void PollDialogState::setMultiple(bool multiple)
{
    if (multiple == m_multiple)
        return;
    m_multiple = multiple;
    emit multipleChanged();
}

void PollDialogState::setOption(int index, const QString &text)
{
    if (index < 0 || index >= m_options.size())
        return;
    const QString limited = text.left(maxOptionLength);
    if (m_options.at(index) == limited)
        return;
    m_options[index] = limited;
    emit optionsChanged();
}

void PollDialogState::addOption()
{
    if (!canAddOption())
        return;
    m_options.append(QString());
    emit optionsChanged();
}

void PollDialogState::removeOption(int index)
{
    // The minimum counts fields, blank ones included: of three, one may go; of two, none.
    if (!canRemoveOption() || index < 0 || index >= m_options.size())
        return;
    m_options.removeAt(index);
    emit optionsChanged();
}

std::optional<PollDraft> PollDialogState::draft(QString *error) const
{
    PollDraft result;
    result.question = m_question.trimmed();
    for (const QString &option : m_options) {
        const QString trimmed = option.trimmed();
        // Blank fields are dropped before the count: "A", " ", "B" gives two options and passes,
        // "A", " " fails.
        if (!trimmed.isEmpty())
            result.options.append(trimmed);
    }
    result.multiple = m_multiple;
    QString message;
    if (result.question.isEmpty())
        message = QStringLiteral("質問を入力してください");
    else if (result.options.size() < minOptions)
        message = QStringLiteral("選択肢を2つ以上入力してください");
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        return std::nullopt;
    }
    return result;
}

bool PollDialogState::submit()
{
    QString message;
    const std::optional<PollDraft> result = draft(&message);
    if (!result) {
        setError(message);
        return false;
    }
    emit accepted(result->question, result->options, result->multiple);
    return true;
}

void PollDialogState::reset()
{
    m_question.clear();
    m_options = QStringList{QString(), QString()};
    m_multiple = false;
    m_error.clear();
    // Signals follow only once every field is cleared, so a handler reading several properties
    // sees the empty form.
    emit questionChanged();
    emit optionsChanged();
    emit multipleChanged();
    emit errorChanged();
}

void PollDialogState::setError(const QString &error)
{
    // A repeated failure shows the same text; the view keeps it.
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace tamiro
