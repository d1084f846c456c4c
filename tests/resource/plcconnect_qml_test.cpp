// The line devices' configuration dialog inside the real main window.
#include "line/codereader.h"
#include "line/messystemmodel.h"
#include "line/plccomm.h"
#include "line/plctcpsocket.h"
#include "mainwindow_fixture.h"

#include <QQuickItem>
#include <QRegularExpression>

using namespace mwtest;

namespace {

// Opens the line devices' dialog and the information system's dialog in the real main window and
// checks that their fields and the objects behind them agree. A test finds a control by name below
// the dialog, sets its property and invokes the signal a user's action would raise, then reads the
// singleton. Some checks go the other way, from a signal or setter of the object to the text
// shown. Changed values are set back at the end of a test, since those objects are shared by the
// whole process.
class PlcConnectQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        m_dialog = dialog("id_PLCConnectDialog");
        ASSERT_TRUE(m_dialog);
        m_dialog->setVisible(true);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_dialog->setVisible(false);
        MainWindowTest::TearDown();
    }
    QObject* field(const char* name) { return findObject(m_dialog, QString::fromLatin1(name)); }
    // Setting the text from code does not finish the edit, so the signal is invoked by hand. The
    // text arrives in one piece, which lets a test hand the field a bad value as a whole.
    void edit(const char* name, const QString& text)
    {
        QObject* f = field(name);
        ASSERT_TRUE(f) << name;
        f->setProperty("text", text);
        ASSERT_TRUE(QMetaObject::invokeMethod(f, "editingFinished"));
    }
    QQuickItem* m_dialog = nullptr;
};

} // namespace

TEST_F(PlcConnectQml, TheHiddenPlcTestGroupSetsOnlyNumbersAndAddresses)
{
    EXPECT_EQ(m_dialog->property("title").toString(), QStringLiteral("配置参数"));
    QObject* group = field("plcTestGroup");
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->property("visible").toBool());
    EXPECT_FALSE(field("plcInfoArea")->property("visible").toBool());
    PLCTcpSocket* s = PLCTcpSocket::ins();
    edit("plcPort", "9100");
    EXPECT_EQ(s->PLCport(), 9100);
    edit("plcPort", "91x");
    // Neither text replaces 9100: "91x" is not a number and 70000 lies above 65535, the highest
    // port.
    edit("plcPort", "70000");
    EXPECT_EQ(s->PLCport(), 9100);
    edit("plcHost", "10.1.2.3");
    EXPECT_EQ(s->PLCip(), "10.1.2.3");
    // The text after the semicolon makes this no plain host, so the address accepted before stays.
    edit("plcHost", "plc.local; x");
    EXPECT_EQ(s->PLCip(), "10.1.2.3");
    // No end of editing is signalled here: this field passes its text on as it changes.
    field("plcSendText")->setProperty("text", "RDD0030000300");
    EXPECT_EQ(s->textSendTest(), "RDD0030000300");
    s->setPLCport(9094);
    s->setPLCip("127.0.0.1");
}

TEST_F(PlcConnectQml, ShowsWhereTheLineLinkLooksForThePlc)
{
    // The expected values come from the line link, PlcComm, and not from the test socket whose
    // port and address the hidden group edits.
    EXPECT_EQ(field("plcLinkHost")->property("text").toString(), PlcComm::host());
    EXPECT_EQ(field("plcLinkPort")->property("text").toString(), QString::number(PlcComm::port()));
}

TEST_F(PlcConnectQml, TheMessageAreaStampsAndDropsItsOldestText)
{
    QObject* info = field("plcInfo");
    ASSERT_TRUE(info);
    // Emptied first, because the pattern below is anchored at both ends and would fail on text
    // left by earlier messages.
    info->setProperty("text", QString());
    emit PLCTcpSocket::ins()->notifyInfo(QStringLiteral("服务器响应 =>: x"));
    QCoreApplication::processEvents();
    const QString t = info->property("text").toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d 服务器响应 =>: x\\n$")).match(t).hasMatch())
        << t.toStdString();
    info->setProperty("text", QString(9995, QLatin1Char('a')));
    emit PLCTcpSocket::ins()->notifyInfo(QStringLiteral("yyyyyyyy"));
    QCoreApplication::processEvents();
    const QString after = info->property("text").toString();
    // The new line is the stamp "hh:mm " (6), the message (8) and a line end (1), giving 9995 + 15
    // = 10010 characters. 1000 are then dropped, which leaves 9010; the next check shows that they
    // went from the front.
    EXPECT_EQ(after.size(), 9995 + 6 + 8 + 1 - 1000);
    EXPECT_TRUE(after.endsWith(QStringLiteral("yyyyyyyy\n")));
}

