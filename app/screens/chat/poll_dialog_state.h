#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tamiro {

// What the poll dialog gives back: the question, its non-empty options in order, and whether
// several options may be chosen.
struct PollDraft {
    QString question;
    QStringList options;
    bool multiple = false;
    friend bool operator==(const PollDraft &, const PollDraft &) = default;
};

// The poll dialog's form: a question, two to ten option fields, the multiple-choice switch
// and the validation message. The dialog binds its fields to this and asks `submit()`.
class PollDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(QStringList options READ options NOTIFY optionsChanged)
    Q_PROPERTY(int optionCount READ optionCount NOTIFY optionsChanged)
    Q_PROPERTY(bool canAddOption READ canAddOption NOTIFY optionsChanged)
    Q_PROPERTY(bool canRemoveOption READ canRemoveOption NOTIFY optionsChanged)
    Q_PROPERTY(bool multiple READ multiple WRITE setMultiple NOTIFY multipleChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int maxQuestionLength READ questionLimit CONSTANT)
    Q_PROPERTY(int maxOptionLength READ optionLimit CONSTANT)

public:
    static constexpr int maxQuestionLength = 200;
    static constexpr int maxOptionLength = 120;
    static constexpr int minOptions = 2;
    static constexpr int maxOptions = 10;

    explicit PollDialogState(QObject *parent = nullptr);

    QString question() const { return m_question; }
    void setQuestion(const QString &question);
    QStringList options() const { return m_options; }
    int optionCount() const { return int(m_options.size()); }
    bool canAddOption() const { return m_options.size() < maxOptions; }
    bool canRemoveOption() const { return m_options.size() > minOptions; }
    bool multiple() const { return m_multiple; }
    void setMultiple(bool multiple);
    QString error() const { return m_error; }
    int questionLimit() const { return maxQuestionLength; }
    int optionLimit() const { return maxOptionLength; }

    Q_INVOKABLE void setOption(int index, const QString &text);
    Q_INVOKABLE void addOption();
    Q_INVOKABLE void removeOption(int index);
    // Validates; on success emits `accepted` and returns true, else sets `error`.
    Q_INVOKABLE bool submit();
    // Back to an empty form (the dialog opens afresh).
    Q_INVOKABLE void reset();

    // The draft the form gives now, or none with the message it shows.
    std::optional<PollDraft> draft(QString *error = nullptr) const;

signals:
    void questionChanged();
    void optionsChanged();
    void multipleChanged();
    void errorChanged();
    void accepted(const QString &question, const QStringList &options, bool multiple);

private:
    void setError(const QString &error);

    QString m_question;
    QStringList m_options{QString(), QString()};
    bool m_multiple = false;
    QString m_error;
};

} // namespace tamiro
