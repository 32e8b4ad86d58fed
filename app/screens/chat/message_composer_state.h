#pragma once

#include "screens/chat/mention_member.h"
#include "screens/chat/message_composer_controller.h"
#include "services/auth_result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace tamiro {

class DraftStorage;

// The logic of the message composer under the text field: the room's draft, mention
// detection and the picker, the keys (Enter sends, Shift+Enter breaks the line, Enter during
// an input-method composition confirms it), slash commands, mention conversion, the typing
// throttle and the pending files. The view forwards every change of the field's text or
// cursor to `textEdited`, applies `textReplaced`, and shows `text` at `cursorPosition` when it
// is bound to a composer (the draft may have been loaded before).
class MessageComposerState : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 roomId READ roomId CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(bool sending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(bool draftLoaded READ isDraftLoaded NOTIFY draftLoadedChanged)
    Q_PROPERTY(bool mentionOpen READ isMentionOpen NOTIFY mentionChanged)
    Q_PROPERTY(QString mentionQuery READ mentionQuery NOTIFY mentionChanged)
    Q_PROPERTY(int mentionIndex READ mentionIndex WRITE setMentionIndex NOTIFY mentionChanged)
    Q_PROPERTY(QVariantList mentionRows READ mentionRowsValue NOTIFY mentionChanged)
    Q_PROPERTY(bool dragging READ isDragging WRITE setDragging NOTIFY draggingChanged)
    Q_PROPERTY(tamiro::MessageComposerController *controller READ controller CONSTANT)

public:
    // What the composer reaches outside itself. Empty functions are skipped.
    struct Hooks {
        // The conversation's send action; it reports its own failures.
        std::function<QCoro::Task<>(QString body, QStringList files)> send;
        // The signed-in user, when known.
        std::function<std::optional<AppUser>()> currentUser;
        std::function<QCoro::Task<>(int minutes)> setDnd;
        std::function<QCoro::Task<AuthResult>()> fetchMe;
        std::function<void(const AuthResult &)> setLoggedIn;
        std::function<void(qint64 roomId, const QString &userName)> sendTyping;
        std::function<void()> recordActivity;
        // Monotonic milliseconds for the typing throttle; empty: the steady clock.
        std::function<qint64()> clock;
    };

    MessageComposerState(qint64 roomId, std::shared_ptr<DraftStorage> drafts, Hooks hooks,
                         QObject *parent = nullptr);
    // Writes a waiting draft (closing the composer).
    ~MessageComposerState() override;

    // Loads the room's draft into the field.
    void start();

    qint64 roomId() const { return m_roomId; }
    QString text() const { return m_text; }
    int cursorPosition() const { return int(m_cursor); }
    bool isSending() const { return m_sending; }
    bool isDraftLoaded() const { return m_draftLoaded; }
    bool isMentionOpen() const { return m_mentionStart.has_value(); }
    QString mentionQuery() const { return m_mentionQuery; }
    int mentionIndex() const { return m_mentionIndex; }
    void setMentionIndex(int index);
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging);
    MessageComposerController *controller() const { return m_controller; }

    // Every room member in member order; the "@channel" row is added by the picker.
    void setCandidates(const QList<MentionMember> &candidates);
    QList<MentionMember> candidates() const { return m_candidates; }
    // The picker's rows for the current query (at most 8).
    QList<MentionMember> filteredMentions() const;

    // The field's value changed (text, cursor or selection).
    Q_INVOKABLE void textEdited(const QString &text, int cursor, int selectionStart,
                                int selectionEnd);
    Q_INVOKABLE void textEdited(const QString &text, int cursor)
    {
        textEdited(text, cursor, cursor, cursor);
    }
    // A key press on the field; true when the composer handled it (the field must not).
    Q_INVOKABLE bool handleKeyPress(int key, int modifiers, bool inputMethodComposing,
                                    bool autoRepeat = false);
    Q_INVOKABLE void selectMention(int row);
    void selectMention(const MentionMember &member);
    Q_INVOKABLE void hideMention();
    // Starts a send without waiting for it.
    Q_INVOKABLE void send();
    // The send itself: commands, mention conversion, the send action, then clearing.
    QCoro::Task<> sendMessage();
    Q_INVOKABLE void filesDropped(const QList<QUrl> &urls);

signals:
    void textChanged();
    void cursorPositionChanged();
    // The composer replaced the field's value; the view shows `text` with the cursor there.
    void textReplaced(const QString &text, int cursor);
    void sendingChanged();
    void draftLoadedChanged();
    void mentionChanged();
    void draggingChanged();
    // A 2-second snackbar, when the view has a snackbar host.
    void toastRequested(const QString &text);
    // Open the keyboard shortcuts dialog.
    void shortcutsRequested();

private:
    QCoro::Task<> loadDraft();
    void applyValue(const QString &text, qsizetype cursor, qsizetype selectionStart,
                    qsizetype selectionEnd);
    void replaceText(const QString &text, qsizetype cursor);
    void maybeSendTyping();
    QCoro::Task<std::optional<QString>> handleSlashCommand(QString text);
    QCoro::Task<> switchDnd(int minutes);
    QCoro::Task<> clearDraft();
    void setSending(bool sending);
    QVariantList mentionRowsValue() const;
    qint64 now() const;

    qint64 m_roomId;
    std::shared_ptr<DraftStorage> m_drafts;
    Hooks m_hooks;
    QPointer<MessageComposerController> m_controller;
    QList<MentionMember> m_candidates;

    QString m_text;
    qsizetype m_cursor = 0;
    qsizetype m_selectionStart = 0;
    qsizetype m_selectionEnd = 0;
    bool m_sending = false;
    bool m_draftLoaded = false;
    bool m_dragging = false;
    std::optional<qsizetype> m_mentionStart;
    QString m_mentionQuery;
    int m_mentionIndex = 0;
    std::optional<qint64> m_lastTypingSignal;
};

} // namespace tamiro
