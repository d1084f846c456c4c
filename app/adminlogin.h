#pragma once
// Login state and the three role flags (0 administrator, 1 technician, 2 operator).

#include <QList>
#include <QObject>
#include <QString>

class AdminLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(QString adminType READ adminType WRITE setAdminType NOTIFY adminTypeChanged)
    Q_PROPERTY(QList<bool> users READ users WRITE setUsers NOTIFY usersChanged)
public:
    static AdminLogin* ins();

    QString password() const { return m_password; }
    void setPassword(const QString& v);
    QString newPassword() const { return m_newPassword; }
    void setNewPassword(const QString& v);
    QString adminType() const { return m_adminType; }
    void setAdminType(const QString& v);
    QList<bool> users() const { return m_users; }
    void setUsers(const QList<bool>& v);

    // Role index of a user name, -1 for an unknown name.
    static int roleOf(const QString& userName);
    // Forgets the login of this run (tests and teardown).
    void reset();

public slots:
    bool userLogin(int num);
    bool modifyPassword(int id, QString userName, QString password);
    void loginInit();

signals:
    void passwordChanged();
    void newPasswordChanged();
    void adminTypeChanged();
    void usersChanged();
    void login();

private:
    AdminLogin();

    QString m_password;
    QString m_newPassword;
    QString m_adminType;
    QList<bool> m_users{false, false, false};
    QString m_loggedIn;   // user whose password was checked in this run
};
