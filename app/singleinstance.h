#pragma once
// Single instance: an flock-ed file in the temp directory, named from the lock name.
// The kernel drops the lock when the process dies, so a crashed instance blocks nothing.

#include <QString>

class SingleInstanceLock {
public:
    enum State { Acquired, AlreadyRunning, Unavailable };

    explicit SingleInstanceLock(const QString& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    State state() const { return m_state; }
    QString path() const { return m_path; }

    static QString lockFilePath(const QString& name);

private:
    State m_state = Unavailable;
    QString m_path;
    int m_fd = -1;
};
