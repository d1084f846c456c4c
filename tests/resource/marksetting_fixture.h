/*
 * Provides the fixture and the recording objects with which dialogs are tested without the real
 * controllers. Most of the recorders write their calls as plain strings into one shared log, so a
 * test can check what was called, with which arguments and in what order, even across several
 * objects. Their state is in public members that a test can preset or read directly. Objects have
 * to be exposed before the dialog is loaded and must live as long as the engine that refers to
 * them.
 */
#pragma once
// Hosting of the marking-settings, system and library dialogs: a QML engine with recording
// stand-ins for the neighbours they call, a main window around the dialog, and mouse/key
// helpers. QML warnings fail the test.

#include "common/testsupport.h"
#include "qmltestsupport.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantList>

#include <gtest/gtest.h>
#include <memory>

class MsCallLog : public QObject {
    Q_OBJECT
public:
    // One entry for each recorded call in order of arrival, with arguments separated by spaces,
    // such as "setMode 2".
    QStringList calls;
};

class MsMarkAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(int curLayerIndex MEMBER curLayerIndex NOTIFY curLayerIndexChanged)
public:
    explicit MsMarkAction(MsCallLog* log) : m_log(log) {}
    Q_INVOKABLE void saveSetup() { m_log->calls << QStringLiteral("saveSetup"); }
    int curLayerIndex = 0;
signals:
    void curLayerIndexChanged();
    void updateList();

private:
    // Not owned. The log has to outlive the object that writes to it.
    MsCallLog* m_log;
};

class MsVisionProxy : public QObject {
    Q_OBJECT
public:
    explicit MsVisionProxy(MsCallLog* log) : m_log(log) {}
    // Reading is not logged, so the log holds changes alone.
    Q_INVOKABLE int getVisionType() const { return type; }
    Q_INVOKABLE void setVisionType(int t)
    {
        type = t;
        m_log->calls << QStringLiteral("setVisionType %1").arg(t);
    }
    int type = 0;

private:
    MsCallLog* m_log;
};

class MsDrillMode : public QObject {
    Q_OBJECT
public:
    explicit MsDrillMode(MsCallLog* log) : m_log(log) {}
    Q_INVOKABLE int mode() const { return value; }
    Q_INVOKABLE void setMode(int m)
    {
        value = m;
        m_log->calls << QStringLiteral("setMode %1").arg(m);
    }
    int value = 0;

private:
    MsCallLog* m_log;
};

// The library operations and the two lists the dialog reads.
class MsMarkParameter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList useDefaultParameter MEMBER useDefaultParameter NOTIFY useDefaultParameterChanged)
    Q_PROPERTY(QStringList name MEMBER name NOTIFY nameChanged)
public:
    explicit MsMarkParameter(MsCallLog* log) : m_log(log)
    {
        // Fills both lists to the same length, 64 entries with names L0 to L63, so that one index
        // fits both.
        for (int i = 0; i < 64; ++i) {
            useDefaultParameter << false;
            name << QStringLiteral("L%1").arg(i);
        }
    }
    Q_INVOKABLE void exportMarkParameter(const QString& n, int layer) { record("export", n, layer); }
    Q_INVOKABLE void importMarkParameter(const QString& n, int layer) { record("import", n, layer); }
    Q_INVOKABLE void deleteMarkParameter(const QString& n) { m_log->calls << QStringLiteral("delete ") + n; }
    QVariantList useDefaultParameter;
    QStringList name;
signals:
    void useDefaultParameterChanged();
    void nameChanged();

private:
    void record(const char* op, const QString& n, int layer)
    {
        // Operation, name and layer in that order: exporting "P1" for layer 3 gives "export P1 3".
        m_log->calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(op), n).arg(layer);
    }
    MsCallLog* m_log;
};

class MsMarkDocument : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList libraryName MEMBER libraryName NOTIFY libraryNameChanged)
public:
    QStringList libraryName{QStringLiteral("Default"), QStringLiteral("P1"), QStringLiteral("P2")};
signals:
    void libraryNameChanged();
};

class MarkSysDialogQml : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets a context property before the dialog is loaded.
    void expose(const char* name, QObject* object) { m_engine.rootContext()->setContextProperty(name, object); }
    // Loads the dialog, hidden, inside a main window; show() opens it.
    QQuickItem* load(const char* type);
    void show(QQuickItem* dialog);
    bool closes(QQuickItem* dialog) const;

    QQuickItem* named(const QString& name) const;
    // Null until load() has succeeded, since the cast of a null root is null.
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_root.get()); }
    void click(const QString& name);
    void doubleClick(const QString& name);
    void type(const QString& field, const char* text);
    QStringList infos() const;

    // Declared before its user below, which takes its address. Both also precede the engine, so
    // they are destroyed after it and the context property stays valid to the end.
    MsCallLog log;
    MsMarkAction markAction{&log};

private:
    QQmlEngine m_engine;
    std::unique_ptr<qmltest::MessageCollector> m_messages;
    // Last member, so it is destroyed before the engine that created it, even when TearDown has
    // not reset it.
    std::unique_ptr<QObject> m_root;
};
