#pragma once

#include <QByteArray>
#include <QList>

// One page text to read, named for the test's row.
struct PageRow {
    const char *name;
    QByteArray text;
};

// Texts the direct reader must read as the decoded document's records are read: pages with
// every optional piece, nulls, missing and repeated members, wrong types, escapes and numbers,
// and malformed texts both refuse.
QList<PageRow> sameAsDecodedRows();

// Texts QJsonDocument lets through but JSON does not allow.
QList<PageRow> strictOnlyRows();
