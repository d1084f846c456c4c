/*
 * Checks a password against the stored one and keeps which of three roles is active. A user name
 * maps to a role index, that index picks the flag userLogin raises, and the name remembered by a
 * successful login is what the two modify calls test before they write.
 */
#include "app/adminlogin.h"

#include "app/sqlitelist.h"
#include "base/ovpassword.h"
#include "drilling/fly2dcutpara.h"

namespace {
// The position is the role index; roleOf's loop bound of 3 must match the length.
const char* const kUserNames[] = {"admin", "technician", "operator"};
}

AdminLogin* AdminLogin::ins()
{
    static AdminLogin login;
    return &login;
}

AdminLogin::AdminLogin() = default;

int AdminLogin::roleOf(const QString& userName)
{
    for (int i = 0; i < 3; ++i)
        if (userName == QLatin1String(kUserNames[i]))
            return i;
    return -1;
}

void AdminLogin::reset()
{
    m_loggedIn.clear();
    setUsers({false, false, false});
    setPassword(QString());
    setNewPassword(QString());
    setAdminType(QString());
}

bool AdminLogin::userLogin(int num)
{
    // The role is the role of the user whose password is checked.
    const int role = roleOf(m_adminType);
    if (role < 0 || role != num)
        return false;
    bool found = false;
    const QString stored = SQLiteList::ins()->queryUserPassword(m_adminType, &found);
    if (!found || !ov::checkPassword(m_password, stored))
        return false;
    // A stored value that is not yet hashed is replaced once the password has matched. If hashing
    // yields nothing the row stays as it is, and the login succeeds either way.
    if (!ov::isHashedPassword(stored)) {
        const QString hashed = ov::hashPassword(m_password);
        if (!hashed.isEmpty())
            SQLiteList::ins()->rehashUser(m_adminType, stored, hashed);
    }

    m_loggedIn = m_adminType;
    QList<bool> flags;
    for (int i = 0; i < m_users.size(); ++i)
        flags << (i == num);
    m_users = flags;
    emit usersChanged();
    setPassword(QString());
    return true;
}

bool AdminLogin::modifyPassword(int id, QString userName, QString password)
{
    // Only the user who logged in during this run, on their own row, under the same name.
    if (password.isEmpty() || m_loggedIn.isEmpty() || userName != m_loggedIn)
        return false;
    // Row ids start at 1 and roles at 0, so "technician" (role 1) must come with id 2.
    if (id != roleOf(userName) + 1)
        return false;
    const QString hashed = ov::hashPassword(password);
    return !hashed.isEmpty() && SQLiteList::ins()->updateUser(id, userName, hashed);
}

bool AdminLogin::modifyAccessCode(QString code)
{
    if (code.isEmpty() || roleOf(m_loggedIn) != 0)
        return false;
    return FlyCutPara::ins()->setAccessCode(code);
}

void AdminLogin::loginInit() { emit login(); }
