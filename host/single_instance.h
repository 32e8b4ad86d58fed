#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace tamiro::host {

// Keeps one running instance per user session. The first process becomes the primary and
// listens for activation requests; a later process asks the primary to bring its window forward
// and then exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is appIdentifier followed by ".SingleInstance".
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one instance (also when the guard cannot be set up at all:
    // then the process simply runs unguarded).
    bool becomePrimary();

    // Secondary process only: asks the running instance to show its window. True when the
    // request was delivered.
    bool activateRunningInstance();

    QString name() const { return m_name; }

signals:
    // Primary process: another start asked for the window.
    void activationRequested();

private:
    QString m_name;
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tamiro::host
