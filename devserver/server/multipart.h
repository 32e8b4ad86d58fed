#pragma once

// A multipart/form-data reader (RFC 7578) for message uploads.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tamiro::devserver {

struct FormPart {
    QString name;
    QString fileName; // empty for a text field
    bool isFile = false;
    QByteArray contentType;
    QByteArray data;
};

// The parts of `body`, or nullopt when the content type has no boundary or the body is not
// well-formed.
std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType,
                                              const QByteArray &body);

} // namespace tamiro::devserver
