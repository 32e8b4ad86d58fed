#pragma once

#include "models/message_search_hit.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace tamiro {

// The hits of the message search as rows; each row's texts are made once, when the hits
// are set.
class SearchHitListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        BodyRole,
        TimeRole,
        UserNameRole,
        AvatarUrlRole,
        CanOpenRole,
    };

    explicit SearchHitListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    void setHits(const QList<MessageSearchHit> &hits);
    // The hit of a row; none outside the list.
    std::optional<MessageSearchHit> hit(int row) const;

signals:
    void countChanged();

private:
    struct Row {
        MessageSearchHit hit;
        QString title;
        QString time;
        bool canOpen = false;
    };
    QList<Row> m_rows;
};

} // namespace tamiro
