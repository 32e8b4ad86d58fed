#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>

namespace tamiro {

// A short list whose rows are computed once, when the list arrives, as maps with fixed keys
// (the roles, in the order given): the side views of a room (tasks, pinned messages, files)
// show their lists through one of these. A new list replaces the rows as a whole; the lists are
// small and come from the server in one piece.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    explicit RowListModel(QByteArrayList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return m_rows; }
    // The value of `key` in row `row` (tests and callers that know a row's position).
    Q_INVOKABLE QVariant value(int row, const QString &key) const;

signals:
    void countChanged();

private:
    QByteArrayList m_roles;
    QList<QVariantMap> m_rows;
};

} // namespace tamiro
