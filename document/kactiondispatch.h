#pragma once
// Editing command hub with undo; owner of the setup file and the display version.

#include <QString>
#include <QUndoStack>

class KActionDispatch : public QUndoStack {
    Q_OBJECT
    Q_PROPERTY(QString appVer READ appVer WRITE setAppVer NOTIFY appVerChanged)
    Q_PROPERTY(QString currentfileName READ currentfileName WRITE setCurrentfileName NOTIFY currentfileNameChanged)
public:
    static KActionDispatch* ins();

    QString appVer() const { return m_appVer; }
    void setAppVer(const QString& value);
    QString currentfileName() const { return m_currentfileName; }
    void setCurrentfileName(const QString& value);

    // Loads the setup file, or writes it from the values in memory when it cannot be read.
    void init();
    bool deInit();

    // The setup file is "<application name>.json" in the current (data) directory.
    static QString setupFileName();
    Q_INVOKABLE bool loadSetup();
    Q_INVOKABLE bool saveSetup();

    // Docks the drawing at the bounding-box anchor `type` (1-9) on the relative zero.
    Q_INVOKABLE void setRelativeDocked(int type);

signals:
    void appVerChanged();
    void currentfileNameChanged();

private:
    KActionDispatch();
    QString m_appVer;
    QString m_currentfileName;
};