TEST_F(PlcConnectQml, TheReaderGroupAndTheCameraSkipList)
{
    codeReader* r = codeReader::ins();
    edit("readerAddress", "10.0.0.7");
    EXPECT_EQ(r->address(), "10.0.0.7");
    // A port that is no number leaves the 2002 the test expects from the start; the valid 2100 is
    // then taken.
    edit("readerPort", "abc");
    EXPECT_EQ(r->port(), 2002);
    edit("readerPort", "2100");
    EXPECT_EQ(r->port(), 2100);
    QObject* check = field("readerCheck");
    ASSERT_TRUE(check);
    check->setProperty("checked", true);
    // Qt Quick Controls emit toggled for a user's action and not for a property set from code, so
    // it is invoked after the new state is in place.
    ASSERT_TRUE(QMetaObject::invokeMethod(check, "toggled"));
    EXPECT_TRUE(r->traceCheck());
    // Here the change starts at the reader object and the field has to follow; the reset button
    // then works in the opposite direction.
    r->setExCam("A;B");
    EXPECT_EQ(field("exCamText")->property("text").toString(), "A;B");
    ASSERT_TRUE(QMetaObject::invokeMethod(field("exCamReset"), "clicked"));
    EXPECT_EQ(r->exCam(), "");
    // These controls are only looked up, not operated.
    for (const char* name : {"readerLight", "readerConnect", "cameraList", "cameraSkipAdd", "exCamApply"})
        EXPECT_TRUE(field(name)) << name;
    r->setAddress("127.0.0.1");
    r->setPort(2002);
    r->setTraceCheck(false);
}

namespace {

// The counterpart of the fixture above for the information system: the dialog is shown before each
// test and hidden before the base teardown.
class MesDialogQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        m_dialog = dialog("id_MEROMESSystem");
        ASSERT_TRUE(m_dialog);
        m_dialog->setVisible(true);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_dialog->setVisible(false);
        MainWindowTest::TearDown();
    }
    QObject* field(const char* name) { return findObject(m_dialog, QString::fromLatin1(name)); }
    QQuickItem* m_dialog = nullptr;
};

} // namespace

TEST_F(MesDialogQml, TheTableEditsTheSelectedStationField)
{
    EXPECT_EQ(m_dialog->property("title").toString(), QStringLiteral("信息系统"));
    EXPECT_EQ(MESSystemModel::ins()->rowCount(), 6);
    QObject* table = field("traceTable");
    ASSERT_TRUE(table);
    // A function written in QML takes its argument as a QVariant when invoked from C++. Row 2
    // holds the line id, as the text of the edit field shows next.
    ASSERT_TRUE(QMetaObject::invokeMethod(table, "choose", Q_ARG(QVariant, 2)));
    EXPECT_EQ(field("traceEdit")->property("text").toString(), MESSystemModel::ins()->line_id());
    QObject* confirm = field("traceConfirm");
    EXPECT_TRUE(confirm->property("enabled").toBool());
    field("traceEdit")->setProperty("text", "LINE-7");
    ASSERT_TRUE(QMetaObject::invokeMethod(confirm, "clicked"));
    EXPECT_EQ(MESSystemModel::ins()->line_id(), "LINE-7");
    // One confirmation uses up the selection: the button was enabled by choosing a row and is off
    // again once the value has reached the model.
    EXPECT_FALSE(confirm->property("enabled").toBool());
    for (const char* name : {"traceSave", "traceReload", "traceCheckTest", "traceUploadTest", "mesTabs"})
        EXPECT_TRUE(field(name)) << name;
    MESSystemModel::ins()->setLine_id("LINE-01");
    MESSystemModel::ins()->onInit();
}
