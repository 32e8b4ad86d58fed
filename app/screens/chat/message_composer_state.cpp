/*
 * Carries a room's text from draft to sent message. Each change of text or cursor, typed or set by
 * the composer, ends in applyValue, which stores it, saves the draft, signals activity and typing,
 * and looks for a mention at the cursor. Sending takes the stored text, runs slash commands,
 * converts mentions and awaits the send hook before it clears the field, files and draft. The
 * coroutines can outlive the composer, so they copy what they need and check a QPointer after a
 * wait before they touch members again.
 */
#include "screens/chat/message_composer_state.h"

#include "screens/chat/composer_text.h"
#include "services/drafts/draft_storage.h"
#include "services/log.h"

#include <QElapsedTimer>

namespace tamiro {

using namespace chat_detail;

namespace {

// Draft writes are best effort: the composer goes on whatever the store says.
QCoro::Task<> flushQuietly(std::shared_ptr<DraftStorage> drafts)
{
    try {
        co_await drafts->flush();
    } catch (...) {
    }
}

// The timer starts on the first call, so the values mean something only as differences between two
// calls.
qint64 steadyMilliseconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

MessageComposerState::MessageComposerState(qint64 roomId, std::shared_ptr<DraftStorage> drafts,
                                           Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_roomId(roomId)
    , m_drafts(std::move(drafts))
    , m_hooks(std::move(hooks))
    , m_controller(new MessageComposerController(this))
{
}

// The flush is not awaited. Its coroutine holds its own shared pointer, which keeps the store
// alive until the write ends.
MessageComposerState::~MessageComposerState()
{
    if (m_drafts)
        flushQuietly(m_drafts);
}

void MessageComposerState::start()
{
    loadDraft();
}

QCoro::Task<> MessageComposerState::loadDraft()
{
    // The composer may be destroyed during the load; the pointer is then null and no member may be
    // touched.
    QPointer self(this);
    if (auto drafts = m_drafts) {
        try {
            const QString text = co_await drafts->load(m_roomId);
            if (!self)
                co_return;
            // A draft replaces whatever was typed while it loaded.
            if (!text.isEmpty())
                replaceText(text, text.size());
        } catch (...) {
            // An unreadable draft is simply not there.
        }
    }
    if (!self)
        co_return;
    // Set after the draft is in the field: until then applyValue saves nothing, so text typed
    // during the load cannot overwrite the stored draft. Also reached without a store or when the
    // load fails.
    m_draftLoaded = true;
    emit draftLoadedChanged();
}

qint64 MessageComposerState::now() const
{
    return m_hooks.clock ? m_hooks.clock() : steadyMilliseconds();
}

void MessageComposerState::textEdited(const QString &text, int cursor, int selectionStart,
                                      int selectionEnd)
{
    // The view echoes values the composer set itself; those are no change.
    if (text == m_text && cursor == m_cursor && selectionStart == m_selectionStart &&
        selectionEnd == m_selectionEnd)
        return;
    applyValue(text, cursor, selectionStart, selectionEnd);
}

// The new value is stored before the view hears of it, so a view that answers with the same text
// and cursor is stopped by the comparison in textEdited.
void MessageComposerState::replaceText(const QString &text, qsizetype cursor)
{
    applyValue(text, cursor, cursor, cursor);
    emit textReplaced(text, int(cursor));
}

void MessageComposerState::applyValue(const QString &text, qsizetype cursor,
                                      qsizetype selectionStart, qsizetype selectionEnd)
{
    // Compared before the members are overwritten. All four are then set before the first signal,
    // so that a handler reads a consistent value.
    const bool textChanged = text != m_text;
    const bool cursorMoved = cursor != m_cursor;
    m_text = text;
    m_cursor = cursor;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    if (textChanged)
        emit this->textChanged();
    if (cursorMoved)
        emit cursorPositionChanged();

    if (m_draftLoaded && m_drafts) {
        try {
            m_drafts->save(m_roomId, m_text);
        } catch (...) {
        }
    }
    // Hook errors are swallowed, as are those of the draft save, so that neither stops the mention
    // detection below.
    if (m_hooks.recordActivity) {
        try {
            m_hooks.recordActivity();
        } catch (...) {
        }
    }
    // Blank text sends no notice, so clearing the field after a send does not look like typing.
    if (!m_text.trimmed().isEmpty())
        maybeSendTyping();

    // Only a bare cursor can be inside a mention; selecting text closes the picker.
    const bool collapsed = selectionStart == selectionEnd && selectionStart == cursor;
    const auto start = collapsed ? mentionStartAt(m_text, cursor) : std::nullopt;
    if (!start) {
        hideMention();
        return;
    }
    m_mentionStart = start;
    // The query is what stands between the mention's first character and the cursor: in "hi @ta"
    // with start 3 and cursor 6, it is mid(4, 2), "ta". The highlight returns to the first row on
    // every such change.
    m_mentionQuery = m_text.mid(*start + 1, cursor - *start - 1);
    m_mentionIndex = 0;
    emit mentionChanged();
}

void MessageComposerState::hideMention()
{
    if (!m_mentionStart)
        return;
    m_mentionStart.reset();
    m_mentionQuery.clear();
    m_mentionIndex = 0;
    emit mentionChanged();
}

void MessageComposerState::setMentionIndex(int index)
{
    if (index == m_mentionIndex)
        return;
    m_mentionIndex = index;
    emit mentionChanged();
}

void MessageComposerState::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}

// The candidates also serve convertMentionsForSend, so they are stored while the picker is closed
// too; only an open picker needs the signal.
void MessageComposerState::setCandidates(const QList<MentionMember> &candidates)
{
    if (candidates == m_candidates)
        return;
    m_candidates = candidates;
    if (m_mentionStart)
        emit mentionChanged();
}

QList<MentionMember> MessageComposerState::filteredMentions() const
{
    return filterMentions(m_candidates, m_mentionQuery);
}

QVariantList MessageComposerState::mentionRowsValue() const
{
    QVariantList rows;
    if (!m_mentionStart)
        return rows;
    for (const MentionMember &member : filteredMentions())
        rows.append(QVariant::fromValue(member));
    return rows;
}

void MessageComposerState::maybeSendTyping()
{
    // The division drops the fraction: 2999 ms gives 2 and is held back, 3000 ms gives 3 and
    // passes.
    const qint64 t = now();
    // At most one notice per three whole seconds.
    if (m_lastTypingSignal && (t - *m_lastTypingSignal) / 1000 <= 2)
        return;
    // Noted before the hooks are checked, so an attempt without a known user, or one that throws,
    // uses up the interval as well.
    m_lastTypingSignal = t;
    if (!m_hooks.currentUser || !m_hooks.sendTyping)
        return;
    try {
        if (const auto user = m_hooks.currentUser())
            m_hooks.sendTyping(m_roomId, user->name());
    } catch (...) {
    }
}

bool MessageComposerState::handleKeyPress(int key, int modifiers, bool inputMethodComposing,
                                          bool autoRepeat)
{
    // A held key is left to the field, so holding Enter does not send again and again.
    if (autoRepeat)
        return false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    if (m_mentionStart) {
        const QList<MentionMember> rows = filteredMentions();
        const int count = int(rows.size());
        // An open picker without rows takes no keys, so Enter then sends the message.
        if (count > 0) {
            switch (key) {
            case Qt::Key_Down:
                // Both directions wrap. With 3 rows, Down from 2 gives 3 % 3 = 0, and Up from 0
                // gives 2 % 3 = 2; adding count keeps the left side from going negative.
                setMentionIndex((m_mentionIndex + 1) % count);
                return true;
            case Qt::Key_Up:
                setMentionIndex((m_mentionIndex + count - 1) % count);
                return true;
            case Qt::Key_Escape:
                hideMention();
                return true;
            default:
                break;
            }
            if (enter && !shift && !inputMethodComposing) {
                // The rows may have become fewer since the index was set, so it is clamped to the
                // last one.
                selectMention(rows.value(qBound(0, m_mentionIndex, count - 1)));
                return true;
            }
        }
    }
    if (!enter)
        return false;
    // Shift+Enter breaks the line; during a composition Enter confirms the conversion.
    if (shift || inputMethodComposing)
        return false;
    send();
    return true;
}

void MessageComposerState::selectMention(int row)
{
    const QList<MentionMember> rows = filteredMentions();
    if (row < 0 || row >= rows.size())
        return;
    selectMention(rows.at(row));
}

void MessageComposerState::selectMention(const MentionMember &member)
{
    if (!m_mentionStart)
        return;
    // Must read the mention start before replaceText, which detects mentions anew and may move or
    // reset it. For the same reason the picker is hidden last.
    const TextEdit edit = insertMention(m_text, *m_mentionStart, m_cursor, member);
    replaceText(edit.text, edit.cursor);
    hideMention();
}

void MessageComposerState::filesDropped(const QList<QUrl> &urls)
{
    m_controller->addUrls(urls);
    setDragging(false);
}

void MessageComposerState::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    emit sendingChanged();
}

// The pointer is a parameter, not a capture: parameters live in the coroutine frame, while
// captures would die with the temporary lambda at the first suspension.
void MessageComposerState::send()
{
    // Detached: the conversation's send action reports its own failures.
    [](QPointer<MessageComposerState> self) -> QCoro::Task<> {
        try {
            co_await self->sendMessage();
        } catch (const std::exception &e) {
            logError(QStringLiteral("Chat"), QStringLiteral("send failed"), e);
        }
    }(this);
}

QCoro::Task<> MessageComposerState::clearDraft()
{
    if (auto drafts = m_drafts) {
        try {
            co_await drafts->clear(m_roomId);
        } catch (...) {
        }
    }
}

QCoro::Task<> MessageComposerState::sendMessage()
{
    if (m_sending)
        co_return;
    QPointer self(this);
    const QStringList files = m_controller->attachments();
    // The trimmed text only decides whether this is a command and feeds it; an ordinary body keeps
    // its outer white space.
    const QString trimmed = m_text.trimmed();
    QString body;
    if (trimmed.startsWith(u'/')) {
        const std::optional<QString> result = co_await handleSlashCommand(trimmed);
        if (!self)
            co_return;
        // No result means that the command did its work itself: the field, files and draft are
        // cleared and nothing is sent.
        if (!result) {
            replaceText(QString(), 0);
            m_controller->clear();
            co_await clearDraft();
            co_return;
        }
        body = *result;
    } else {
        body = m_text;
    }
    body = convertMentionsForSend(body, m_candidates);
    // Files alone are enough for a message; with neither text nor files the field stays as it is.
    if (body.trimmed().isEmpty() && files.isEmpty())
        co_return;

    setSending(true);
    // Copies: the composer may be gone when the send finishes.
    const auto sendAction = m_hooks.send;
    const auto drafts = m_drafts;
    const qint64 roomId = m_roomId;
    if (sendAction) {
        // On failure the text and files stay in place for another try, and the error goes on to
        // the caller; send() logs it.
        try {
            co_await sendAction(body, files);
        } catch (...) {
            if (self)
                setSending(false);
            throw;
        }
    }
    // Emptying the field saves an empty draft through applyValue, so the stored draft is cleared
    // after this, not before.
    if (self) {
        replaceText(QString(), 0);
        m_controller->clear();
    }
    // Also when the composer has closed meanwhile: its closing flush wrote the text just sent.
    if (drafts) {
        try {
            co_await drafts->clear(roomId);
        } catch (...) {
        }
    }
    // Sending ends only after the draft is cleared; until then another sendMessage returns at
    // once.
    if (self)
        setSending(false);
}

// Gives the text to send, or nothing when the command was carried out here. Unknown commands come
// back unchanged and are sent as text, as is "me" without an argument or a known user.
QCoro::Task<std::optional<QString>> MessageComposerState::handleSlashCommand(QString text)
{
    const SlashCommand command = parseSlashCommand(text);
    if (command.name == u"me") {
        const auto user = m_hooks.currentUser ? m_hooks.currentUser() : std::nullopt;
        if (!command.argument.isEmpty() && user)
            co_return meText(user->name(), command.argument);
        co_return text;
    }
    if (command.name == u"shrug")
        co_return shrugText(command.argument);
    if (command.name == u"dnd") {
        if (command.argument.isEmpty()) {
            emit toastRequested(dndUsageText);
            co_return std::nullopt;
        }
        // "30" gives 30; "off", "0" and anything that is not a whole number give 0.
        int minutes = 0;
        if (command.argument != u"off" && command.argument != u"0") {
            bool ok = false;
            minutes = command.argument.toInt(&ok);
            if (!ok)
                minutes = 0;
        }
        co_await switchDnd(minutes);
        co_return std::nullopt;
    }
    if (command.name == u"shortcuts") {
        emit shortcutsRequested();
        co_return std::nullopt;
    }
    co_return text;
}

// A std::exception ends in a toast instead of reaching sendMessage, which therefore clears the
// typed command either way.
QCoro::Task<> MessageComposerState::switchDnd(int minutes)
{
    QPointer self(this);
    // A copy, because the functions are called again after waits that the composer may not
    // survive.
    const Hooks hooks = m_hooks;
    try {
        if (hooks.setDnd)
            co_await hooks.setDnd(minutes);
        if (hooks.fetchMe) {
            const AuthResult me = co_await hooks.fetchMe();
            // The signed-in record carries the new do-not-disturb end.
            if (self && hooks.setLoggedIn)
                hooks.setLoggedIn(me);
        }
        if (self)
            emit toastRequested(dndResultText(minutes));
    } catch (const std::exception &e) {
        if (self)
            emit toastRequested(dndFailurePrefix + errorText(e));
    }
}

} // namespace tamiro
