import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The log table of the local database: each query shows its rows in the table window beside
// the main window; times are compared as the stored texts ("yyyy-MM-dd hh:mm:ss.zzz").
KWindow {
    id: root

    objectName: "logTableDialog"
    title: qsTr("日志")
    width: Math.max(460, id_body.implicitWidth + 40)
    height: Math.max(320, id_body.implicitHeight + 70)

    function today(time) {
        return Qt.formatDateTime(new Date(), "yyyy-MM-dd") + " " + time
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        width: root.width - 40
        spacing: 15

        KFieldColumn {
            KTextInput {
                id: id_start
                objectName: "logStart"
                implicitWidth: 260
                caption.text: qsTr("开始时间")
                displayText: root.today("00:00:00.000")
            }
            KTextInput {
                id: id_stop
                objectName: "logStop"
                implicitWidth: 260
                caption.text: qsTr("结束时间")
                displayText: root.today("23:59:59.999")
            }
            KTextInput {
                id: id_level
                objectName: "logLevel"
                implicitWidth: 260
                caption.text: qsTr("信息级别")
            }
            KTextInput {
                id: id_category
                objectName: "logCategory"
                implicitWidth: 260
                caption.text: qsTr("信息类别")
            }
        }

        GridLayout {
            columns: 3
            columnSpacing: 10
            rowSpacing: 10

            KButton { objectName: "logShowAll"; text: qsTr("全部"); onClicked: sqliteList.showLog() }
            KButton { objectName: "logByTime"; text: qsTr("按时间查询"); onClicked: sqliteList.queryAll(id_start.editText, id_stop.editText) }
            KButton {
                objectName: "logByLevel"
                text: qsTr("按级别查询")
                onClicked: sqliteList.byMsgTypeQuery(id_start.editText, id_stop.editText, id_level.editText)
            }
            KButton { objectName: "logByCategory"; text: qsTr("按类别查询"); onClicked: sqliteList.byCategoryQuery(id_category.editText) }
            KButton { objectName: "logExport"; text: qsTr("导出"); onClicked: sqliteList.expotr() }
            KButton { objectName: "logClear"; text: qsTr("清空"); onClicked: sqliteList.clear() }
            KButton { objectName: "logCloseTable"; text: qsTr("关闭表格"); onClicked: sqliteList.closeLog() }
        }

        Label {
            objectName: "logCount"
            text: qsTr("记录数: ") + sqliteList.count
        }
    }
}
