#pragma once
// Login state and the three role flags (0 administrator, 1 technician, 2 operator).

#include "base/ovproperty.h"

#include <QList>
#include <QObject>
#include <QString>

class AdminLogin : public QObject {
    Q_OBJECT
    OV_PROPERTY(QString, password, setPassword)
    OV_PROPERTY(QString, newPassword, setNewPassword)
    OV_PROPERTY(QString, adminType, setAdminType)
    OV_PROPERTY(QList<bool>, users, setUsers, QList<bool>{false, false, false})
public:
    static AdminLogin* ins();

    // Role index of a user name, -1 for an unknown name.
    static int roleOf(const QString& userName);
    // Forgets the login of this run (tests and teardown).
    void reset();

public slots:
    bool userLogin(int num);
    bool modifyPassword(int id, QString userName, QString password);
    // The flying-parameter editor's access code; only the administrator who logged in during
    // this run may change it.
    bool modifyAccessCode(QString code);
    void loginInit();

signals:
    void login();

private:
    AdminLogin();

    QString m_loggedIn; // user whose password was checked in this run
};
